#pragma once

#include <functional>

#include "runtime/core/Ref.h"
#include "ui_framework/EWindowAnim.h"
#include "ui_framework/EWindowPriority.h"
#include "ui_framework/UIFEventAutoRelease.h"

namespace rt {
class Canvas;
class TemplateProps;
}  // namespace rt

namespace vexa::uiframework {

/// The controller on the root of a window's view: the view's controls (set in the
/// template), the window's layering and animation settings, and the window's canvas.
/// Subscription tokens handed to AutoRelease end when the view is destroyed.
///
/// Template properties (type "UICtrlBase", or a subclass's own type name): "WindowPriority"
/// (a priority name such as "UILayer40", or its number; "UILayer0"), "WindowOpenAnim" and
/// "WindowCloseAnim" ("None" | "Scale", or 0 | 1; "None"), "OpenAnimTime" and
/// "CloseAnimTime" (seconds, 0.25), "m_UseMask" (false), "m_MaskAlpha" (0.75).
///
/// A subclass reads its control references in Deserialize (calling the base first) and may
/// wire them in BindControls, which runs once the whole view exists.
class UICtrlBase : public UIFEventAutoRelease {
  public:
    /// The canvas on the view root: the one the template has, or one added on creation.
    rt::Ref<rt::Canvas> ctrlCanvas;
    EWindowPriority WindowPriority = EWindowPriority::UILayer0;
    EWindowAnim WindowOpenAnim = EWindowAnim::None;
    float OpenAnimTime = 0.25f;
    EWindowAnim WindowCloseAnim = EWindowAnim::None;
    float CloseAnimTime = 0.25f;
    /// Called every frame while set.
    std::function<void()> updateAction;
    /// Puts a dimming, clickable mask behind the window's content.
    bool m_UseMask = false;
    float m_MaskAlpha = 0.75f;

    /// Makes `handler` the per-frame hook, replacing any earlier one (empty clears it).
    void AddUpdateAction(std::function<void()> handler);
    /// Hook for subclasses to wire their controls; the base does nothing.
    virtual void BindControls() {}

    void Deserialize(const rt::TemplateProps& props) override;
    void OnCreate() override;
    void OnFrame() override;
};

}  // namespace vexa::uiframework
