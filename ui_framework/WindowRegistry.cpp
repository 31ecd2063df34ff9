/*
 * Keeps a process-wide map from class names to opener functions and opens windows through it.
 * Registration fills the map; OpenWindowByName checks the name, sets the resource search path,
 * then runs the opener and checks that the window has a view.
 */
#include "ui_framework/WindowRegistry.h"

#include <map>
#include <utility>

#include "runtime/log/Log.h"
#include "ui_framework/ResourcesMgr.h"
#include "ui_framework/UIConst.h"

namespace vexa::uiframework {
namespace {

std::map<std::string, WindowRegistry::Opener, std::less<>>& Openers() {
    // Built on first use, so registering from another file's static initialiser still finds a
    // constructed map.
    static std::map<std::string, WindowRegistry::Opener, std::less<>> map;
    return map;
}

}  // namespace

void WindowRegistry::Register(const std::string& className, Opener open) {
    Openers()[className] = std::move(open);
}

bool WindowRegistry::Has(const std::string& className) {
    return Openers().contains(className);
}

std::vector<std::string> WindowRegistry::Names() {
    std::vector<std::string> names;
    for (const auto& [name, open] : Openers()) names.push_back(name);
    return names;
}

WindowBase* WindowRegistry::Open(const std::string& className) {
    auto it = Openers().find(className);
    // Calling an empty std::function would throw, so an empty opener is treated like an unknown
    // name.
    if (it == Openers().end() || !it->second) {
        rt::Log::Warning("WindowRegistry: no window class named " + className);
        return nullptr;
    }
    return it->second();
}

bool OpenWindowByName(const std::string& className) {
    if (!WindowRegistry::Has(className)) {
        rt::Log::Warning("WindowRegistry: no window class named " + className);
        return false;
    }
    // Must precede Open, since the opener may load the view; without a manager the path stays
    // unchanged.
    if (ResourcesMgr* resources = ResourcesMgr::GetInstance())
        resources->SetLoadExtraPath(UIConst::UIPath);
    WindowBase* window = WindowRegistry::Open(className);
    // A non-null window without a panel root still counts as failure.
    if (window && window->PanelRoot()) return true;
    rt::Log::Warning("WindowRegistry: " + className + " opened without a view");
    return false;
}

}  // namespace vexa::uiframework
