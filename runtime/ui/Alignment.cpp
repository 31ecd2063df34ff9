/*
 * Turns an exact, case-sensitive alignment name into its enum value by its place in a table; an
 * unknown name gives nullopt.
 */
#include "runtime/ui/Alignment.h"

#include <array>

namespace rt {

std::optional<Alignment> AlignmentFromName(std::string_view name) {
    // Must keep the enum's order: index 3, "Left", is cast to Alignment::Left.
    static constexpr std::array<std::string_view, 9> kNames = {
        "TopLeft", "Top",        "TopRight", "Left",       "Center",
        "Right",   "BottomLeft", "Bottom",   "BottomRight"};
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Alignment>(i);
    return std::nullopt;
}

}  // namespace rt
