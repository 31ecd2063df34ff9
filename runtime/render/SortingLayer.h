#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt {

/// The table of sorting layers. "Default" (ID 0, value 0) is built in; every other name is
/// added on first use (by a template, a component setter or Add) and sorts after every layer
/// added before it. The ID of a name never changes for the process; the value is the layer's
/// position in drawing order. An ID that no layer has sorts like "Default".
class SortingLayer {
  public:
    static constexpr int kDefaultID = 0;

    /// The ID of a layer, adding the layer when the name is new. Empty means "Default".
    static int Add(std::string_view name);
    /// Adds a layer under a chosen ID (for content that names layers by number). Returns
    /// false, changing nothing, when the name or the ID is already taken by another layer.
    static bool Add(std::string_view name, int id);
    /// The ID of a known layer, or -1.
    static int NameToID(std::string_view name);
    /// The name of a layer ID; "Default" for unknown IDs.
    static const std::string& IDToName(int id);
    /// Drawing position of a layer (higher draws later); 0 for unknown IDs.
    static int GetLayerValueFromID(int id);
    static int GetLayerValueFromName(std::string_view name);
    static bool IsValid(int id);
    /// Every layer name in drawing order.
    static std::vector<std::string> Names();
};

}  // namespace rt
