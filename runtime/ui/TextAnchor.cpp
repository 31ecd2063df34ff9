/*
 * Finds an anchor by exact name; the table's order must match the enum's declaration, because the
 * index found is cast straight to TextAnchor.
 */
#include "runtime/ui/TextAnchor.h"

#include <array>

namespace rt {

std::optional<TextAnchor> TextAnchorFromName(std::string_view name) {
    static constexpr std::array<std::string_view, 9> kNames = {
        "UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
        "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<TextAnchor>(i);
    return std::nullopt;
}

}  // namespace rt
