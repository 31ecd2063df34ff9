#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/core/TypeName.h"
#include "ui_framework/GameUIManager.h"

namespace vexa::uiframework {

/// Window classes by name, for callers that only have a name (play scripts, the host's
/// test verbs). Windows register here from their subsystem's registration function.
class WindowRegistry {
  public:
    using Opener = std::function<WindowBase*()>;

    /// Registers (or replaces) the opener of a class name.
    static void Register(const std::string& className, Opener open);
    /// Registers T under its class name; opening it is OpenUI<T>() without a parameter.
    template <class T>
    static void Register() {
        Register(rt::TypeShortName<T>(), [] {
            GameUIManager* manager = GameUIManager::GetInstance();
            return manager ? static_cast<WindowBase*>(manager->template OpenUI<T>()) : nullptr;
        });
    }
    static bool Has(const std::string& className);
    /// Registered class names in alphabetical order.
    static std::vector<std::string> Names();
    /// Opens the window of a registered class; null (and a warning) for an unknown name.
    static WindowBase* Open(const std::string& className);
};

/// Opens the window of a registered class ("ExampleWindow") as OpenUI does, adding "UI/"
/// to the view search path first as the game controller would. True when the window is
/// open with its view; false, with a warning, for an unknown class or a view not found.
bool OpenWindowByName(const std::string& className);

}  // namespace vexa::uiframework
