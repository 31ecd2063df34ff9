#include "runtime/physics/Collider2D.h"

#include <box2d/box2d.h>

#include "runtime/core/Template.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/Rigidbody2D.h"

namespace rt {
namespace {
const PhysicsMaterial2D kDefaultMaterial{};
}

Collider2D::~Collider2D() {
    // Normally the world has let go through the scene observer already; this late, no
    // callbacks may run.
    if (world_) world_->Detach(*this, false);
}

void Collider2D::Attach() {
    if (world_) return;
    if (PhysicsWorld* w = PhysicsWorld::Current(); w && &w->scene() == &gameObject().scene())
        w->Attach(*this);
}

void Collider2D::Awake() {
    Attach();
}

void Collider2D::OnEnable() {
    Attach();
    if (world_) world_->Refresh(gameObject());
}

void Collider2D::OnDisable() {
    if (world_) world_->Refresh(gameObject());
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    // A fixture turned sensor (or back) mid-contact would never report the change; a new
    // fixture ends the old contacts and begins fresh ones next step.
    if (world_ && fixture_) world_->RecreateFixture(*this);
}

void Collider2D::SetOffset(Vec2 offset) {
    offset_ = offset;
    ShapeChanged();
}

void Collider2D::ShapeChanged() {
    if (world_ && fixture_) world_->Reshape(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return gameObject().GetComponent<Rigidbody2D>();
}

float Collider2D::bounciness() const {
    if (material_) return material_->bounciness;
    if (Rigidbody2D* rb = attachedRigidbody(); rb && rb->sharedMaterial())
        return rb->sharedMaterial()->bounciness;
    return kDefaultMaterial.bounciness;
}

float Collider2D::friction() const {
    if (material_) return material_->friction;
    if (Rigidbody2D* rb = attachedRigidbody(); rb && rb->sharedMaterial())
        return rb->sharedMaterial()->friction;
    return kDefaultMaterial.friction;
}

bool Collider2D::OverlapPoint(Vec2 p) const {
    return fixture_ && fixture_->GetBody()->IsEnabled() && fixture_->TestPoint({p.x, p.y});
}

void Collider2D::Deserialize(const TemplateProps& props) {
    offset_ = props.GetVec2("offset", offset_);
    isTrigger_ = props.Bool("isTrigger", isTrigger_);
    if (props.Has("bounciness") || props.Has("friction"))
        material_ =
            PhysicsMaterial2D::Make(props.Float("bounciness", 0.0f), props.Float("friction", 0.4f));
}

}  // namespace rt
