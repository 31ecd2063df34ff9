/*
 * Shows how far the player's gold and money are from the withdrawal limits and opens the cash
 * window when a limit is reached. OnLoadSuccess fills the texts and subscribes to the balance
 * changes, which call the refresh methods until OnClose releases the subscriptions. A withdrawal
 * button checks its limit, then passes through OpenCashWindow, which leaves the choice in the
 * static GoldInfoCashType for the cash window to read. The help window is a separate view with
 * fixed texts.
 */
#include "red_packet/GoldInfoWindow.h"

#include "net/TipsManager.h"
#include "platform/Format.h"
#include "red_packet/GoldListManager.h"
#include "red_packet/GoldComponents.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketTexts.h"
#include "runtime/core/Template.h"
#include "runtime/log/Log.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"
#include "ui_framework/GameUIManager.h"
#include "ui_framework/WindowRegistry.h"

namespace vexa {

using redpacket::Loc;
using redpacket::SetText;
using VexaGames::Utils::Format;

void GoldInfoWindowCtrl::Deserialize(const rt::TemplateProps& props) {
    UICtrlBase::Deserialize(props);
    closeBtn = props.Get<rt::Button>("closeBtn");
    title = props.Get<rt::Text>("title");
    helpBtn = props.Get<rt::Button>("helpBtn");
    goldProgress = props.Get<rt::Text>("goldProgress");
    goldCashBtn = props.Get<rt::Button>("goldCashBtn");
    moneyProgress = props.Get<rt::Text>("moneyProgress");
    moneyProgress2 = props.Get<rt::Text>("moneyProgress2");
    moneyProgressTips = props.Get<rt::Text>("moneyProgressTips");
    moneyCashBtn = props.Get<rt::Button>("moneyCashBtn");
    moneyCashBtn2 = props.Get<rt::Button>("moneyCashBtn2");
    moneyProgressTips2 = props.Get<rt::Text>("moneyProgressTips2");
}

void GoldInfoWindow::OnLoadSuccess() {
    WindowBase::OnLoadSuccess();
    ctrl_ = GetCtrl<GoldInfoWindowCtrl>();
    GoldInfoWindowCtrl* ctrl = ctrl_.get();
    if (!ctrl) return;
    ApplyRedPacketVariants(ctrl->object());
    // The listeners die with the view, and the window outlives its view.
    if (ctrl->closeBtn)
        ctrl->closeBtn->onClick.AddListener([] {
            if (auto* windows = uiframework::GameUIManager::GetInstance())
                windows->CloseUI<GoldInfoWindow>();
        });
    if (ctrl->helpBtn)
        ctrl->helpBtn->onClick.AddListener([] {
            if (auto* windows = uiframework::GameUIManager::GetInstance())
                windows->OpenUI<GoldHelpWindow>();
        });
    if (ctrl->goldCashBtn) ctrl->goldCashBtn->onClick.AddListener([this] { OnGetCashHandle(); });
    if (ctrl->moneyCashBtn)
        ctrl->moneyCashBtn->onClick.AddListener([this] { OnGetMoneyCashHandle(); });
    if (ctrl->moneyCashBtn2)
        ctrl->moneyCashBtn2->onClick.AddListener([this] { OnGetMoney2CashHandle(); });

    // MoneyText takes cents, so 100 * 100 stands for 100 units of money and 200 * 100 below for
    // 200.
    SetText(ctrl->moneyProgressTips,
            Format(Loc("satisfyWithdraw"), {RedEnvelopeManager::MoneyText(100 * 100)}));
    SetText(ctrl->moneyProgressTips2,
            Format(Loc("satisfyWithdraw"), {RedEnvelopeManager::MoneyText(200 * 100)}));
    // The first refresh shows the current balances at once; the subscriptions below only keep them
    // up to date. Their tokens must be kept, as OnClose needs them to unsubscribe.
    RefreshGoldText();
    RefreshMoneyText();
    goldToken_ = RedEnvelopeManager::goldChange.Subscribe({this, &GoldInfoWindow::RefreshGoldText});
    cashToken_ = RedEnvelopeManager::cashChange.Subscribe({this, &GoldInfoWindow::RefreshMoneyText});
}

// The subscriptions point at this window, so they are released before the base class closes it.
// The tokens are null if loading ended early without a controller, and resetting them means a
// second call finds nothing to release.
void GoldInfoWindow::OnClose() {
    for (auto* token : {&goldToken_, &cashToken_})
        if (*token) {
            (*token)->Release();
            token->reset();
        }
    WindowBase::OnClose();
}

// The balance callbacks can come when the view is already gone, hence the check. With 250000 gold
// the text reads 250000/1000000, the first number in white.
void GoldInfoWindow::RefreshGoldText() {
    if (!ctrl_) return;
    SetText(ctrl_->goldProgress, "<color=#FFFFFF>" +
                                     std::to_string(RedEnvelopeManager::GetPlayerGold()) +
                                     "</color>/" + std::to_string(goldCashLimit));
}

void GoldInfoWindow::RefreshMoneyText() {
    if (!ctrl_) return;
    // The colour tag opened here is left open on purpose: both texts below close it before adding
    // their own limit.
    const std::string money =
        "<color=#FFFFFF>" + money::Fixed2(RedEnvelopeManager::GetPlayerCents());
    SetText(ctrl_->moneyProgress, money + "</color>/100");
    SetText(ctrl_->moneyProgress2, money + "</color>/200");
}

// The parameter needs the word "enum" because the static member GoldInfoCashType hides the type of
// the same name inside this class.
void GoldInfoWindow::OpenCashWindow(enum GoldInfoCashType type) {
    // Stored before the window opens, since the cash window reads it while loading to choose its
    // limit text. The choice stays stored even if the window turns out not to be registered.
    GoldInfoCashType = type;
    if (!uiframework::WindowRegistry::Has(kCashWindow)) {
        rt::Log::Error(std::string("no window ") + kCashWindow + " to withdraw with");
        return;
    }
    uiframework::WindowRegistry::Open(kCashWindow);
}

// The limit itself is enough: 999999 gold is refused, 1000000 goes through.
void GoldInfoWindow::OnGetCashHandle() {
    if (RedEnvelopeManager::GetPlayerGold() < goldCashLimit) {
        TipsManager::Show(Loc("goldLimit"));
        return;
    }
    // Reports the amounts used so far so that the server can count them before the withdrawal. The
    // cash window opens without waiting for the answer, and nothing is sent if a report is already
    // on its way. With false, the new list's first amount is added without a coin flight.
    GoldListManager::Instance().SyncGoldData(false);
    OpenCashWindow(GoldInfoCashType::One);
}

// Compares in cents: for an amount of 100 the limit is 10000, so 9999 cents are refused with a
// toast. The amount is widened to Cents before it is multiplied.
void GoldInfoWindow::MoneyCash(int amount, enum GoldInfoCashType type) {
    if (RedEnvelopeManager::GetPlayerCents() < static_cast<money::Cents>(amount) * 100) {
        TipsManager::Show(Format(Loc("cashLimit"), {RedEnvelopeManager::MoneyText(
                                                       static_cast<money::Cents>(amount) * 100)}));
        return;
    }
    OpenCashWindow(type);
}

// The amount checked here and the enum value must agree, because the cash window requests the
// value of the enum, not this number.
void GoldInfoWindow::OnGetMoneyCashHandle() {
    MoneyCash(100, GoldInfoCashType::Two);
}

void GoldInfoWindow::OnGetMoney2CashHandle() {
    MoneyCash(200, GoldInfoCashType::Three);
}

void GoldHelpWindowCtrl::Deserialize(const rt::TemplateProps& props) {
    UICtrlBase::Deserialize(props);
    closeBtn = props.Get<rt::Button>("closeBtn");
    title = props.Get<rt::Text>("title");
    desc = props.Get<rt::Text>("desc");
}

// Everything is set once at load; the limits named are fixed, so this window follows no balance.
void GoldHelpWindow::OnLoadSuccess() {
    WindowBase::OnLoadSuccess();
    auto* ctrl = GetCtrl<GoldHelpWindowCtrl>();
    if (ctrl) ApplyRedPacketVariants(ctrl->object());
    // The help names the money withdrawals in the variant's currency.
    if (ctrl)
        SetText(ctrl->desc, Format(Loc("goldHelp"), {RedEnvelopeManager::MoneyText(100 * 100),
                                                     RedEnvelopeManager::MoneyText(200 * 100)}));
    if (ctrl && ctrl->closeBtn)
        ctrl->closeBtn->onClick.AddListener([] {
            if (auto* windows = uiframework::GameUIManager::GetInstance())
                windows->CloseUI<GoldHelpWindow>();
        });
}

}  // namespace vexa
