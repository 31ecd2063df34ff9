#pragma once

#include <cstdint>
#include <memory>

#include "runtime/core/Ref.h"
#include "ui_framework/IRelease.h"
#include "ui_framework/UICtrlBase.h"
#include "ui_framework/WindowBase.h"

namespace rt {
class Button;
class Text;
}  // namespace rt

namespace vexa {

/// The withdrawal the gold window chose: 50 stands for gold, 100 and 200 for that much money.
enum class GoldInfoCashType { One = 50, Two = 100, Three = 200 };

/// Controller of the "GoldInfoWindow" view. Template properties: those of UICtrlBase, plus
/// "closeBtn", "title", "helpBtn", "goldProgress", "goldCashBtn", "moneyProgress",
/// "moneyProgress2", "moneyProgressTips", "moneyCashBtn", "moneyCashBtn2",
/// "moneyProgressTips2" (node paths).
class GoldInfoWindowCtrl : public uiframework::UICtrlBase {
  public:
    rt::Ref<rt::Button> closeBtn, helpBtn, goldCashBtn, moneyCashBtn, moneyCashBtn2;
    rt::Ref<rt::Text> title, goldProgress, moneyProgress, moneyProgress2, moneyProgressTips,
        moneyProgressTips2;

    void Deserialize(const rt::TemplateProps& props) override;
};

/// The gold window: progress towards a gold withdrawal of one million and two money
/// withdrawals of 100 and 200, each opening the cash window when reached and refusing with a
/// toast otherwise. Follows the balances while it is open.
class GoldInfoWindow : public uiframework::WindowBase {
  public:
    /// The withdrawal chosen last; the cash window reads it.
    static inline vexa::GoldInfoCashType GoldInfoCashType = vexa::GoldInfoCashType::One;
    /// The window class the withdrawal buttons open.
    static constexpr const char* kCashWindow = "GetCashWindow";

    using WindowBase::WindowBase;

    /// Gold needed for a gold withdrawal.
    std::int64_t goldCashLimit = 1000000;

    void OnLoadSuccess() override;
    void OnClose() override;
    void RefreshGoldText();
    void RefreshMoneyText();
    void OnGetCashHandle();
    void OnGetMoneyCashHandle();
    void OnGetMoney2CashHandle();

    GoldInfoWindowCtrl* Ctrl() const { return ctrl_.get(); }

  private:
    void OpenCashWindow(enum GoldInfoCashType type);
    void MoneyCash(int amount, enum GoldInfoCashType type);

    rt::Ref<GoldInfoWindowCtrl> ctrl_;
    std::shared_ptr<uiframework::IRelease> goldToken_, cashToken_;
};

/// Controller of the "GoldHelpWindow" view: "closeBtn", "title", "desc".
class GoldHelpWindowCtrl : public uiframework::UICtrlBase {
  public:
    rt::Ref<rt::Button> closeBtn;
    rt::Ref<rt::Text> title, desc;

    void Deserialize(const rt::TemplateProps& props) override;
};

/// How gold is earned, as static texts of its view.
class GoldHelpWindow : public uiframework::WindowBase {
  public:
    using WindowBase::WindowBase;
    void OnLoadSuccess() override;
};

}  // namespace vexa
