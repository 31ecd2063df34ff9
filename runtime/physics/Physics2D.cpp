/*
 * Keeps gravity in a file-level setting, so it can be read and set without a world; point queries
 * need a current world and otherwise give null.
 */
#include "runtime/physics/Physics2D.h"

#include "runtime/physics/PhysicsWorld.h"

namespace rt {
namespace {
Vec2 gravitySetting = Physics2D::kDefaultGravity;
}

Vec2 Physics2D::gravity() {
    return gravitySetting;
}

void Physics2D::SetGravity(Vec2 gravity) {
    gravitySetting = gravity;
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetGravity(gravity);
}

Collider2D* Physics2D::OverlapPoint(Vec2 point) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->OverlapPoint(point) : nullptr;
}

}  // namespace rt
