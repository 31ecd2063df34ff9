#pragma once

#include "runtime/physics/Collider.h"

namespace rt {

/// An axis-aligned box in the object's space (it turns with the object).
class BoxCollider : public Collider {
  public:
    /// Unscaled width and height, world units.
    Vec2 size() const { return size_; }
    void SetSize(Vec2 size);

    /// Template properties: "size" plus the collider's.
    void Deserialize(const TemplateProps& props) override;

  protected:
    std::unique_ptr<b2Shape> MakeShape(Vec2 scale) const override;
    void ReshapeInPlace(b2Shape& shape, Vec2 scale) const override;

  private:
    Vec2 size_{1, 1};
};

}  // namespace rt
