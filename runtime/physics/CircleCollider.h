#pragma once

#include "runtime/physics/Collider.h"

namespace rt {

/// A circle; under a non-uniform scale the larger axis sets the radius.
class CircleCollider : public Collider {
  public:
    /// Unscaled radius, world units.
    float radius() const { return radius_; }
    void SetRadius(float radius);

    /// Template properties: "radius" plus the collider's.
    void Deserialize(const TemplateProps& props) override;

  protected:
    std::unique_ptr<b2Shape> MakeShape(Vec2 scale) const override;
    void ReshapeInPlace(b2Shape& shape, Vec2 scale) const override;

  private:
    float radius_ = 0.5f;
};

}  // namespace rt
