#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::uiframework {

/// The layer a window draws on: a higher value is always above a lower one. The names are
/// the ones view templates use; UILayer20 and UILayer30 carry 15 and 20 on purpose.
enum class EWindowPriority : std::int32_t {
    UILayer0 = 0,
    UILayer10 = 10,
    UILayer20 = 15,
    UILayer30 = 20,
    UILayer40 = 40,
    UILayer50 = 50,
    UILayer60 = 60,
    UILayer70 = 70,
    UILayer80 = 80,
};

/// The name of a priority ("UILayer30"), or "" for a value that is none of them.
std::string_view WindowPriorityName(EWindowPriority priority);
/// A priority by its name ("UILayer30") or by its number ("20"); nothing when unknown.
std::optional<EWindowPriority> ParseWindowPriority(std::string_view text);
/// The runtime sorting layer a priority draws on. Every priority has a layer of its own,
/// named like the priority ("UILayer0" … "UILayer80") and registered in increasing order
/// the first time any of them is asked for, so layer order is priority order.
int WindowPrioritySortingLayerID(EWindowPriority priority);
/// Registers the priority layers now (first use does it too); later calls do nothing.
void RegisterWindowPriorityLayers();

}  // namespace vexa::uiframework
