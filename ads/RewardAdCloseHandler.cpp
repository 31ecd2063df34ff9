/*
 * Turns earned video rewards into two threshold actions: starting the tracking-IO tracker and
 * sending a registration event. Start hooks the configuration events, whose handlers end in
 * BaseInit; that keeps the configuration, reloads the stored count and checks the tracker's
 * threshold. CloseHandler raises the stored count and then runs both checks. Marks in the
 * preferences carry what was done over to later runs.
 */
#include "ads/RewardAdCloseHandler.h"

#include <exception>

#include "ads/AdSeams.h"
#include "config/AppConfig.h"
#include "config/GameConfigHelper.h"
#include "platform/GamePlugin.h"
#include "platform/GameUtils.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"

namespace VexaGames::ad {

namespace {

bool ManualTrackingIO() {
    const auto* app = BuildTools::Config::AppConfig::Instance();
    return app && app->trackingIOManualInit;
}

}  // namespace

RewardAdCloseHandler& RewardAdCloseHandler::Instance() {
    static auto* const instance = new RewardAdCloseHandler();
    return *instance;
}

void RewardAdCloseHandler::Start() {
    using Handler = Config::GameConfigHelper::Handler;
    // Their addresses are passed on, not their values; static storage keeps the two distinct and
    // valid for the whole run.
    static const int kRemoteKey = 0;
    static const int kLocalKey = 0;
    Config::GameConfigHelper::SetonRemoteConfigLoadedEvent(Handler::Lambda(
        &kRemoteKey, [](const Config::IGameConfig& c) { Instance().RemoteInit(c); }));
    Config::GameConfigHelper::SetonConfigLoadedEvent(
        Handler::Lambda(&kLocalKey, [](const Config::IGameConfig& c) { Instance().Init(c); }));
    // TrackingIOCheck can't serve here, as it returns without a configuration; the mark shows that
    // the threshold was reached before.
    if (ManualTrackingIO() && rt::Prefs::Instance().GetInt(kTrackIOInitKey, 0) == 1)
        Instance().StartTrackingIO();
}

void RewardAdCloseHandler::Init(const Config::IGameConfig& config) {
    try {
        BaseInit(config);
    } catch (const std::exception& e) {
        rt::Log::Error(std::string("RewardAdCloseHandler Init ") + e.what());
    }
}

void RewardAdCloseHandler::RemoteInit(const Config::IGameConfig& config) {
    try {
        BaseInit(config);
    } catch (const std::exception& e) {
        rt::Log::Error(std::string("RewardAdCloseHandler RemoteInit ") + e.what());
    }
}

void RewardAdCloseHandler::BaseInit(const Config::IGameConfig& config) {
    if (config.shouldOpenNativeTips()) ShowTips("提示开启");
    gameConfig = &config;
    OpenRewardAdTimes = rt::Prefs::Instance().GetInt(kOpenRewardAdTimesKey, 0);
    // A stored count of 3 meets a newly loaded threshold of 3 here, without waiting for another
    // video.
    TrackingIOCheck();
}

const Config::IGameConfig* RewardAdCloseHandler::GameConfig() {
    if (!gameConfig) ShowTips("GameConfig Error Null");
    return gameConfig;
}

void RewardAdCloseHandler::CloseHandler() {
    if (!GameConfig()) return;
    rt::Prefs& prefs = rt::Prefs::Instance();
    const int n = Utils::GameUtils::CountUp(prefs.GetInt(kOpenRewardAdTimesKey, 0));
    OpenRewardAdTimes = n;
    prefs.SetInt(kOpenRewardAdTimesKey, n);
    TrackingIOCheck();
    RegistrationCheck();
}

void RewardAdCloseHandler::TrackingIOCheck() {
    if (!gameConfig || !ManualTrackingIO()) return;
    if (OpenRewardAdTimes >= gameConfig->getTrackIOInit() &&
        rt::Prefs::Instance().GetInt(kTrackIOInitKey, 0) != 1)
        StartTrackingIO();
}

void RewardAdCloseHandler::StartTrackingIO() {
    // exchange returns the old value, so the first caller goes on and later ones in this run stop
    // here.
    if (trackingIOIsInit.exchange(true)) return;
    ShowTips("===TrackIOInit===");
    rt::Prefs::Instance().SetInt(kTrackIOInitKey, 1);
    AdSeams::TrackingIOManualInit();
}

// Reads gameConfig without a null test, so it may run only after a check such as the one in
// CloseHandler.
void RewardAdCloseHandler::RegistrationCheck() {
    if (OpenRewardAdTimes < gameConfig->getOpenRedTimes() ||
        rt::Prefs::Instance().GetInt(kTrackingRegisterKey, 0) != 0)
        return;
    rt::Prefs::Instance().SetInt(kTrackingRegisterKey, 1);
    ShowTips("===TrackingRegister====");
    AdSeams::TrackingRegister();
}

void RewardAdCloseHandler::ShowTips(const char* text) {
    rt::Log::Info(text);
    // A failed tip is only logged, so the caller's counting and checks go on.
    try {
        Utils::GamePlugin::ShowTips(text);
    } catch (const std::exception& e) {
        rt::Log::Warning(std::string("ShowTips: ") + e.what());
    }
}

// The stored count and marks stay in the preferences; a test that needs them gone must clear them
// itself.
void RewardAdCloseHandler::Reset() {
    RewardAdCloseHandler& h = Instance();
    h.gameConfig = nullptr;
    h.OpenRewardAdTimes = 0;
    trackingIOIsInit = false;
}

}  // namespace VexaGames::ad
