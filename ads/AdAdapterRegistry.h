#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ads/IAdAdapter.h"

namespace VexaGames::ad {

/// Network adapters by class name: an `adID` selects the class named by the id with its first
/// character upper-cased plus "AdAdapter" (debug → DebugAdAdapter, max and Max → MaxAdAdapter;
/// MAX names none). The debug, queue, max and vexa adapters are built in; tests add their
/// own. Main thread.
class AdAdapterRegistry {
  public:
    using Maker = std::function<std::shared_ptr<IAdAdapter>()>;

    /// "Debug" + "AdAdapter" for "debug".
    static std::string ClassNameFor(const std::string& adID);
    /// Adds or replaces the maker of a class.
    static void Register(const std::string& className, Maker maker);
    static void Unregister(const std::string& className);
    /// A new adapter of the class `adID` selects; null when no class has that name.
    static std::shared_ptr<IAdAdapter> Create(const std::string& adID);
};

}  // namespace VexaGames::ad
