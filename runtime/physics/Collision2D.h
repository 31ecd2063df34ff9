#pragma once

#include "runtime/core/Math.h"

namespace rt {

class Collider2D;
class Rigidbody2D;
class SceneObject;

/// What a component learns about a contact in OnCollisionEnter2D / OnCollisionExit2D. As in
/// Unity, `collider`, `rigidbody` and `gameObject` describe the *other* party;
/// `otherCollider` is the receiving object's own collider.
struct Collision2D {
    /// The incoming collider (the other object's).
    Collider2D* collider = nullptr;
    /// The receiving object's collider that was touched.
    Collider2D* otherCollider = nullptr;
    /// The other object's body; null when the other collider has no Rigidbody2D.
    Rigidbody2D* rigidbody = nullptr;
    /// The other object.
    SceneObject* gameObject = nullptr;
    /// Velocity of the other object relative to the receiving one at the contact point, m/s.
    Vec2 relativeVelocity;
    /// World position of the contact (mean of the manifold points); zero on exit.
    Vec2 point;
};

}  // namespace rt
