#pragma once

#include "runtime/core/Math.h"

namespace rt {

class Collider;
class PhysicsBody;
class SceneObject;

/// What a component learns about a contact in OnContactBegin / OnContactEnd:
/// `collider`, `physicsBody` and `object` describe the *other* party;
/// `otherCollider` is the receiving object's own collider.
struct Contact {
    /// The incoming collider (the other object's).
    Collider* collider = nullptr;
    /// The receiving object's collider that was touched.
    Collider* otherCollider = nullptr;
    /// The other object's body; null when the other collider has no PhysicsBody.
    PhysicsBody* physicsBody = nullptr;
    /// The other object.
    SceneObject* object = nullptr;
    /// Velocity of the other object relative to the receiving one at the contact point, m/s.
    Vec2 relativeVelocity;
    /// World position of the contact (mean of the manifold points); zero on exit.
    Vec2 point;
};

}  // namespace rt
