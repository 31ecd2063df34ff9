/*
 * Registers the physics component classes with ComponentRegistry by name, so creating one from its
 * name depends on this having run first.
 */
#include "runtime/physics/PhysicsComponents.h"

#include "runtime/core/Template.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/CircleCollider.h"
#include "runtime/physics/PhysicsBody.h"

namespace rt {

void RegisterPhysicsComponents() {
    ComponentRegistry::Register<PhysicsBody>("PhysicsBody");
    ComponentRegistry::Register<CircleCollider>("CircleCollider");
    ComponentRegistry::Register<BoxCollider>("BoxCollider");
}

}  // namespace rt
