#pragma once

#include <memory>

namespace rt {

/// Surface properties shared (through std::shared_ptr) by a body and its colliders. Edits
/// take effect on the next physics step, also for contacts already touching.
struct PhysicsMaterial {
    /// 0 = no bounce, 1 = perfectly elastic. Two touching colliders bounce with the larger value.
    float bounciness = 0.0f;
    /// Coulomb friction; two touching colliders use the geometric mean of their values.
    float friction = 0.4f;

    static std::shared_ptr<PhysicsMaterial> Make(float bounciness, float friction = 0.4f) {
        return std::make_shared<PhysicsMaterial>(PhysicsMaterial{bounciness, friction});
    }

    /// What a collider with no material of its own nor through its body uses.
    static const PhysicsMaterial kDefault;
};

inline const PhysicsMaterial PhysicsMaterial::kDefault{};

}  // namespace rt
