/*
 * Derives world position, rotation and scale on demand by recursing up the parents, so each read
 * walks to the root. World setters convert into the parent's space and go through the local
 * setters, which raise the revision and report changes of watched transforms.
 */
#include "runtime/core/Transform.h"

#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"

namespace rt {

void Transform::Watch() {
    // Parents of a watched transform are watched: stop at the first one that is.
    watched_ = true;
    for (SceneObject* o = owner_.parent(); o && !o->transform().watched_; o = o->parent())
        o->transform().watched_ = true;
}

void Transform::Reparented() {
    ++revision_;
    // Runs again although this flag is already set, because the new parents may lack it.
    if (watched_) Watch();
}

void Transform::NoteChange() {
    // The local setters call this before storing, so the old value is still in place here.
    owner_.scene().NoteWatchedMove(owner_);
}

Transform* Transform::parent() const {
    SceneObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

Vec3 Transform::LocalToWorld(Vec3 local) const {
    Vec3 s = worldScale();
    float r = rotation() * kDegToRad;
    float c = std::cos(r), sn = std::sin(r);
    // Scale, then rotate, then translate: (1, 0) at scale 2, rotation 90 and origin (5, 5) lands
    // on (5, 7).
    float x = local.x * s.x, y = local.y * s.y;
    Vec3 origin = position();
    return {origin.x + x * c - y * sn, origin.y + x * sn + y * c, origin.z + local.z * s.z};
}

Vec3 Transform::WorldToLocal(Vec3 world) const {
    Vec3 s = worldScale();
    float r = -rotation() * kDegToRad;
    float c = std::cos(r), sn = std::sin(r);
    Vec3 d = world - position();
    float x = d.x * c - d.y * sn, y = d.x * sn + d.y * c;
    // A zero scale has no inverse, so that axis yields 0 instead of infinity or NaN.
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {div(x, s.x), div(y, s.y), div(d.z, s.z)};
}

Vec3 Transform::position() const {
    Transform* p = parent();
    return p ? p->LocalToWorld(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 world) {
    Transform* p = parent();
    SetLocalPosition(p ? p->WorldToLocal(world) : world);
}

float Transform::rotation() const {
    Transform* p = parent();
    return p ? p->rotation() + localRotation_ : localRotation_;
}

void Transform::SetRotation(float worldDegrees) {
    Transform* p = parent();
    SetLocalRotation(p ? worldDegrees - p->rotation() : worldDegrees);
}

Vec3 Transform::worldScale() const {
    Transform* p = parent();
    if (!p) return localScale_;
    Vec3 ps = p->worldScale();
    return {ps.x * localScale_.x, ps.y * localScale_.y, ps.z * localScale_.z};
}

}  // namespace rt
