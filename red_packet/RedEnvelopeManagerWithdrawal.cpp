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
    if (isAbroad) {
        SetText(fillInfoCashTips, Format(Loc("cashLimit"), {n}));
        SetText(cashNoEnoughTips, Format(Loc("cashLimit"), {n}));
    } else {
        SetText(fillInfoCashTips, "提现金额：" + n + "元");
        SetText(cashNoEnoughTips, "红包金额达到" + n + ".00元方可提现");
    }
    SetText(recordInfoCashLimitTips, isAbroad ? Format(Loc("jine"), {n}) : "金额：" + n + "元");
    RefreshHaveOpenCashTip();
}

std::string RedEnvelopeManager::GetHaveOpenCashTips() {
    if (isAbroad) return Format(Loc("cashnum"), {std::to_string(cashLimit)});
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
        SetText(allRedNum, LocWith("yue", balance, "<color=#F2740E>", "</color>"));
        ShowCanWithdrawLine();
    } else {
        SetText(haveOpenTitle, "红包余额");
        SetActive(haveOpenGetCashTitle, false);
        SetText(allRedNum, "<color=#A05614><size=120>" + balance + "</size></color>");
    }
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
        if (!panel || !panel->activeOwn()) continue;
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

void RedEnvelopeManager::ReceiveCashRecord(const GCBase& gcBase) {
    const auto& answer = dynamic_cast<const GCCashRecord&>(gcBase);
    if (!lastCashRecord) lastCashRecord.emplace();
    // The server's times are shown in UTC+8, whatever the device's zone.
    const std::int64_t ms = std::stoll(answer.createTime);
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
    SetText(recordCashNum, Format(Loc("jine"), {std::to_string(cashLimit)}));
}

void RedEnvelopeManager::CloseCashRecord() {
    rt::Ref<rt::SceneObject> panel = cashRecord;
    PopOut(cashRecord.get(), [panel] { SetActive(panel, false); });
}

}  // namespace vexa
