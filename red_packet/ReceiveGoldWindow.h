#pragma once

#include "runtime/core/Ref.h"
#include "ui_framework/UICtrlBase.h"
#include "ui_framework/WindowBase.h"

namespace rt {
class Button;
class Slider;
class Text;
class UiRect;
}  // namespace rt

namespace vexa {

/// Controller of the "ReceiveGoldWindow" view. Template properties: those of UICtrlBase,
/// plus "closeBtn", "confirmBtn", "moneyNum", "adRect" (the native ad's area), "nativeX" (a
/// slider) (node paths).
class ReceiveGoldWindowCtrl : public uiframework::UICtrlBase {
  public:
    rt::Ref<rt::Button> closeBtn, confirmBtn;
    rt::Ref<rt::Text> moneyNum;
    rt::Ref<rt::UiRect> adRect;
    rt::Ref<rt::Slider> nativeX;

    void Deserialize(const rt::TemplateProps& props) override;
};

/// The gold a bubble won, over a native ad; closing it flies the gold to the counter and adds
/// it when the coins land.
class ReceiveGoldWindow : public uiframework::WindowBase {
  public:
    static constexpr const char* kNativePosition = "ReceiveGoldWindow";

    using WindowBase::WindowBase;

    void OnLoadSuccess() override;
    void OnClose() override;

    ReceiveGoldWindowCtrl* Ctrl() const { return ctrl_.get(); }
    /// The gold this window pays, from the bubble answer it was opened for.
    int Gold() const { return gold_; }

  private:
    rt::Ref<ReceiveGoldWindowCtrl> ctrl_;
    int gold_ = 0;
};

}  // namespace vexa
