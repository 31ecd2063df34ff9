#include "runtime/physics/Physics.h"

#include "runtime/physics/PhysicsWorld.h"

namespace rt {
namespace {
Vec2 gravitySetting = Physics::kDefaultGravity;
}

Vec2 Physics::gravity() {
    return gravitySetting;
}

void Physics::SetGravity(Vec2 gravity) {
    gravitySetting = gravity;
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetGravity(gravity);
}

Collider* Physics::OverlapPoint(Vec2 point) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->OverlapPoint(point) : nullptr;
}

}  // namespace rt
