#pragma once

#include <optional>
#include <string_view>

#include "runtime/core/Math.h"

namespace rt {

/// Where content sits in a rect: three rows by three columns.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// The anchor as normalised (x, y) in the rect, y up: UpperLeft = (0, 1), LowerRight = (1, 0).
inline Vec2 AnchorFraction(TextAnchor a) {
    const int i = static_cast<int>(a);
    return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

/// "UpperLeft" … "LowerRight".
std::optional<TextAnchor> TextAnchorFromName(std::string_view name);

}  // namespace rt
