// The red-packet manager's withdrawal: the balance panel, the limit texts and progress tip, the
// payout form, the submitted panel and the last withdrawal. What the player types is sent to
// the server and shown back to them; it is never logged.
#include <chrono>
#include <memory>

#include "net/Requests.h"
#include "net/TipsManager.h"
#include "red_packet/PayoutText.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketTexts.h"
#include "runtime/core/SceneObject.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Utf8.h"

namespace vexa {

using redpacket::Loc;
using redpacket::LocWith;
using redpacket::OrderIdPrefix;
using redpacket::SetActive;
using redpacket::SetText;
using VexaGames::Utils::Format;

namespace {

// The domestic variant asks for a mainland mobile number; abroad the server gets this one.
constexpr std::size_t kPhoneLength = 11;
constexpr const char* kAbroadPhone = "12345678910";

std::string InputText(const rt::Ref<rt::InputField>& input) {
    return input ? input->text() : std::string();
}

}  // namespace

void RedEnvelopeManager::SetCashLimit(int limit) {
    cashLimit = limit;
    const std::string n = std::to_string(limit);
    // The table's texts take the amount with the variant's currency.
    const std::string amount = money::Shown(static_cast<money::Cents>(limit) * 100, isAbroad);
    if (isAbroad) {
        SetText(fillInfoCashTips, Format(Loc("cashLimit"), {amount}));
        SetText(cashNoEnoughTips, Format(Loc("cashLimit"), {amount}));
    } else {
        SetText(fillInfoCashTips, "提现金额：" + n + "元");
        SetText(cashNoEnoughTips, "红包金额达到" + n + ".00元方可提现");
    }
    SetText(recordInfoCashLimitTips,
            isAbroad ? Format(Loc("jine"), {amount}) : "金额：" + n + "元");
    RefreshHaveOpenCashTip();
}

std::string RedEnvelopeManager::GetHaveOpenCashTips() {
    if (isAbroad)
        return Format(Loc("cashnum"),
                      {money::Shown(static_cast<money::Cents>(cashLimit) * 100, isAbroad)});
    const money::Cents missing = static_cast<money::Cents>(cashLimit) * 100 - StatedCents();
    if (missing > 0) {
        if (haveOpenGetCashImg) haveOpenGetCashImg->SetColor({1, 1, 1, 0.7058824f});
        return "再赚" + money::Fixed2(missing) + "元即可以提现";
    }
    if (haveOpenGetCashImg) haveOpenGetCashImg->SetColor({1, 1, 1, 1});
    return "当前可提现";
}

void RedEnvelopeManager::RefreshHaveOpenCashTip() {
    SetText(haveOpenCashTips, GetHaveOpenCashTips());
}

void RedEnvelopeManager::ShowCanWithdrawLine() {
    // "The balance can be withdrawn" is said only of a balance that can.
    SetActive(haveOpenGetCashTitle, StatedCents() >= static_cast<money::Cents>(cashLimit) * 100);
}

void RedEnvelopeManager::GetCashHandler() {
    ChangeMaskState(true);
    PopIn(haveOpen.get());
    DrawBalancePanel();
}

void RedEnvelopeManager::DrawBalancePanel() {
    SetActive(currRedNum, false);
    const std::string balance = money::Text(GetPlayerCents());
    if (isAbroad) {
        SetText(allRedNum, LocWith("yue", money::Shown(GetPlayerCents(), isAbroad),
                                   "<color=#F2740E>", "</color>"));
        // The panel is the balance now, not a packet just won.
        SetText(haveOpenTitle, Loc("myBalance"));
        ShowCanWithdrawLine();
    } else {
        SetText(haveOpenTitle, "红包余额");
        SetActive(haveOpenGetCashTitle, false);
        SetText(allRedNum, "<color=#A05614><size=120>" + balance + "</size></color>");
    }
    // The brown balance at home sits high on the light part: the header keeps to the title.
    SizeHaveOpenHeader(isAbroad ? kHeaderHeight : kShortHeaderHeight);
    if (allRedNum) allRedNum->transform().SetLocalPosition({0, isAbroad ? 96.0f : 303.0f, 0});
}

void RedEnvelopeManager::OpenCashTips() {
    if (GetPlayerCents() >= static_cast<money::Cents>(cashLimit) * 100 && isLoginSuccess) {
        ShowFillInfo();
        return;
    }
    SetActive(cashTips, true);
    PopIn(cashTipsObj.get());
}

// cashTips is hidden only after cashTipsObj has popped out, the reverse of the order in
// OpenCashTips; hiding it first could cut the animation short.
void RedEnvelopeManager::CloseCashTips() {
    rt::Ref<rt::SceneObject> panel = cashTips;
    PopOut(cashTipsObj.get(), [panel] { SetActive(panel, false); });
}

void RedEnvelopeManager::ShowFillInfo() {
    PopIn(fillInfo.get());
}

void RedEnvelopeManager::ShowSubInfo() {
    PopIn(SubInfo.get());
}

void RedEnvelopeManager::CloseInfo() {
    for (const rt::Ref<rt::SceneObject>& panel : {fillInfo, SubInfo}) {
        // Panels that are missing or already hidden are skipped, so only what is on screen gets a
        // pop-out.
        if (!panel || !panel->activeOwn()) continue;
        // The callback copies the Ref, since the loop's temporary list is gone when the animation
        // ends.
        PopOut(panel.get(), [panel] { SetActive(panel, false); });
    }
    if (cashRecord && cashRecord->activeOwn()) CloseCashRecord();
}

void RedEnvelopeManager::OnSubInfoHandle() {
    if (isHaveSub) return;
    // A field of spaces, invisible marks or control characters is not filled in.
    const std::optional<std::string> name = redpacket::PayoutText(InputText(nameInput));
    if (!name) {
        TipsManager::Show(Loc("shuruxingming"));
        return;
    }
    const std::optional<std::string> account = redpacket::PayoutText(InputText(acountInput));
    if (!account) {
        TipsManager::Show(isAbroad ? Loc("shuruzhanghao") : "请输入支付宝账号");
        return;
    }
    std::string phone = kAbroadPhone;
    if (!isAbroad) {
        const std::string typed = InputText(phoneInput);
        if (typed.empty()) {
            TipsManager::Show("请输入手机号");
            return;
        }
        const std::optional<std::string> number = redpacket::PayoutText(typed);
        if (!number || rt::utf8::Length(*number) != kPhoneLength) {
            TipsManager::Show("请输入正确的手机号");
            return;
        }
        phone = *number;
    } else if (phoneInput) {
        phoneInput->SetText(kAbroadPhone);
    }
    isHaveSub = true;
    RequestCashTrigger(*account, phone, *name);
}

void RedEnvelopeManager::RequestCashTrigger(const std::string& aliPayAccount,
                                            const std::string& phoneNumber,
                                            const std::string& realName) {
    auto request = std::make_shared<CGCashTrigger>(aliPayAccount, phoneNumber, realName,
                                                   static_cast<float>(cashLimit));
    rt::Ref<RedEnvelopeManager> self(this);
    // Every ending of the exchange unlocks the form, a tip or an unreadable answer included.
    request->AddErrorAction([self] {
        if (self) self->isHaveSub = false;
    });
    submittedAccount_ = aliPayAccount;
    request->SendMessage(5000);
    request->AddMessageEvent([self](const GCBase& gcBase) {
        if (self) self->ReceiveCashTrigger(gcBase);
    });
}

void RedEnvelopeManager::ReceiveCashTrigger(const GCBase& gcBase) {
    const auto& answer = dynamic_cast<const GCCashTrigger&>(gcBase);
    // The balance the server states, 0 after a withdrawal of everything.
    SetPlayerMoney(answer.surplusCash, false);
    isHaveSub = false;
    if (answer.isCash) {
        PopIn(SubInfo.get());
        const std::string account =
            submittedAccount_.empty() ? InputText(acountInput) : submittedAccount_;
        SetText(acountText, account + (isAbroad ? "" : "（已绑定）"));
        SetText(idText, OrderIdPrefix(answer.uuid) + std::to_string(playerId));
    } else {
        TipsManager::Show(answer.TIP.empty() ? "ERROR" : answer.TIP);
    }
    RefreshState();
    // The balance panel the form was opened from shows what is left, drawn as that panel
    // (its own title, balance line and place) in either variant.
    if (haveOpen && haveOpen->activeOwn()) DrawBalancePanel();
    RequestCashRecord();
}

void RedEnvelopeManager::RequestCashRecord() {
    auto request = std::make_shared<CGCashRecord>();
    request->SendMessage(5000);
    rt::Ref<RedEnvelopeManager> self(this);
    request->AddMessageEvent([self](const GCBase& gcBase) {
        if (self) self->ReceiveCashRecord(gcBase);
    });
}

// Replaces the single remembered withdrawal; no history is kept. The time arrives as text in
// milliseconds, and std::stoll throws if it does not start with a number.
void RedEnvelopeManager::ReceiveCashRecord(const GCBase& gcBase) {
    const auto& answer = dynamic_cast<const GCCashRecord&>(gcBase);
    if (!lastCashRecord) lastCashRecord.emplace();
    // The server's times are shown in UTC+8, whatever the device's zone.
    const std::int64_t ms = std::stoll(answer.createTime);
    // The offset is added to the time point itself: a createTime of "0" becomes eight hours after
    // the epoch.
    lastCashRecord->cashDate = VexaGames::Utils::GameUtils::TimeFormat(
        DateTime{std::chrono::hours(8)} + std::chrono::milliseconds(ms));
    lastCashRecord->cashNum = answer.cashNum;
    lastCashRecord->cashID = OrderIdPrefix(answer.uuid) + std::to_string(playerId);
    RefreshState();
}

void RedEnvelopeManager::OpenCashRecord() {
    if (!lastCashRecord) return;
    PopIn(cashRecord.get());
    SetText(recordID, Format(Loc("dingdanhao"), {lastCashRecord->cashID}));
    SetText(recordDate, Format(Loc("riqi"), {lastCashRecord->cashDate}));
    SetText(recordCashNum,
            Format(Loc("jine"), {MoneyText(static_cast<money::Cents>(cashLimit) * 100)}));
    // With one currency and one language the limit line may say the amount line again.
    if (recordInfoCashLimitTips && recordCashNum)
        SetActive(recordInfoCashLimitTips,
                  recordInfoCashLimitTips->text() != recordCashNum->text());
}

// The local Ref keeps the callback independent of the manager, which may be gone when the pop-out
// ends.
void RedEnvelopeManager::CloseCashRecord() {
    rt::Ref<rt::SceneObject> panel = cashRecord;
    PopOut(cashRecord.get(), [panel] { SetActive(panel, false); });
}

}  // namespace vexa
