#pragma once

namespace rt {

/// Makes "Rigidbody2D", "CircleCollider2D" and "BoxCollider2D" available to templates.
void RegisterPhysicsComponents();

}  // namespace rt
