#pragma once

#include <optional>
#include <string_view>

#include "runtime/core/Math.h"

namespace rt {

/// Where content sits in a rect: three rows by three columns.
enum class Alignment {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};

/// The anchor as normalised (x, y) in the rect, y up: TopLeft = (0, 1), BottomRight = (1, 0).
inline Vec2 AnchorFraction(Alignment a) {
    const int i = static_cast<int>(a);
    return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

/// "TopLeft" … "BottomRight".
std::optional<Alignment> AlignmentFromName(std::string_view name);

}  // namespace rt
