/*
 * Answers ad requests without any network, mostly by writing a log line. The three full-screen
 * shows also send a maker event and then call the listener's close directly, on the caller's
 * stack. Code that requests such a show must therefore be ready for its close handler to run
 * first, before the lines after the request.
 */
#include "ads/DebugAdAdapter.h"

#include "ads/AdSeams.h"
#include "runtime/log/Log.h"

namespace VexaGames::ad {

void DebugAdAdapter::init(const std::string&, const std::string&, const Config::AdConfig& config) {
    rt::Log::Info("init debug ad!");
    // A copy, so the caller's configuration need not outlive the call. The shows below take their
    // ids from it.
    _adConfig = config;
}

void DebugAdAdapter::preloadRewardVideoAd(bool, AdLoadListenerPtr, bool) {
    // The load listener is dropped without a call, so nothing should wait for it.
    rt::Log::Info("preload debug reward ad!");
}

void DebugAdAdapter::preloadInterstitialAd(int, int, bool, AdLoadListenerPtr, bool) {
    rt::Log::Info("preload debug interstitial ad!");
}

void DebugAdAdapter::hideBanner() {
    rt::Log::Info("hide debug banner!");
}

void DebugAdAdapter::showBannerAd(int, int, bool, AdShowListenerPtr) {
    // Unlike the full-screen shows, a banner reports nothing to its listener.
    rt::Log::Info("show debug banner!");
}

void DebugAdAdapter::showInterstitialAd(AdShowListenerPtr listener, const std::string&) {
    rt::Log::Info("show debug interstitial ad!");
    // Sent before the close, so it precedes any event the close handler sends.
    AdSeams::TrackMakerEvent("DebugInterstitial");
    // The listener may be null; the show is then only logged and tracked.
    if (listener) listener->onClose(_adConfig.interstitialID, 0.0);
}

void DebugAdAdapter::showRewardVideo(AdShowListenerPtr listener, const std::string&) {
    rt::Log::Info("show debug reward ad!");
    AdSeams::TrackMakerEvent("DebugReward");
    if (listener) listener->onClose(_adConfig.rewardID, 0.0);
}

bool DebugAdAdapter::canShowRewardAd() {
    rt::Log::Info("canShowRewardAd debug!");
    return true;
}

bool DebugAdAdapter::canShowInterstitialAd() {
    rt::Log::Info("canShowInterstitialAd debug!");
    return true;
}

void DebugAdAdapter::showNative(float, float, float, float, const std::string&) {
    rt::Log::Info("show debug native");
}

void DebugAdAdapter::hideNative() {
    rt::Log::Info("hide debug native");
}

void DebugAdAdapter::showSplash() {
    rt::Log::Info("show debug splash");
}

bool DebugAdAdapter::canShowHighInterstitialAdPrice(float) {
    // The price is ignored, so any threshold is met.
    rt::Log::Info("can show high price");
    return true;
}

bool DebugAdAdapter::canShowHighRewardAdPrice(float) {
    rt::Log::Info("can show high price");
    return true;
}

void DebugAdAdapter::showImageInterstitialAd(AdShowListenerPtr listener, const std::string&) {
    rt::Log::Info("show debug iamgeInterstitial ad!");
    AdSeams::TrackMakerEvent("DebugImageInterstitial");
    if (listener) listener->onClose(_adConfig.imageInterstitialID, 0.0);
}

void DebugAdAdapter::preloadImageInterstitialAd(bool) {}

}  // namespace VexaGames::ad
