/*
 * Keeps a body's settings on the component and mirrors them to a Box2D body while one exists.
 * Attach hands the component to the world, which fills in `world_` and `body_`, sets the body type
 * and then calls ApplySettings to push the stored values. After that, setters store first and
 * forward second, while getters for motion and pose prefer the live body. Changes of type or
 * simulation go through the world's Refresh, because they can create or end contacts.
 */
#include "runtime/physics/PhysicsBody.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "runtime/app/Engine.h"
#include "runtime/core/Template.h"
#include "runtime/physics/PhysicsWorld.h"

namespace rt {
namespace {

b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

// Case does not matter for names, so "STATIC" gives Static, and an unknown name gives Dynamic. An
// empty string result means the value is read as an integer: 2 gives Static, 7 gives Dynamic.
// `def` is returned only when the key is absent.
BodyType ParseBodyType(const TemplateProps& props, BodyType def) {
    if (!props.Has("bodyType")) return def;
    std::string s = props.String("bodyType");
    if (s.empty()) {
        int i = props.Int("bodyType", static_cast<int>(def));
        return i == 1 ? BodyType::Kinematic : i == 2 ? BodyType::Static : BodyType::Dynamic;
    }
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    if (s == "kinematic") return BodyType::Kinematic;
    if (s == "static") return BodyType::Static;
    return BodyType::Dynamic;
}

}  // namespace

PhysicsBody::~PhysicsBody() {
    // Normally the world has let go through the scene observer already; this late, no
    // callbacks may run.
    if (world_) world_->Detach(*this, false);
}

// Does nothing once attached, so OnCreate and OnEnable can both call it; the second call catches a
// world that appeared in between. A world simulating another scene is passed over.
void PhysicsBody::Attach() {
    if (world_) return;
    if (PhysicsWorld* w = object().scene().engine().physics();
        w && &w->scene() == &object().scene())
        w->Attach(*this);
}

void PhysicsBody::OnCreate() {
    Attach();
}

void PhysicsBody::OnEnable() {
    Attach();
    if (world_) world_->Refresh(object());
}

void PhysicsBody::OnDisable() {
    if (world_) world_->Refresh(object());
}

// Runs after Refresh has set the type: bodies start static, and Box2D ignores a velocity given to
// a static body.
void PhysicsBody::ApplySettings() {
    if (!body_) return;
    body_->SetGravityScale(gravityFactor_);
    body_->SetLinearDamping(drag_);
    body_->SetAngularDamping(spinDrag_);
    body_->SetFixedRotation(fixedRotation_);  // resets the mass data
    body_->SetLinearVelocity(ToB2(velocity_));
    body_->SetAngularVelocity(angularVelocity_);
    // Must follow SetFixedRotation, whose mass reset would otherwise drop a mass given through
    // SetMass.
    if (auto* e = world_->FindEntry(object())) world_->ApplyMass(*e);
}

void PhysicsBody::SetBodyType(BodyType type) {
    if (type_ == type) return;
    type_ = type;
    // Box2D keeps the velocity (a static body loses it) and the world re-applies the mass.
    if (world_) world_->Refresh(object());
}

void PhysicsBody::SetSimulated(bool on) {
    if (simulated_ == on) return;
    simulated_ = on;
    // Switching off ends the contacts inside this call, and their exit callbacks run before it
    // returns, unless a step or a delivery is already under way.
    if (world_) world_->Refresh(object());
}

void PhysicsBody::SetGravityFactor(float scale) {
    gravityFactor_ = scale;
    if (body_) {
        body_->SetGravityScale(scale);
        // A sleeping body is not integrated, so without waking it the new factor would show no
        // effect.
        body_->SetAwake(true);
    }
}

float PhysicsBody::mass() const {
    if (explicitMass_) return mass_;
    return body_ ? body_->GetMass() : 0.0f;
}

void PhysicsBody::SetMass(float mass) {
    // Box2D replaces a mass of zero or less with 1 kg, so the value is kept just above zero.
    mass_ = std::max(mass, 0.0001f);
    explicitMass_ = true;
    if (world_)
        if (auto* e = world_->FindEntry(object())) world_->ApplyMass(*e);
}

Vec2 PhysicsBody::velocity() const {
    return body_ ? FromB2(body_->GetLinearVelocity()) : velocity_;
}

void PhysicsBody::SetVelocity(Vec2 v) {
    velocity_ = v;
    if (body_) body_->SetLinearVelocity(ToB2(v));
}

float PhysicsBody::angularVelocity() const {
    // Both sources hold rad/s; dividing by kDegToRad turns pi rad/s into 180 degrees per second.
    return (body_ ? body_->GetAngularVelocity() : angularVelocity_) / kDegToRad;
}

void PhysicsBody::SetAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = degreesPerSecond * kDegToRad;
    if (body_) body_->SetAngularVelocity(angularVelocity_);
}

void PhysicsBody::SetDrag(float drag) {
    drag_ = drag;
    if (body_) body_->SetLinearDamping(drag);
}

void PhysicsBody::SetSpinDrag(float drag) {
    spinDrag_ = drag;
    if (body_) body_->SetAngularDamping(drag);
}

void PhysicsBody::SetFixedRotation(bool frozen) {
    fixedRotation_ = frozen;
    if (!body_) return;
    body_->SetFixedRotation(frozen);
    if (auto* e = world_->FindEntry(object())) world_->ApplyMass(*e);
}

Vec2 PhysicsBody::position() const {
    return body_ ? FromB2(body_->GetPosition()) : transform().position().xy();
}

float PhysicsBody::rotation() const {
    return body_ ? body_->GetAngle() / kDegToRad : transform().rotation();
}

void PhysicsBody::TravelTo(Vec2 position) {
    if (!body_ || !body_->IsEnabled()) {
        // Out of the simulation the transform is the truth; the body rejoins there.
        transform().SetPosition({position, transform().position().z});
        return;
    }
    // Only recorded here, so a later call before the step replaces the target. For a kinematic
    // body 0.1 m away and a step of 0.02 s, BeginMove sets 5 m/s and the step then restores the
    // earlier velocity.
    hasMove_ = true;
    moveTarget_ = position;
}

void PhysicsBody::AddForce(Vec2 force, ForceMode mode) {
    // A force given outside the simulation is dropped, not saved for later. An impulse of 2
    // changes a 1 kg body's velocity by 2 m/s at once; a force of 2 acts over the next step,
    // adding 0.04 m/s in 0.02 s.
    if (!body_ || !body_->IsEnabled()) return;
    if (mode == ForceMode::Impulse)
        body_->ApplyLinearImpulseToCenter(ToB2(force), true);
    else
        body_->ApplyForceToCenter(ToB2(force), true);
}

bool PhysicsBody::IsAwake() const {
    return body_ && body_->IsAwake();
}

void PhysicsBody::WakeUp() {
    if (body_) body_->SetAwake(true);
}

// Fills the fields only; ApplySettings carries them to the body on attaching. An absent key keeps
// the current value.
void PhysicsBody::Deserialize(const TemplateProps& props) {
    type_ = ParseBodyType(props, type_);
    simulated_ = props.Bool("simulated", simulated_);
    gravityFactor_ = props.Float("gravityFactor", gravityFactor_);
    if (props.Has("mass")) {
        mass_ = std::max(props.Float("mass", 1.0f), 0.0001f);
        explicitMass_ = true;
    }
    drag_ = props.Float("drag", drag_);
    spinDrag_ = props.Float("spinDrag", spinDrag_);
    fixedRotation_ = props.Bool("fixedRotation", fixedRotation_);
    if (props.Has("bounciness") || props.Has("friction"))
        material_ =
            PhysicsMaterial::Make(props.Float("bounciness", 0.0f), props.Float("friction", 0.4f));
}

}  // namespace rt
