/*
 * Keeps a 2D body's settings in component fields and mirrors them to a Box2D body while one
 * exists. Property setters store the value first and then push it to the live body, so what is set
 * or deserialized earlier is kept for ApplySettings to replay. Changes of type, simulation or
 * enabled state go through the world's Refresh, which brings body and fixtures in line together.
 * Nothing reaches Box2D until Attach has found a world on the same scene.
 */
#include "runtime/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cctype>
#include <string>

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

// A missing key keeps `def`. Empty text falls back to the integer reading, where 1 is Kinematic, 2
// is Static and other numbers are Dynamic; an unknown word is Dynamic too.
RigidbodyType2D ParseBodyType(const TemplateProps& props, RigidbodyType2D def) {
    if (!props.Has("bodyType")) return def;
    std::string s = props.String("bodyType");
    if (s.empty()) {
        int i = props.Int("bodyType", static_cast<int>(def));
        return i == 1   ? RigidbodyType2D::Kinematic
               : i == 2 ? RigidbodyType2D::Static
                        : RigidbodyType2D::Dynamic;
    }
    // The unsigned char parameter matters: std::tolower is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    if (s == "kinematic") return RigidbodyType2D::Kinematic;
    if (s == "static") return RigidbodyType2D::Static;
    return RigidbodyType2D::Dynamic;
}

}  // namespace

Rigidbody2D::~Rigidbody2D() {
    // Normally the world has let go through the scene observer already; this late, no
    // callbacks may run.
    if (world_) world_->Detach(*this, false);
}

// Repeated calls do nothing once a world is set. A current world on another scene is ignored,
// which leaves world_ null.
void Rigidbody2D::Attach() {
    if (world_) return;
    if (PhysicsWorld* w = PhysicsWorld::Current(); w && &w->scene() == &gameObject().scene())
        w->Attach(*this);
}

void Rigidbody2D::Awake() {
    Attach();
}

void Rigidbody2D::OnEnable() {
    // Tries again for a body whose Awake found no matching world.
    Attach();
    if (world_) world_->Refresh(gameObject());
}

void Rigidbody2D::OnDisable() {
    if (world_) world_->Refresh(gameObject());
}

// Order matters: a change of fixed rotation makes Box2D zero the angular velocity and recompute
// the mass, so both are applied after it.
void Rigidbody2D::ApplySettings() {
    if (!body_) return;
    body_->SetGravityScale(gravityScale_);
    body_->SetLinearDamping(linearDrag_);
    body_->SetAngularDamping(angularDrag_);
    body_->SetFixedRotation(freezeRotation_);  // resets the mass data
    body_->SetLinearVelocity(ToB2(velocity_));
    body_->SetAngularVelocity(angularVelocity_);
    if (auto* e = world_->FindEntry(gameObject())) world_->ApplyMass(*e);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type_ == type) return;
    type_ = type;
    // Box2D keeps the velocity (a static body loses it) and the world re-applies the mass.
    if (world_) world_->Refresh(gameObject());
}

void Rigidbody2D::SetSimulated(bool on) {
    if (simulated_ == on) return;
    simulated_ = on;
    if (world_) world_->Refresh(gameObject());
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale_ = scale;
    if (body_) {
        body_->SetGravityScale(scale);
        // Gravity does not act on a sleeping body, so the new scale would show no effect until
        // something else woke it.
        body_->SetAwake(true);
    }
}

float Rigidbody2D::mass() const {
    if (explicitMass_) return mass_;
    return body_ ? body_->GetMass() : 0.0f;
}

void Rigidbody2D::SetMass(float mass) {
    // Zero and negative masses become 0.0001. From here on mass() reports this value instead of
    // the one Box2D holds.
    mass_ = std::max(mass, 0.0001f);
    explicitMass_ = true;
    if (world_)
        if (auto* e = world_->FindEntry(gameObject())) world_->ApplyMass(*e);
}

Vec2 Rigidbody2D::velocity() const {
    return body_ ? FromB2(body_->GetLinearVelocity()) : velocity_;
}

void Rigidbody2D::SetVelocity(Vec2 v) {
    // Stored even without a body, so that ApplySettings can give it to one created later.
    velocity_ = v;
    if (body_) body_->SetLinearVelocity(ToB2(v));
}

float Rigidbody2D::angularVelocity() const {
    return (body_ ? body_->GetAngularVelocity() : angularVelocity_) / kDegToRad;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    // Degrees outside, radians in the field and in Box2D: 180 is stored as about 3.14.
    angularVelocity_ = degreesPerSecond * kDegToRad;
    if (body_) body_->SetAngularVelocity(angularVelocity_);
}

void Rigidbody2D::SetLinearDrag(float drag) {
    linearDrag_ = drag;
    if (body_) body_->SetLinearDamping(drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    angularDrag_ = drag;
    if (body_) body_->SetAngularDamping(drag);
}

void Rigidbody2D::SetFreezeRotation(bool frozen) {
    freezeRotation_ = frozen;
    if (!body_) return;
    body_->SetFixedRotation(frozen);
    if (auto* e = world_->FindEntry(gameObject())) world_->ApplyMass(*e);
}

Vec2 Rigidbody2D::position() const {
    return body_ ? FromB2(body_->GetPosition()) : transform().position().xy();
}

float Rigidbody2D::rotation() const {
    return body_ ? body_->GetAngle() / kDegToRad : transform().rotation();
}

void Rigidbody2D::MovePosition(Vec2 position) {
    if (!body_ || !body_->IsEnabled()) {
        // Out of the simulation the transform is the truth; the body rejoins there.
        transform().SetPosition({position, transform().position().z});
        return;
    }
    // Only records the target and leaves the transform alone; another call before it is used
    // replaces it.
    hasMove_ = true;
    moveTarget_ = position;
}

// Without an enabled body the push is dropped, not queued. On a 4 kg dynamic body an impulse of 2
// adds 0.5 m/s at once, while a force of 2 adds 0.01 m/s over a 0.02 s step.
void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (!body_ || !body_->IsEnabled()) return;
    if (mode == ForceMode2D::Impulse)
        body_->ApplyLinearImpulseToCenter(ToB2(force), true);
    else
        body_->ApplyForceToCenter(ToB2(force), true);
}

bool Rigidbody2D::IsAwake() const {
    return body_ && body_->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}

// Writes the fields only and leaves an existing body untouched; absent keys keep their present
// values.
void Rigidbody2D::Deserialize(const TemplateProps& props) {
    type_ = ParseBodyType(props, type_);
    simulated_ = props.Bool("simulated", simulated_);
    gravityScale_ = props.Float("gravityScale", gravityScale_);
    if (props.Has("mass")) {
        mass_ = std::max(props.Float("mass", 1.0f), 0.0001f);
        explicitMass_ = true;
    }
    linearDrag_ = props.Float("linearDrag", linearDrag_);
    angularDrag_ = props.Float("angularDrag", angularDrag_);
    freezeRotation_ = props.Bool("freezeRotation", freezeRotation_);
    // One key is enough to make a material, the other taking its default: bounciness 0.8 alone
    // gives friction 0.4.
    if (props.Has("bounciness") || props.Has("friction"))
        material_ =
            PhysicsMaterial2D::Make(props.Float("bounciness", 0.0f), props.Float("friction", 0.4f));
}

}  // namespace rt
