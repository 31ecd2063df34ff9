/*
 * Turns key presses into calls on the red-packet manager, which is fetched afresh each frame and
 * may be absent. The configuration for S is built at the moment of the press, so changed settings
 * count from the next press on. Its server list comes from the stored settings, with the game's
 * own configuration as the fallback.
 */
#include "game/example.h"

#include <nlohmann/json.hpp>

#include "config/BrimoConfig.h"
#include "config/ConfigManager.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketADListener.h"
#include "runtime/input/Input.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"

namespace {

std::vector<std::string> UrlList(const char* key, const std::string& fallback) {
    const std::string text = rt::Prefs::Instance().GetString(key, fallback);
    // With exceptions turned off, malformed text yields a discarded value, which is no array and
    // so ends as an empty list.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    std::vector<std::string> urls;
    // Non-strings and empty strings are skipped: ["a", 5, ""] gives just "a".
    if (json.is_array())
        for (const auto& url : json)
            if (url.is_string() && !url.get<std::string>().empty()) urls.push_back(url);
    // Empty text counts as a setting left blank and stays silent; "[]" or broken JSON gets the
    // warning.
    if (urls.empty() && !text.empty()) rt::Log::Warning(std::string("example: no URLs in ") + key);
    return urls;
}

}  // namespace

std::vector<std::string> example::ServerUrls() {
    // An absent switch reads as 1; any value other than 1, not just 0, selects the reward server's
    // list.
    if (rt::Prefs::Instance().GetInt(kUseLocalServerKey, 1) == 1)
        return UrlList(kLocalServerUrlsKey, kDefaultLocalServerUrls);
    return UrlList(kServerUrlsKey, "");
}

vexa::RedPacketConfig example::DebugConfig() {
    vexa::RedPacketConfig config;
    config.debugOn = true;
    config.isOpenRedEnvelope = true;
    config.isForceOpenRed = true;
    config.isAbroad = true;
    config.showGetEffect = true;
    config.getRedPacketSuccessInterval = 1;
    config.getRedPacketFailInterval = 1;
    config.getRedPacketWaitInterval = 1;
    config.firstRedPacketInterval = 1;
    config.redPacketServerUrl = ServerUrls();
    // Reached, for instance, when the switch is 0 and no server list is stored, since that list
    // defaults to empty text.
    if (config.redPacketServerUrl.empty())
        config.redPacketServerUrl = VexaGames::Config::ConfigManager<BrimoConfig>::Instance()
                                        .GetConfig()
                                        .redPacketConfig.redPacketServerUrl;
    return config;
}

void example::OnStart() {
    if (auto* manager = vexa::RedEnvelopeManager::Instance()) manager->Show();
}

void example::OnFrame() {
    using rt::Input;
    using rt::KeyCode;
    vexa::RedEnvelopeManager* manager = vexa::RedEnvelopeManager::Instance();
    if (!manager) return;
    if (Input::GetKeyDown(KeyCode::S)) {
        rt::Log::Info("example: red packets on the debug configuration");
        manager->Init(DebugConfig(), std::make_shared<RedPacketADListener>());
    }
    if (Input::GetKeyDown(KeyCode::C)) manager->CheckRedPacket();
    if (Input::GetKeyDown(KeyCode::O)) manager->OpenRedPacket();
    if (Input::GetKeyDown(KeyCode::G)) manager->CheckGold({0, 0, 0});
}
