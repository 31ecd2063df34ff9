/*
 * Takes the player's payout details, sends one withdrawal request at a time and shows either the
 * server's refusal or a confirmation panel. OnLoadSuccess wires the view; a submit tap then runs
 * OnSubInfoHandle, which checks the inputs, sets isHaveSub and picks the gold or the money request
 * from GoldInfoWindow::GoldInfoCashType. The matching receive method clears isHaveSub, applies the
 * stated balance and ends in a toast or in ShowSubInfo. The request callbacks test a reference to
 * the view before they touch the window.
 */
#include "red_packet/GetCashWindow.h"

#include <memory>

#include "net/Requests.h"
#include "net/TipsManager.h"
#include "red_packet/GetCashWindowCtrl.h"
#include "red_packet/GoldComponents.h"
#include "red_packet/GoldInfoWindow.h"
#include "red_packet/GoldListManager.h"
#include "red_packet/PayoutText.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketTexts.h"
#include "runtime/core/SceneObject.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Text.h"
#include "ui_framework/GameUIManager.h"

namespace vexa {

using redpacket::Loc;
using redpacket::OrderIdPrefix;
using redpacket::SetText;

namespace {

// The gold window's forms ask for no phone number; the server gets this one.
constexpr const char* kNoPhone = "00000000";

}  // namespace

void GetCashWindow::OnLoadSuccess() {
    WindowBase::OnLoadSuccess();
    _getCashWindowCtrl = GetCtrl<GetCashWindowCtrl>();
    GetCashWindowCtrl* ctrl = _getCashWindowCtrl.get();
    if (!ctrl) return;
    if (ctrl->closeBtn)
        ctrl->closeBtn->onClick.AddListener([] {
            if (auto* windows = uiframework::GameUIManager::GetInstance())
                windows->CloseUI<GetCashWindow>();
        });
    // The form shows first; ShowSubInfo swaps the two panels once a withdrawal is accepted.
    if (ctrl->fillInfoObj) ctrl->fillInfoObj->SetActive(true);
    if (ctrl->subInfoObj) ctrl->subInfoObj->SetActive(false);
    // The view dies with the window, so its listeners may hold the window.
    if (ctrl->submitBtn) ctrl->submitBtn->onClick.AddListener([this] { OnSubInfoHandle(); });
    ApplyRedPacketVariants(ctrl->object());
    // Gold is withdrawn by the million, not at an amount of money.
    const int amount = static_cast<int>(GoldInfoWindow::GoldInfoCashType);
    // The enum's value doubles as the amount, and MoneyText takes cents: Two is 100, so 100 * 100
    // = 10000 cents are formatted into the limit text.
    SetText(ctrl->cashLimitText,
            GoldInfoWindow::GoldInfoCashType == GoldInfoCashType::One
                ? Loc("goldLimit")
                : VexaGames::Utils::Format(
                      Loc("cashLimit"),
                      {RedEnvelopeManager::MoneyText(static_cast<money::Cents>(amount) * 100)}));
}

// Without a view or an input field the text is empty.
std::string GetCashWindow::AccountText() const {
    const GetCashWindowCtrl* ctrl = Ctrl();
    return ctrl && ctrl->accountInput ? ctrl->accountInput->text() : std::string();
}

std::string GetCashWindow::NameText() const {
    const GetCashWindowCtrl* ctrl = Ctrl();
    return ctrl && ctrl->nameInput ? ctrl->nameInput->text() : std::string();
}

// The name is checked before the account, so with both missing only the name toast appears. Both
// refusals return before isHaveSub is set, which lets the player correct the form and tap again.
void GetCashWindow::OnSubInfoHandle() {
    if (isHaveSub) return;
    // Spaces, invisible marks or control characters alone are not a name or an account.
    const std::optional<std::string> name = redpacket::PayoutText(NameText());
    if (!name) {
        TipsManager::Show(Loc("shuruxingming"));
        return;
    }
    const std::optional<std::string> account = redpacket::PayoutText(AccountText());
    if (!account) {
        TipsManager::Show(Loc("shuruzhanghao"));
        return;
    }
    // Set before the request goes out, so a second tap cannot send another withdrawal; an answer
    // or the error action clears it while the view lives.
    isHaveSub = true;
    // Kept as copies because the inputs can still be edited while the request is on its way;
    // ShowSubInfo must show the account that was sent.
    account_ = *account;
    name_ = *name;
    if (GoldInfoWindow::GoldInfoCashType == GoldInfoCashType::One)
        RequestGoldCash();
    else
        RequestMoneyCash();
}

// The balances an answer states are the player's whether or not this window is still open:
// an answer that comes after it closed is applied all the same.
void GetCashWindow::ApplyBalance(const GCCashTrigger& answer) {
    // Without a live manager the money balance in the answer is dropped.
    if (RedEnvelopeManager* manager = RedEnvelopeManager::Instance())
        manager->SetPlayerMoney(answer.surplusCash, false);
}

void GetCashWindow::ApplyBalance(const GCGoldCash& answer) {
    // An answer without a gold figure leaves the counter alone. The figure goes through
    // GoldListManager, which corrects it for gold not yet reported or not yet landed, instead of
    // being stored directly.
    if (answer.currentGold) GoldListManager::Instance().ApplyServerGold(*answer.currentGold);
}

void GetCashWindow::RequestGoldCash() {
    auto request = std::make_shared<CGGoldCash>(account_, kNoPhone, name_);
    // The window lives as long as its view: once that is gone only the balance is applied.
    rt::Ref<GetCashWindowCtrl> view = _getCashWindowCtrl;
    request->AddMessageEvent([this, view](const GCBase& gcBase) {
        if (view)
            ReceiveGoldCash(gcBase);
        else
            ApplyBalance(dynamic_cast<const GCGoldCash&>(gcBase));
    });
    // A failed request only reopens the form for another tap; the balances and the entered details
    // stay as they are.
    request->errorAction = [this, view] {
        if (view) isHaveSub = false;
    };
    request->SendMessage(5000);
}

void GetCashWindow::RequestMoneyCash() {
    // The amount sent is the enum's own value in whole units, not cents: Three becomes 200.0f.
    auto request = std::make_shared<CGCashTrigger>(
        account_, kNoPhone, name_,
        static_cast<float>(static_cast<int>(GoldInfoWindow::GoldInfoCashType)));
    rt::Ref<GetCashWindowCtrl> view = _getCashWindowCtrl;
    request->errorAction = [this, view] {
        if (view) isHaveSub = false;
    };
    request->SendMessage(5000);
    request->AddMessageEvent([this, view](const GCBase& gcBase) {
        if (view)
            ReceiveCashTrigger(gcBase);
        else
            ApplyBalance(dynamic_cast<const GCCashTrigger&>(gcBase));
    });
}

// The balance is applied before isCash is checked, so a refused withdrawal still updates the
// player's money.
void GetCashWindow::ReceiveCashTrigger(const GCBase& gcBase) {
    const auto& answer = dynamic_cast<const GCCashTrigger&>(gcBase);
    isHaveSub = false;
    ApplyBalance(answer);
    if (!answer.isCash) {
        TipsManager::Show(answer.TIP.empty() ? "ERROR" : answer.TIP);
        return;
    }
    uuid = OrderIdPrefix(answer.uuid);
    ShowSubInfo();
}

// The whole answer is kept in _goldCash, also for a refusal. As with money, the balance is taken
// before the result is looked at, and uuid changes only on success.
void GetCashWindow::ReceiveGoldCash(const GCBase& gcBase) {
    const auto& answer = dynamic_cast<const GCGoldCash&>(gcBase);
    isHaveSub = false;
    _goldCash = answer;
    ApplyBalance(answer);
    if (!answer.result) {
        TipsManager::Show(answer.TIP.empty() ? "ERROR" : answer.TIP);
        return;
    }
    uuid = OrderIdPrefix(answer.uuid);
    ShowSubInfo();
}

// Runs after uuid is set by the receive method. The id shown is that prefix followed directly by
// the player id, so "1a2b3c4d" and player 42 give "1a2b3c4d42"; without a manager the id part is
// 0.
void GetCashWindow::ShowSubInfo() {
    GetCashWindowCtrl* ctrl = Ctrl();
    if (!ctrl) return;
    if (ctrl->fillInfoObj) ctrl->fillInfoObj->SetActive(false);
    if (ctrl->subInfoObj) ctrl->subInfoObj->SetActive(true);
    SetText(ctrl->accountText, account_);
    const RedEnvelopeManager* manager = RedEnvelopeManager::Instance();
    SetText(ctrl->idText, uuid + std::to_string(manager ? manager->GcLogin.id : 0));
}

}  // namespace vexa
