/*
 * Maps window priorities to their names and to runtime sorting layers through one table, which
 * serves lookup, parsing and layer registration alike.
 */
#include "ui_framework/EWindowPriority.h"

#include <array>
#include <charconv>
#include <utility>

#include "runtime/render/SortingLayer.h"

namespace vexa::uiframework {
namespace {

// Must stay in increasing priority order, because the layers are registered in table order. A new
// priority needs a row here, or it has no name and falls back to the default layer.
constexpr std::array<std::pair<EWindowPriority, std::string_view>, 9> kPriorities{{
    {EWindowPriority::UILayer0, "UILayer0"},
    {EWindowPriority::UILayer10, "UILayer10"},
    {EWindowPriority::UILayer20, "UILayer20"},
    {EWindowPriority::UILayer30, "UILayer30"},
    {EWindowPriority::UILayer40, "UILayer40"},
    {EWindowPriority::UILayer50, "UILayer50"},
    {EWindowPriority::UILayer60, "UILayer60"},
    {EWindowPriority::UILayer70, "UILayer70"},
    {EWindowPriority::UILayer80, "UILayer80"},
}};

}  // namespace

std::string_view WindowPriorityName(EWindowPriority priority) {
    for (const auto& [p, name] : kPriorities)
        if (p == priority) return name;
    return {};
}

// Tries names first, then numbers, which are enum values and not the digits in the names: "20"
// gives UILayer30, "15" gives UILayer20 and "30" gives nothing.
std::optional<EWindowPriority> ParseWindowPriority(std::string_view text) {
    for (const auto& [p, name] : kPriorities)
        if (name == text) return p;
    int value = 0;
    const char* end = text.data() + text.size();
    // The whole text must be consumed, so "20px" is rejected.
    if (auto [ptr, ec] = std::from_chars(text.data(), end, value); ec == std::errc() && ptr == end)
        for (const auto& [p, name] : kPriorities)
            if (static_cast<int>(p) == value) return p;
    return std::nullopt;
}

void RegisterWindowPriorityLayers() {
    // Sorting layers sort in the order they were added, so all of them go in at once and in
    // priority order, before a template can name one of them on its own.
    static const bool done = [] {
        for (const auto& [p, name] : kPriorities) rt::SortingLayer::Add(name);
        return true;
    }();
    (void)done;
}

int WindowPrioritySortingLayerID(EWindowPriority priority) {
    // Registration comes first so that the name lookup below finds its layer.
    RegisterWindowPriorityLayers();
    const std::string_view name = WindowPriorityName(priority);
    return name.empty() ? rt::SortingLayer::kDefaultID : rt::SortingLayer::NameToID(name);
}

}  // namespace vexa::uiframework
