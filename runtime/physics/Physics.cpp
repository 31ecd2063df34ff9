/*
 * Forwards gravity and point queries to whichever PhysicsWorld is current, looked up on every call
 * so that no pointer to it is kept.
 */
#include "runtime/physics/Physics.h"

#include "runtime/physics/PhysicsWorld.h"

namespace rt {

Vec2 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->gravity() : kDefaultGravity;
}

void Physics::SetGravity(Vec2 gravity) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetGravity(gravity);
}

Collider* Physics::OverlapPoint(Vec2 point) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->OverlapPoint(point) : nullptr;
}

}  // namespace rt
