#pragma once

#include <memory>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/physics/PhysicsMaterial.h"

class b2Body;

namespace rt {

class PhysicsWorld;

enum class BodyType { Dynamic, Kinematic, Static };
enum class ForceMode { Force, Impulse };

/// A 2D body driven by the physics world: colliders on the same object move with it.
/// Settings are kept on the component, so they may be set before the body exists (before
/// OnCreate, or with no PhysicsWorld yet) and survive switching the simulation off and on.
class PhysicsBody : public Component {
  public:
    ~PhysicsBody() override;

    BodyType bodyType() const { return type_; }
    void SetBodyType(BodyType type);

    /// Off: the body leaves the simulation — no contacts, no trigger overlaps, no movement;
    /// touching pairs receive their exit callbacks. On: it rejoins where its transform is
    /// now (a transform moved by code meanwhile is honoured) and contacts begin next step.
    bool simulated() const { return simulated_; }
    void SetSimulated(bool on);

    float gravityFactor() const { return gravityFactor_; }
    void SetGravityFactor(float scale);

    /// The body's mass, kg. Unless SetMass was called it derives from the colliders' areas
    /// (density 1).
    float mass() const;
    /// Overrides the area-derived mass; rotational inertia scales along. Kept when colliders
    /// change size.
    void SetMass(float mass);

    Vec2 velocity() const;
    void SetVelocity(Vec2 v);
    /// Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    /// Linear damping (Box2D's linearDamping), 1/s.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float spinDrag() const { return spinDrag_; }
    void SetSpinDrag(float drag);

    bool fixedRotation() const { return fixedRotation_; }
    void SetFixedRotation(bool frozen);

    /// Material for colliders on this object that have none of their own.
    const std::shared_ptr<PhysicsMaterial>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<PhysicsMaterial> material) { material_ = std::move(material); }

    /// World position and rotation (degrees) of the body; the transform's while it has none.
    Vec2 position() const;
    float rotation() const;
    /// Moves the body to `position` during the next step: a kinematic body travels there
    /// (pushing what is in the way), any other body is placed there.
    void TravelTo(Vec2 position);
    void AddForce(Vec2 force, ForceMode mode = ForceMode::Force);

    bool IsAwake() const;
    void WakeUp();

    /// Template properties: "bodyType" ("Dynamic"/"Kinematic"/"Static" or 0/1/2),
    /// "simulated", "gravityFactor", "mass", "drag", "spinDrag", "fixedRotation",
    /// "bounciness", "friction" (a body material is made when either is given).
    void Deserialize(const TemplateProps& props) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class PhysicsWorld;

    void Attach();
    void ApplySettings();

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    BodyType type_ = BodyType::Dynamic;
    bool simulated_ = true;
    float gravityFactor_ = 1.0f;
    float mass_ = 0.0f;
    bool explicitMass_ = false;
    Vec2 velocity_;              // kept while there is no body
    float angularVelocity_ = 0;  // rad/s, likewise
    float drag_ = 0.0f;
    float spinDrag_ = 0.05f;
    bool fixedRotation_ = false;
    bool hasMove_ = false;
    Vec2 moveTarget_;
    std::shared_ptr<PhysicsMaterial> material_;
};

}  // namespace rt
