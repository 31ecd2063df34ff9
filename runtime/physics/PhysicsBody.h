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

    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);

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
    float linearDrag() const { return linearDrag_; }
    void SetLinearDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool frozen);

    /// Material for colliders on this object that have none of their own.
    const std::shared_ptr<PhysicsMaterial>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<PhysicsMaterial> material) {
        material_ = std::move(material);
    }

    /// World position and rotation (degrees) of the body; the transform's while it has none.
    Vec2 position() const;
    float rotation() const;
    /// Moves the body to `position` during the next step: a kinematic body travels there
    /// (pushing what is in the way), any other body is placed there.
    void MovePosition(Vec2 position);
    void AddForce(Vec2 force, ForceMode mode = ForceMode::Force);

    bool IsAwake() const;
    void WakeUp();

    /// Template properties: "bodyType" ("Dynamic"/"Kinematic"/"Static" or 0/1/2),
    /// "simulated", "gravityScale", "mass", "linearDrag", "angularDrag", "freezeRotation",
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
    float gravityScale_ = 1.0f;
    float mass_ = 0.0f;
    bool explicitMass_ = false;
    Vec2 velocity_;              // kept while there is no body
    float angularVelocity_ = 0;  // rad/s, likewise
    float linearDrag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;
    bool hasMove_ = false;
    Vec2 moveTarget_;
    std::shared_ptr<PhysicsMaterial> material_;
};

}  // namespace rt
