/*
 * Starts the configuration loader with the chosen address and, on its first configuration, brings
 * up ads and then red packets. Closing a red packet later leads back here to the rate prompt,
 * whose one-time mark lives in the stored settings. The ad and red-packet layers are each
 * optional: a missing one is skipped without stopping the other.
 */
#include "config/GameConfigManager.h"

#include <exception>
#include <optional>
#include <utility>

#include "ads/AdManager.h"
#include "config/AppConfig.h"
#include "platform/GamePlugin.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketADListener.h"
#include "runtime/core/Ref.h"
#include "runtime/core/Scene.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"

using VexaGames::BuildTools::Config::AppConfig;

void GameConfigManager::OnStart() {
    object().scene().KeepAcrossScenes(&object());

    std::string url = configUrlOverride;
    // The override wins over the build configuration's entry for the app language. When neither
    // gives an address, the loader is still started, with an empty one.
    if (url.empty())
        if (const AppConfig* app = AppConfig::Instance())
            if (const auto* localized = app->GetLocalizedConfig(AppConfig::lang()))
                url = localized->configURL;
    if (url.empty())
        rt::Log::Error("no remote configuration address; playing on the built-in configuration");

    ConfigLoader().Init(this, url, Loader::ConfigHandler(this, &GameConfigManager::OnConfigLoaded),
                        Loader::FailHandler(this, &GameConfigManager::OnConfigLoadedFaild), nullptr,
                        Loader::ConfigHandler(this, &GameConfigManager::OnConfigThirdLoad));
}

void GameConfigManager::OnConfigLoaded(const BrimoConfig& config) {
    // The loader keeps every configuration it chose for its whole life, so the ad manager may
    // keep this one.
    if (auto* ads = vexa::SingletonComponent<VexaGames::ad::AdManager>::Instance())
        ads->InitAd(config.adConfigs, &config);
    InitRedEnvelope();
}

void GameConfigManager::OnConfigThirdLoad(const BrimoConfig&) {}

void GameConfigManager::OnConfigLoadedFaild() {}

std::shared_ptr<vexa::RedPacketListener> GameConfigManager::MakeRedPacketListener() const {
    if (redPacketListenerFactory) return redPacketListenerFactory();
    return std::make_shared<RedPacketADListener>();
}

void GameConfigManager::InitRedEnvelope() {
    const BrimoConfig& config = ConfigLoader().GetConfig();
    std::shared_ptr<vexa::RedPacketListener> listener = MakeRedPacketListener();
    vexa::RedEnvelopeManager* manager = vexa::RedEnvelopeManager::Instance();
    if (!manager) {
        rt::Log::Warning("no red-packet layer in the scene; red packets stay off");
        return;
    }
    // The close action may outlive this component, so it holds a checked reference instead of a
    // bare `this`.
    rt::Ref<GameConfigManager> self(this);
    // Added before Init and Show, so the action is in place by the time a packet can be closed.
    manager->AddRedPacketCloseAction([self] {
        if (self) self->CheckShowComment();
    });
    manager->Init(config.redPacketConfig, std::move(listener));
    manager->Show();
}

void GameConfigManager::CheckShowComment() {
    const int opened = vexa::RedEnvelopeManager::RedPacketOpenAllCount();
    // A lower bound rather than an exact match: with a level of 3, counts 1 and 2 return, 3 offers
    // the prompt, and if that fails, 4 tries again.
    if (opened < ConfigLoader().GetConfig().showCommentLevel || isHaveShowComment()) return;
    try {
        VexaGames::Utils::GamePlugin::showCommentPrompt();
    } catch (const std::exception& e) {
        // Not shown, so not marked: a later close offers it again.
        rt::Log::Error(std::string("rate prompt not shown: ") + e.what());
        return;
    }
    // Written only after the call returned without throwing; from then on the check above ends
    // every later close.
    setIsHaveShowComment(true);
}

bool GameConfigManager::isHaveShowComment() {
    // A key that was never stored reads as 0, so a new installation counts as not yet asked.
    return rt::Prefs::Instance().GetInt(kShowCommentKey, 0) == 1;
}

void GameConfigManager::setIsHaveShowComment(bool shown) {
    rt::Prefs::Instance().SetInt(kShowCommentKey, shown ? 1 : 0);
}
