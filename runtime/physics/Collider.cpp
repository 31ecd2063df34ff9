#include "runtime/physics/Collider.h"

#include <box2d/box2d.h>

#include "runtime/app/Engine.h"
#include "runtime/core/Template.h"
#include "runtime/physics/PhysicsBody.h"
#include "runtime/physics/PhysicsWorld.h"

namespace rt {

Collider::~Collider() {
    // Normally the world has let go through the scene observer already; this late, no
    // callbacks may run.
    if (world_) world_->Detach(*this, false);
}

void Collider::Attach() {
    if (world_) return;
    if (PhysicsWorld* w = object().scene().engine().physics();
        w && &w->scene() == &object().scene())
        w->Attach(*this);
}

void Collider::OnCreate() {
    Attach();
}

void Collider::OnEnable() {
    Attach();
    if (world_) world_->Refresh(object());
}

void Collider::OnDisable() {
    if (world_) world_->Refresh(object());
}

void Collider::SetOverlapOnly(bool trigger) {
    if (overlapOnly_ == trigger) return;
    overlapOnly_ = trigger;
    // A fixture turned sensor (or back) mid-contact would never report the change; a new
    // fixture ends the old contacts and begins fresh ones next step.
    if (world_ && fixture_) world_->RecreateFixture(*this);
}

void Collider::SetOffset(Vec2 offset) {
    offset_ = offset;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (world_ && fixture_) world_->Reshape(*this);
}

PhysicsBody* Collider::attachedBody() const {
    return object().GetComponent<PhysicsBody>();
}

float Collider::bounciness() const {
    if (material_) return material_->bounciness;
    if (PhysicsBody* rb = attachedBody(); rb && rb->material()) return rb->material()->bounciness;
    return PhysicsMaterial::kDefault.bounciness;
}

float Collider::friction() const {
    if (material_) return material_->friction;
    if (PhysicsBody* rb = attachedBody(); rb && rb->material()) return rb->material()->friction;
    return PhysicsMaterial::kDefault.friction;
}

bool Collider::OverlapPoint(Vec2 p) const {
    return fixture_ && fixture_->GetBody()->IsEnabled() && fixture_->TestPoint({p.x, p.y});
}

void Collider::Deserialize(const TemplateProps& props) {
    offset_ = props.GetVec2("offset", offset_);
    overlapOnly_ = props.Bool("overlapOnly", overlapOnly_);
    if (props.Has("bounciness") || props.Has("friction"))
        material_ =
            PhysicsMaterial::Make(props.Float("bounciness", 0.0f), props.Float("friction", 0.4f));
}

}  // namespace rt
