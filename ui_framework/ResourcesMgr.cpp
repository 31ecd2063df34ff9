/*
 * Turns an asset name into a template by trying the stored prefixes in insertion order. The first
 * hit goes to the callback before LoadAsset returns.
 */
#include "ui_framework/ResourcesMgr.h"

#include <algorithm>

#include "runtime/assets/Assets.h"
#include "runtime/core/Template.h"

namespace vexa::uiframework {

void ResourcesMgr::SetLoadExtraPath(std::string_view prefix) {
    if (std::find(loadExtraPath.begin(), loadExtraPath.end(), prefix) == loadExtraPath.end())
        loadExtraPath.emplace_back(prefix);
}

template <>
void ResourcesMgr::LoadAsset<rt::Template>(
    std::string_view assetName,
    const std::function<void(const std::shared_ptr<const rt::Template>&)>& action) {
    // A copy: the callback may add a prefix.
    const std::vector<std::string> prefixes = loadExtraPath;
    for (const std::string& prefix : prefixes) {
        // With prefix "UI/" and name "ExampleWindow" the path tried is "UI/ExampleWindow"; the
        // prefix must bring its own slash.
        if (auto tpl = rt::Assets::LoadTemplate(prefix + std::string(assetName))) {
            if (action) action(tpl);
            return;
        }
    }
}

}  // namespace vexa::uiframework
