/*
 * Connects the common adapter interface to the shared agent and passes the SDK's events back to
 * the caller's listeners and to event tracking. init stores the configuration, starts the agent
 * and subscribes to the static slots. A show call saves its listener and position and then calls
 * the agent; the slot handlers later pick up those saved values. Most requests first check the
 * matching enable flag in the stored configuration.
 */
#include "ads/VexaAdAdapter.h"

#include "ads/AdSeams.h"
#include "ads/VexaAd.h"
#include "ads/VexaAdAndroidAgent.h"
#include "config/AppConfig.h"
#include "platform/MainThreadDispatcher.h"
#include "runtime/log/Log.h"

namespace VexaGames::ad {

namespace {

// Sends an event with the ad position as its single parameter.
void Track(const char* event, const std::string& position) {
    AdSeams::TrackEvent(event, AdSeams::Parameters{{"position", position}});
}

}  // namespace

void VexaAdAdapter::init(const std::string&, const std::string&, const Config::AdConfig& config) {
    _adConfig = config;
    // The listener's calls come back through the dispatcher, which must be there to drain.
    Thread::MainThreadDispatcher::Instance();
    VexaAdConfigs configs;
    configs.adConfigs = {config};
    const auto* app = BuildTools::Config::AppConfig::Instance();
    // Only the first entry is used. When there is none, the error is logged and init goes on with
    // subAdPlatform at its default.
    if (app && !app->subAds.empty())
        configs.subAdPlatform = app->subAds.front();
    else
        rt::Log::Error("VexaAdAdapter: the build configuration names no sub-platform (subAds)");
    // A failure to get the activity or start the agent is logged, and the handlers are still
    // subscribed afterwards.
    try {
        VexaAd::Agent().init(rt::java::CurrentActivity(), configs);
    } catch (const std::exception& e) {
        rt::Log::Error(std::string("VexaAdAdapter init: no host activity: ") + e.what());
    }
    Subscribe();
}

void VexaAdAdapter::Subscribe() {
    // The adapter must already be owned by a shared_ptr when init runs; otherwise this pointer is
    // empty and the wrapped handlers do nothing.
    std::weak_ptr<VexaAdAdapter> weak = weak_from_this();
    // Each handler runs only while its adapter lives.
    auto with = [weak](auto step) {
        return [weak, step] {
            if (auto self = weak.lock()) step(*self);
        };
    };
    // Subscribed without the wrapper, which takes no arguments; this handler needs the two error
    // texts and uses no adapter state.
    VexaAd::onBannerAdError +=
        [](const std::string& errorCode, const std::string& errorDescription) {
            rt::Log::Info("Banner Error, errorCode:" + errorCode +
                          ", errorDescription:" + errorDescription);
        };
    VexaAd::onBannerAdShow += with([](VexaAdAdapter&) { AdSeams::TrackEvent("Vexa_BannerShow"); });
    VexaAd::onInterstitialAdClose += with([](VexaAdAdapter& self) {
        if (self.interstitialAdShowListener) self.interstitialAdShowListener->onClose("", 0.0);
    });
    // Listener and position are read when the event arrives, so they belong to the most recent
    // show call.
    VexaAd::onInterstitialAdClicked += with([](VexaAdAdapter& self) {
        if (self.interstitialAdShowListener) self.interstitialAdShowListener->onAdClicked("");
        Track("Vexa_InterstitialClicked", self.interstitialAdLastPosition);
    });
    VexaAd::onInterstitialAdShow += with([](VexaAdAdapter& self) {
        if (self.interstitialAdShowListener) self.interstitialAdShowListener->onAdShow("");
        Track("Vexa_InterstitialShow", self.interstitialAdLastPosition);
    });
    // Closing alone tells the listener nothing; its onClose comes from the reward event below. For
    // rewarded videos, onClose therefore means that the reward was reported.
    VexaAd::onRewardAdClose += with([](VexaAdAdapter&) {});
    VexaAd::onRewardAdRewarded += with([](VexaAdAdapter& self) {
        if (self.rewardAdShowListener) self.rewardAdShowListener->onClose("", 0.0);
    });
    VexaAd::onRewardAdClicked += with([](VexaAdAdapter& self) {
        if (self.rewardAdShowListener) self.rewardAdShowListener->onAdClicked("");
        Track("Vexa_RewardVideoClicked", self.rewardAdLastPosition);
    });
    VexaAd::onRewardAdShow += with([](VexaAdAdapter& self) {
        if (self.rewardAdShowListener) self.rewardAdShowListener->onAdShow("");
        Track("Vexa_RewardVideoShow", self.rewardAdLastPosition);
    });
    VexaAd::onSplashAdShow += with([](VexaAdAdapter&) { AdSeams::TrackEvent("Vexa_SplashShow"); });
    VexaAd::onNativeAdShow +=
        with([](VexaAdAdapter& self) { Track("Vexa_NativeShow", self.nativeLastPosition); });
}

void VexaAdAdapter::preloadRewardVideoAd(bool, AdLoadListenerPtr, bool) {
    if (_adConfig.enableReward) VexaAd::Agent().preloadRewardVideoAd(_adConfig.rewardID);
}

void VexaAdAdapter::preloadInterstitialAd(int, int, bool, AdLoadListenerPtr, bool) {
    if (_adConfig.enableInterstitial)
        VexaAd::Agent().preloadInterstitialAd(_adConfig.interstitialID);
}

void VexaAdAdapter::showBannerAd(int, int, bool, AdShowListenerPtr) {
    if (_adConfig.enableBanner) VexaAd::Agent().showBannerAd(_adConfig.bannerID);
}

void VexaAdAdapter::hideBanner() {
    if (_adConfig.enableBanner) VexaAd::Agent().hideBannerAd();
}

void VexaAdAdapter::showInterstitialAd(AdShowListenerPtr listener, const std::string& position) {
    if (!_adConfig.enableInterstitial) return;
    // Both are saved before the agent is called, because the slot handlers read them. A new show
    // replaces the previous listener, and a null one is accepted since the handlers test for it.
    interstitialAdShowListener = std::move(listener);
    interstitialAdLastPosition = position;
    VexaAd::Agent().showInterstitialAd(_adConfig.interstitialID);
}

void VexaAdAdapter::showRewardVideo(AdShowListenerPtr listener, const std::string& position) {
    // With the flag off, the method returns before touching the saved state, and the listener is
    // not called.
    if (!_adConfig.enableReward) return;
    rewardAdLastPosition = position;
    rewardAdShowListener = std::move(listener);
    VexaAd::Agent().showRewardAd(_adConfig.rewardID);
}

bool VexaAdAdapter::canShowRewardAd() {
    // The flag is tested first, so the agent is not asked about a disabled ad type.
    return _adConfig.enableReward && VexaAd::Agent().canShowRewardAd(_adConfig.rewardID);
}

bool VexaAdAdapter::canShowInterstitialAd() {
    return _adConfig.enableInterstitial &&
           VexaAd::Agent().canShowInterstitialAd(_adConfig.interstitialID);
}

void VexaAdAdapter::showNative(float x, float y, float width, float height,
                               const std::string& position) {
    // The agent is not given the position, so it is kept here for the Vexa_NativeShow event.
    nativeLastPosition = position;
    VexaAd::Agent().showNative(x, y, width, height);
}

void VexaAdAdapter::hideNative() {
    VexaAd::Agent().hideNative();
}

void VexaAdAdapter::showSplash() {
    // No position is saved for a splash, and its show event is tracked without one.
    if (_adConfig.enableSplash) VexaAd::Agent().showSplash(_adConfig.splashID);
}

}  // namespace VexaGames::ad
