#pragma once

#include <cstdint>

namespace vexa::uiframework {

/// How a window enters and leaves: at once, or by scaling its animated child.
enum class EWindowAnim : std::int32_t {
    None = 0,
    Scale = 1,
};

}  // namespace vexa::uiframework
