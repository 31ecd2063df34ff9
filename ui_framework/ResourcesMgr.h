#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui_framework/ComponentSingleton.h"

namespace rt {
class Template;
}

namespace vexa::uiframework {

/// Finds built-in assets under an ordered list of path prefixes ("UI/", ...): the first
/// prefix that holds the asset wins.
class ResourcesMgr : public ComponentSingleton<ResourcesMgr> {
  public:
    /// Appends a prefix unless it is already in the list.
    void SetLoadExtraPath(std::string_view prefix);
    const std::vector<std::string>& LoadExtraPath() const { return loadExtraPath; }

    /// Tries prefix + assetName for each prefix in order and calls `action` (when given)
    /// with the first asset found. When none is found nothing happens: no call, no message.
    /// T is rt::Template (view templates).
    template <class T>
    void LoadAsset(std::string_view assetName,
                   const std::function<void(const std::shared_ptr<const T>&)>& action);

  private:
    std::vector<std::string> loadExtraPath;
};

template <>
void ResourcesMgr::LoadAsset<rt::Template>(
    std::string_view assetName,
    const std::function<void(const std::shared_ptr<const rt::Template>&)>& action);

}  // namespace vexa::uiframework
