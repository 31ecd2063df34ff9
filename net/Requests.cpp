/*
 * Builds the requests of the reward server. Each constructor hands CGBase the route and the full
 * name of its own type, then takes its fields from the arguments or from the platform,
 * configuration and gold state. Those values are snapshots from construction, so a request is best
 * built just before it goes out; ToJson serialises whatever the fields hold when it is called.
 */
#include "net/Requests.h"

#include <exception>
#include <utility>

#include "config/AppConfig.h"
#include "net/MessageRecords.h"
#include "platform/DeviceInfo.h"
#include "platform/GamePlugin.h"
#include "platform/GameUtils.h"
#include "platform/PlatformInfo.h"
#include "red_packet/RedEnvelopeManager.h"
#include "runtime/core/TypeName.h"
#include "runtime/log/Log.h"

namespace vexa {

using VexaGames::BuildTools::Config::AppConfig;
using VexaGames::Utils::GamePlugin;
using VexaGames::Utils::GameUtils;
using VexaGames::Utils::PlatformInfo;

namespace {

// The device record fails when the Java side has no activity; the login still goes out, with
// the identifier unknown, rather than leaving the player logged out for the whole run.
std::string DeviceIdfa() {
    try {
        // A failure is not remembered: Instance() stores its record only once it is filled, so the
        // next CGLogin asks again.
        return DeviceInfo::Instance().DeviceIdfa;
    } catch (const std::exception& e) {
        rt::Log::Error(std::string("login without device idfa: ") + e.what());
        return "";
    }
}

// Empty when no configuration is loaded, so the login can be built without one.
std::string ChannelId() {
    AppConfig* config = AppConfig::Instance();
    return config ? config->GetChannelID() : "";
}

}  // namespace

CGLogin::CGLogin() : CGBase("login/v2", rt::TypeFullName<CGLogin>()) {
    const auto facts = PlatformInfo::Get();
    device = "android";
    deviceidfa = DeviceIdfa();
    appversion = facts.version;
    deviceudid = GameUtils::GetUDID();
    // The two package fields come from different sources: this one from the red-packet layer,
    // realGamePackage from the platform's own identifier.
    gamePackage = RedEnvelopeManager::GetFakerPackName();
    realGamePackage = facts.identifier;
    channelId = ChannelId();
    IMEI = GamePlugin::GetIMEI();
    OAID = GamePlugin::GetOAID();
    Android_id = GamePlugin::GetAndroidID();
}

std::string CGLogin::ToJson() const {
    // Inside this override `*this` has the static type CGLogin, which is what selects the
    // serialisation of its fields. The same call placed in CGBase would see the base type, so each
    // request repeats it.
    return rt::json::ToString(*this);
}

CGLookAd::CGLookAd(int currentPassedId)
    : CGBase("look/ad/v2", rt::TypeFullName<CGLookAd>()), currentPassedID(currentPassedId) {}

std::string CGLookAd::ToJson() const {
    return rt::json::ToString(*this);
}

CGCash::CGCash() : CGBase("cash/v2", rt::TypeFullName<CGCash>()) {}

std::string CGCash::ToJson() const {
    return rt::json::ToString(*this);
}

CGCashTrigger::CGCashTrigger(std::string aliPayAccount, std::string phoneNumber,
                             std::string realName, float cashNum)
    : CGBase("cash/trigger/v2", rt::TypeFullName<CGCashTrigger>()),
      cashNum(cashNum),
      aliPayAccount(std::move(aliPayAccount)),
      phoneNumber(std::move(phoneNumber)),
      realName(std::move(realName)) {}

std::string CGCashTrigger::ToJson() const {
    return rt::json::ToString(*this);
}

CGCashRecord::CGCashRecord() : CGBase("cash/record/v2", rt::TypeFullName<CGCashRecord>()) {}

std::string CGCashRecord::ToJson() const {
    return rt::json::ToString(*this);
}

CGGoldList::CGGoldList(int useCount)
    : CGBase("gold/list", rt::TypeFullName<CGGoldList>()),
      currentGold(RedEnvelopeManager::GetPlayerGold()),
      useCount(useCount) {}

std::string CGGoldList::ToJson() const {
    return rt::json::ToString(*this);
}

CGBubble::CGBubble() : CGBase("bubble/receive", rt::TypeFullName<CGBubble>()) {}

std::string CGBubble::ToJson() const {
    return rt::json::ToString(*this);
}

CGGoldCash::CGGoldCash(std::string account, std::string phoneNumber, std::string realName)
    : CGBase("gold/cash", rt::TypeFullName<CGGoldCash>()),
      account(std::move(account)),
      phoneNumber(std::move(phoneNumber)),
      realName(std::move(realName)) {}

std::string CGGoldCash::ToJson() const {
    return rt::json::ToString(*this);
}

}  // namespace vexa
