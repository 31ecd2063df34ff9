#include "runtime/physics/PhysicsComponents.h"

#include "runtime/core/Template.h"
#include "runtime/physics/BoxCollider2D.h"
#include "runtime/physics/CircleCollider2D.h"
#include "runtime/physics/Rigidbody2D.h"

namespace rt {

void RegisterPhysicsComponents() {
    ComponentRegistry::Register<Rigidbody2D>("Rigidbody2D");
    ComponentRegistry::Register<CircleCollider2D>("CircleCollider2D");
    ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
}

}  // namespace rt
