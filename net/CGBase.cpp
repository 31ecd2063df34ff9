/*
 * Prepares a request and hands it to the network manager. Sending stamps the stored player id,
 * serialises the body and derives the reply kind's name from the request's own. AddMessageEvent
 * registers its handler under that same derived name, which is what lets an answer find its
 * handler. Failures come back to the request through its error action.
 */
#include "net/CGBase.h"

#include <charconv>
#include <utility>

#include "net/NetworkManager.h"
#include "red_packet/RedEnvelopeManager.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"

namespace vexa {

CGBase::CGBase(std::string path, const std::string& fullName)
    : path(std::move(path)), fullName_(&fullName) {}

std::int64_t CGBase::UserId() {
    const std::string text = rt::Prefs::Instance().GetString(PLAYERID_KEY, "0");
    std::int64_t id = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, id);
    // The end check rejects trailing text: "12x" parses as 12 but stops before the x. Empty or
    // out-of-range text sets ec instead.
    if (ec != std::errc() || ptr != end) {
        rt::Log::Warning("stored PlayerId \"" + text + "\" is no player id; 0 is sent");
        return 0;
    }
    return id;
}

void CGBase::SetUserId(std::int64_t value) {
    rt::Prefs::Instance().SetString(PLAYERID_KEY, std::to_string(value));
}

std::string CGBase::GetReceiveType() const {
    std::string name = FullName();
    // Resuming two characters on steps past the pair just rewritten; "vexa.CGLogin" becomes
    // "vexa.GCLogin".
    for (std::size_t at = name.find("CG"); at != std::string::npos; at = name.find("CG", at + 2)) {
        name[at] = 'G';
        name[at + 1] = 'C';
    }
    return name;
}

CGBase& CGBase::SendMessage(int timeout) {
    // Yields null when no shared_ptr owns the request, such as one on the stack; otherwise self
    // shares ownership with the exchange.
    std::shared_ptr<CGBase> self = weak_from_this().lock();
    if (!self) {
        rt::Log::Error("request " + path + " is not held by a shared_ptr and is not sent");
        return *this;
    }
    RedEnvelopeManager* manager = RedEnvelopeManager::Instance();
    if (!manager) {
        // Nothing to log in with, no base address and no dispatch: the exchange counts as failed.
        rt::Log::Error("request " + path + " sent without a red-packet manager");
        NetworkManager::Instance().SendMessage(self, "", GetReceiveType(), "", timeout);
        return *this;
    }
    // The path test keeps a login request from setting off another login.
    if (!manager->isConnectServer() && path != "login/v2") manager->SendLoginMsg();
    // Must come before ToJson() below, which writes userID into the body.
    userID = UserId();
    manager->DebugLog("向服务器发送" + path);
    // A base address that already ends in "/" gives two slashes; servers take it as one.
    const std::string url = manager->url + "/" + path;
    NetworkManager::Instance().SendMessage(self, url, GetReceiveType(), ToJson(), timeout);
    return *this;
}

CGBase& CGBase::AddMessageEvent(MessageHandler callBack) {
    if (RedEnvelopeManager* manager = RedEnvelopeManager::Instance())
        manager->AddMessageEvent(GetReceiveType(), std::move(callBack));
    else
        rt::Log::Error("no red-packet manager to register a handler for " + GetReceiveType());
    return *this;
}

CGBase& CGBase::AddErrorAction(std::function<void()> action) {
    errorAction = std::move(action);
    return *this;
}

void CGBase::InvokeErrorAction() const {
    if (errorAction) errorAction();
}

}  // namespace vexa
