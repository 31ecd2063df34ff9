/*
 * Forwards game events to the Adjust SDK under tokens looked up in the app config. StaticStart
 * runs init, which attaches the SDK client to an object kept across scenes and starts it, and only
 * then registers the tracker with the tracking manager. Exceptions from starting the client or
 * tracking an event are logged and go no further.
 */
#include "tracking/AdjustDataTracker.h"

#include "config/AppConfig.h"
#include "platform/GamePlugin.h"
#include "runtime/core/Scene.h"
#include "runtime/log/Log.h"
#include "sdk/AdjustSdk.h"
#include "tracking/DataTrackingManager.h"
#include "tracking/TrackingText.h"

void AdjustDataTracker::StaticStart() {
    AdjustDataTracker* tracker = Instance();
    if (!tracker) return;
    tracker->init("");
    // A failed SDK start is swallowed inside init, so registration still goes ahead.
    if (auto* manager = VexaGames::Tracking::DataTrackingManager::Instance())
        manager->RegisterTracker(tracker);
}

void AdjustDataTracker::init(const std::string& /*parameters*/) {
    rt::Log::Info("Adjust Init start");
    rt::Scene& scene = object().scene();
    rt::SceneObject* host = scene.CreateObject(kClientObjectName);
    scene.KeepAcrossScenes(host);
    auto client = sdk::AdjustSdk::Client();
    if (client) client->AttachTo(*host);

    sdk::AdjustConfig config;
    // Without an app config the token keeps its default, and start is still called.
    if (const auto* app = VexaGames::BuildTools::Config::AppConfig::Instance())
        config.appToken = app->adjustKey;
    config.environment = sdk::AdjustEnvironment::Production;
    config.logLevel = sdk::AdjustLogLevel::Debug;
    config.logDelegate = [](const std::string& line) { rt::Log::Info(line); };
    if (client) {
        try {
            client->start(config);
        } catch (...) {
            rt::Log::Error("Adjust Init Error:" +
                           VexaGames::Tracking::detail::What(std::current_exception()));
        }
    }
    rt::Log::Info("Adjust Init Over");
}

void AdjustDataTracker::trackEvent(const std::string& eventName, const std::string& /*label*/,
                                   const std::optional<EventParameters>& parameters,
                                   const std::optional<EventParameters>& /*atadInfoParameters*/) {
    try {
        const auto* app = VexaGames::BuildTools::Config::AppConfig::Instance();
        const std::optional<std::string> token =
            app ? app->GetAdjustTrackEvent(eventName) : std::nullopt;
        // An event name with no configured token is dropped silently, with no tip or log line.
        if (!token) return;
        sdk::AdjustEvent event(*token);
        // A parameter without a value is added as an empty string, so its key is kept.
        if (parameters)
            for (const auto& [key, value] : *parameters)
                event.addPartnerParameter(key, value.value_or(""));
        const std::string text = "Adjust track event" + *token;
        VexaGames::Utils::GamePlugin::ShowTips(text);
        rt::Log::Info(text);
        // The tip and log line above appear even when there is no client to send the event.
        if (auto client = sdk::AdjustSdk::Client()) client->trackEvent(event);
    } catch (...) {
        rt::Log::Error("Adjust track Error:" +
                       VexaGames::Tracking::detail::What(std::current_exception()));
    }
}
