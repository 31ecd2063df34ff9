#pragma once

#include <string_view>

namespace vexa::uiframework {

/// View template names of the framework's own windows.
struct UIConst {
    static constexpr std::string_view ExampleWindow = "ExampleWindow";
    static constexpr std::string_view ExampleTopWindow = "ExampleTopWindow";
    /// The folder every window view lives in; the game adds it to the view search path.
    static constexpr std::string_view UIPath = "UI/";
};

}  // namespace vexa::uiframework
