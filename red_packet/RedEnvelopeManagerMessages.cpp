// The red-packet manager's dispatch of server answers and the texts it draws from its state.
#include <exception>
#include <stdexcept>

#include "net/NetworkManager.h"
#include "net/Requests.h"
#include "net/TipsManager.h"
#include "platform/Format.h"
#include "platform/LanguageLocalizationManager.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketTexts.h"
#include "runtime/log/Log.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Utf8.h"

namespace vexa {

using VexaGames::Utils::Format;
using redpacket::Fixed2;
using redpacket::Loc;
using redpacket::SetText;

namespace {

constexpr const char* kTipsMarker = "TIPS";
// "TIPS" and one separator come before the message.
constexpr std::size_t kTipsPrefixLength = 5;

/// The first eight characters of an order id; a shorter id cannot be cut.
std::string OrderIdPrefix(const std::string& uuid) {
    if (rt::utf8::Length(uuid) < 8)
        throw std::out_of_range("order id \"" + uuid + "\" is shorter than 8 characters");
    return std::string(rt::utf8::Prefix(uuid, 8));
}

}  // namespace

void RedEnvelopeManager::AddMessageEvent(const std::string& receiveType,
                                         CGBase::MessageHandler callBack) {
    _messagesEventDic[receiveType] = std::move(callBack);
}

void RedEnvelopeManager::RemoveMessageEvent(const std::string& msgType) {
    auto it = _messagesEventDic.find(msgType);
    if (it == _messagesEventDic.end()) {
        rt::Log::Error("找不到key");
        return;
    }
    it->second = nullptr;
}

GCBase::Reader RedEnvelopeManager::GetClassByName(const std::string& typeName) {
    return GCBase::FindKind(typeName);
}

void RedEnvelopeManager::DispatchMessage() {
    if (!isInit || !NetworkManager::HasBufferedMessage()) return;
    std::optional<Message> message = NetworkManager::GetBufferedMessage();
    if (!message) return;
    const std::string& type = message->Type();
    const std::string text(message->Text());
    if (redPacketConfig && redPacketConfig->debugOn) {
        rt::Log::Info("收到服务器消息" + type);
        rt::Log::Info("收到服务器消息" + text);
    }
    if (text.find(kTipsMarker) != std::string::npos) {
        if (rt::utf8::Length(text) < kTipsPrefixLength) {
            rt::Log::Warning("tip answer of " + type + " without a message dropped");
            return;
        }
        const std::size_t skip = rt::utf8::Prefix(text, kTipsPrefixLength).size();
        TipsManager::Show(text.substr(skip));
        return;
    }
    try {
        GCBase::Reader read = GetClassByName(type);
        if (!read) throw std::runtime_error("no reply kind named " + type);
        std::unique_ptr<GCBase> record = read(text);
        auto it = _messagesEventDic.find(type);
        if (it != _messagesEventDic.end() && it->second) {
            // A copy: the handler may register another one under the same name.
            CGBase::MessageHandler handler = it->second;
            handler(*record);
        }
    } catch (const std::exception& e) {
        rt::Log::Error("捕获到消息错误,类型为:" + type);
        rt::Log::Error(e.what());
    }
}

void RedEnvelopeManager::RefreshWaitOpenDesc() {
    if (isCN) {
        SetText(waitOpenDesc,
                RedPacketOpenAllCount() != 0
                    ? "恭喜发财,大吉大利"
                    : "<size=84><color=#F7E5CF>恭喜!\n\n</color></size><size=50><color=#F7E5CF>"
                      "你获得<size=58><color=#FFF000><b>新手专属红包!</b></color></size>\n"
                      "点击立即领取</color></size>");
        return;
    }
    SetText(abroadWaitOpenTitle, Loc("gongxi"));
    SetText(waitOpenDesc, Loc("receivedreward") + "\n" + Loc("watchvideo"));
}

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
    SetText(recordInfoCashLimitTips,
            isAbroad ? Format(Loc("jine"), {n}) : "金额：" + n + "元");
    RefreshHaveOpenCashTip();
}

std::string RedEnvelopeManager::GetHaveOpenCashTips() {
    if (isAbroad) return Format(Loc("cashnum"), {std::to_string(cashLimit)});
    const float missing = static_cast<float>(cashLimit) - playerMoney;
    if (missing > 0) {
        if (haveOpenGetCashImg) haveOpenGetCashImg->SetColor({1, 1, 1, 0.7058824f});
        return "再赚" + Fixed2(missing) + "元即可以提现";
    }
    if (haveOpenGetCashImg) haveOpenGetCashImg->SetColor({1, 1, 1, 1});
    return "当前可提现";
}

void RedEnvelopeManager::RefreshHaveOpenCashTip() {
    SetText(haveOpenCashTips, GetHaveOpenCashTips());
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

void RedEnvelopeManager::WaitOpenHandler() {
    if (redPacketListener) redPacketListener->onOpen();
}

}  // namespace vexa
