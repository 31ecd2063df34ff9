#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "runtime/core/Math.h"

namespace rt {
class Template;
}

namespace vexa::uiframework {

class WindowBase;

/// Puts a dimming, clickable mask behind a window's content: a clone of the "UIAutoMask"
/// template (a full-screen image with a button) as the first child of the window's view.
class MaskScreenManager {
  public:
    /// Name of the mask template, and of the clones it leaves in views.
    static constexpr std::string_view kTemplateName = "UIAutoMask";
    static constexpr std::string_view kCloneName = "UIAutoMask_Created by Mask ScreenManager";

    /// The one manager, made on first call.
    static MaskScreenManager* GetInstance();

    /// Makes the mask black at opacity `alpha` (for this and later masks) and attaches one to
    /// the window.
    void Show(WindowBase* window, float alpha);
    /// Clones the mask behind the window's content; its click calls the window's
    /// OnClickMaskArea. Nothing without a window, a view or a controller.
    void AttachEvent(WindowBase* window);

  private:
    /// Loads the template on first use; logs once when it is missing.
    bool LoadTemplate();

    std::shared_ptr<const rt::Template> goAutoMask;
    /// The colour Show asked for; clones keep the template's own colour until then.
    std::optional<rt::Color> maskColor_;
    bool reportedMissing_ = false;

    static std::unique_ptr<MaskScreenManager> instance;
};

}  // namespace vexa::uiframework
