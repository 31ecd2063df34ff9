#pragma once

namespace rt {

/// Makes "PhysicsBody", "CircleCollider" and "BoxCollider" available to templates.
void RegisterPhysicsComponents();

}  // namespace rt
