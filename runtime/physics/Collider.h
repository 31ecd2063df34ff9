#pragma once

#include <memory>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/physics/PhysicsMaterial.h"

class b2Fixture;
class b2Shape;

namespace rt {

class PhysicsWorld;
class PhysicsBody;

/// Base of the 2D colliders. A collider belongs to the PhysicsBody on its own object; one
/// without a body is attached to a static body made for its object. Its shape follows the
/// object's world scale (the size properties stay the unscaled values).
class Collider : public Component {
  public:
    ~Collider() override;

    /// A trigger reports overlaps (OnOverlap...) and never pushes anything.
    bool overlapOnly() const { return overlapOnly_; }
    void SetOverlapOnly(bool trigger);

    /// Centre of the shape in the object's local space (scaled with the object).
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 offset);

    /// The collider's own material; when null the body's material applies.
    const std::shared_ptr<PhysicsMaterial>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<PhysicsMaterial> material) { material_ = std::move(material); }
    /// The values in force: the collider's material, else the body's, else the defaults.
    float bounciness() const;
    float friction() const;

    /// The PhysicsBody on this object, or null (the collider is static then).
    PhysicsBody* attachedBody() const;
    /// Whether the world point lies inside the shape as it is in the simulation now; false
    /// while the collider is out of the simulation.
    bool OverlapPoint(Vec2 worldPoint) const;

    /// Template properties: "offset", "overlapOnly", "bounciness", "friction" (a collider
    /// material is made when either is given), plus the shape's own.
    void Deserialize(const TemplateProps& props) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  protected:
    /// Smallest half-extent given to Box2D: a collider scaled to zero stays a valid shape.
    static constexpr float kMinExtent = 0.001f;

    /// A new shape for the given world scale, in the body's space.
    virtual std::unique_ptr<b2Shape> MakeShape(Vec2 scale) const = 0;
    /// Rewrites the live shape in place; contacts touching it carry on without exit/enter.
    virtual void ReshapeInPlace(b2Shape& shape, Vec2 scale) const = 0;
    /// Call after a size property changed.
    void ShapeChanged();

  private:
    friend class PhysicsWorld;

    void Attach();

    PhysicsWorld* world_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    Vec2 appliedScale_;
    bool overlapOnly_ = false;
    Vec2 offset_;
    std::shared_ptr<PhysicsMaterial> material_;
};

}  // namespace rt
