#pragma once

#include "runtime/core/Math.h"

namespace rt {

class Collider;

/// Settings and queries of the current run's PhysicsWorld.
class Physics {
  public:
    /// Every world starts with it.
    static constexpr Vec2 kDefaultGravity{0.0f, -9.81f};

    /// The current world's gravity, m/s² (the default without a world); setting it without a
    /// world does nothing.
    static Vec2 gravity();
    static void SetGravity(Vec2 gravity);

    /// A collider whose simulated shape contains the point, or null (also with no world).
    static Collider* OverlapPoint(Vec2 point);
};

}  // namespace rt
