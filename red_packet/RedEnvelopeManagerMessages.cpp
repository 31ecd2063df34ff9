// The red-packet manager's dispatch of server answers.
#include <exception>
#include <stdexcept>

#include "net/NetworkManager.h"
#include "net/TipsManager.h"
#include "red_packet/RedEnvelopeManager.h"
#include "runtime/log/Log.h"
#include "runtime/ui/Utf8.h"

namespace vexa {

namespace {

constexpr const char* kTipsMarker = "TIPS";
// "TIPS" and one separator come before the message.
constexpr std::size_t kTipsPrefixLength = 5;

}  // namespace

// Keeps one handler per message type; registering a type again replaces the earlier handler.
void RedEnvelopeManager::AddMessageEvent(const std::string& receiveType,
                                         CGBase::MessageHandler callBack) {
    _messagesEventDic[receiveType] = std::move(callBack);
}

// Empties the handler but keeps the key, so DispatchMessage has to test the handler as well as the
// entry. Removing a type twice logs nothing; only a type never registered is reported.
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
    // Whatever comes, the exchange ends here: an answer that reaches no handler frees its
    // sender as a failure would, so the request can be made again.
    CGBase* request = message->Request().get();
    if (text.find(kTipsMarker) != std::string::npos) {
        if (rt::utf8::Length(text) < kTipsPrefixLength) {
            rt::Log::Warning("tip answer of " + type + " without a message dropped");
        } else {
            const std::size_t skip = rt::utf8::Prefix(text, kTipsPrefixLength).size();
            TipsManager::Show(text.substr(skip));
        }
        if (request) NetworkManager::EndExchange(*request);
        return;
    }
    std::unique_ptr<GCBase> record;
    try {
        GCBase::Reader read = GetClassByName(type);
        if (!read) throw std::runtime_error("no reply kind named " + type);
        record = read(text);
    } catch (const std::exception& e) {
        rt::Log::Error("捕获到消息错误,类型为:" + type);
        if (request)
            NetworkManager::FailExchange(*request, e.what());
        else
            rt::Log::Error(e.what());
        return;
    }
    try {
        auto it = _messagesEventDic.find(type);
        if (it != _messagesEventDic.end() && it->second) {
            // A copy: the handler may register another one under the same name.
            CGBase::MessageHandler handler = it->second;
            handler(*record);
        }
    } catch (const std::exception& e) {
        rt::Log::Error("捕获到消息错误,类型为:" + type);
        rt::Log::Error(e.what());
        // The handler stopped part-way; its request must not stay busy.
        if (request) NetworkManager::EndExchange(*request);
    }
}

}  // namespace vexa
