#pragma once

#include "runtime/core/Math.h"

namespace rt {

class Collider;

/// Global physics settings and queries on the current PhysicsWorld.
class Physics {
  public:
    static constexpr Vec2 kDefaultGravity{0.0f, -9.81f};

    /// World gravity, m/s². Applies to the current world and to worlds made later.
    static Vec2 gravity();
    static void SetGravity(Vec2 gravity);

    /// A collider whose simulated shape contains the point, or null (also with no world).
    static Collider* OverlapPoint(Vec2 point);
};

}  // namespace rt
