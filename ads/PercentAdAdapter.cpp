/*
 * Draws one ad network by weight and hands every later operation to that network's adapter. Init
 * has to run first: without an adapter, operations do nothing and queries answer false. Each call
 * goes through Serving, which returns the adapter only when its config has the flag for that
 * format on. Interstitial, rewarded and image interstitial shows also ask the adapter whether an
 * ad can be shown.
 */
#include "ads/PercentAdAdapter.h"

#include "ads/AdAdapterRegistry.h"
#include "ads/AdFlags.h"
#include "ads/AdSeams.h"
#include "platform/GameUtils.h"
#include "runtime/log/Log.h"

namespace VexaGames::ad {

using Config::AdConfig;
using namespace flags;

std::optional<std::vector<AdConfig>> PercentAdAdapter::Init(
    const std::vector<AdConfig>& adConfigs) {
    std::vector<int> weights;
    weights.reserve(adConfigs.size());
    // One weight per config in the same order, so the drawn index points back into adConfigs.
    for (const AdConfig& c : adConfigs) weights.push_back(c.PercentWeight());
    const int index = Utils::GameUtils::WeightRandom(weights);
    // A negative index means nothing was drawn. The current adapter and config stay as they were.
    if (index < 0) {
        rt::Log::Info("Initialize PercentAd failed");
        AdSeams::TrackEvent("InitializePercentAdError");
        return std::nullopt;
    }
    const AdConfig& chosen = adConfigs[static_cast<std::size_t>(index)];
    rt::Log::Info("Initialize PercentAd success :" + chosen.adID);
    AdSeams::TrackEvent("InitializePercentAd", AdSeams::Parameters{{"ChoseAd", chosen.adID}});

    // A copy, because chosen refers into the caller's vector.
    currAdConfig = chosen;
    currAdapter = AdAdapterRegistry::Create(chosen.adID);
    if (currAdapter)
        currAdapter->init(chosen.appID, chosen.appKey, *currAdConfig);
    else
        // The draw stands for this run; every operation then has nothing to serve it.
        rt::Log::Error("AdAdapter is Null![adID=" + chosen.adID + "]");
    // Returned even when no adapter could be made, so the result tells which config was drawn, not
    // that it works.
    return std::vector<AdConfig>{chosen};
}

IAdAdapter* PercentAdAdapter::Serving(bool (*flag)(const AdConfig&)) const {
    if (!currAdapter) return nullptr;
    // The flag is read from the adapter's own config at each call; a null config counts as off.
    // The returned pointer stays owned by currAdapter.
    const AdConfig* c = currAdapter->getConfig();
    return c && flag(*c) ? currAdapter.get() : nullptr;
}

void PercentAdAdapter::preloadRewardVideoAd(bool vertical, AdLoadListenerPtr listener,
                                            bool isIgnoreReady) {
    // When the format is off, the listener is dropped without a call.
    if (IAdAdapter* a = Serving(Reward))
        a->preloadRewardVideoAd(vertical, std::move(listener), isIgnoreReady);
}

void PercentAdAdapter::preloadInterstitialAd(int width, int height, bool vertical,
                                             AdLoadListenerPtr listener, bool isIgnoreReady) {
    if (IAdAdapter* a = Serving(Interstitial))
        a->preloadInterstitialAd(width, height, vertical, std::move(listener), isIgnoreReady);
}

void PercentAdAdapter::preloadImageInterstitialAd(bool isIgnoreReady) {
    // Preloading has its own flag, apart from the one for showing and querying, so one can be on
    // without the other.
    if (IAdAdapter* a = Serving(ImageInterstitialPreload))
        a->preloadImageInterstitialAd(isIgnoreReady);
}

void PercentAdAdapter::hideBanner() {
    if (IAdAdapter* a = Serving(Banner)) a->hideBanner();
}

void PercentAdAdapter::showBannerAd(int width, int height, bool showAtTop,
                                    AdShowListenerPtr listener) {
    if (IAdAdapter* a = Serving(Banner))
        a->showBannerAd(width, height, showAtTop, std::move(listener));
}

void PercentAdAdapter::showInterstitialAd(AdShowListenerPtr listener, const std::string& position) {
    // The ready test comes first, so an ad that cannot be shown never reaches the adapter's show
    // method, and the listener hears nothing.
    if (IAdAdapter* a = Serving(Interstitial); a && a->canShowInterstitialAd())
        a->showInterstitialAd(std::move(listener), position);
}

void PercentAdAdapter::showRewardVideo(AdShowListenerPtr listener, const std::string& position) {
    if (IAdAdapter* a = Serving(Reward); a && a->canShowRewardAd())
        a->showRewardVideo(std::move(listener), position);
}

void PercentAdAdapter::showImageInterstitialAd(AdShowListenerPtr listener,
                                               const std::string& position) {
    // With MaxAdAdapter this never shows anything, as its query always answers false.
    if (IAdAdapter* a = Serving(ImageInterstitial); a && a->canShowImageInterstitialAd())
        a->showImageInterstitialAd(std::move(listener), position);
}

void PercentAdAdapter::showNative(float x, float y, float width, float height,
                                  const std::string& position) {
    // Native ads have no ready query here; the flag alone decides.
    if (IAdAdapter* a = Serving(Native)) a->showNative(x, y, width, height, position);
}

void PercentAdAdapter::hideNative() {
    if (IAdAdapter* a = Serving(Native)) a->hideNative();
}

void PercentAdAdapter::showSplash() {
    if (IAdAdapter* a = Serving(Splash)) a->showSplash();
}

bool PercentAdAdapter::canShowRewardAd() {
    // The flag is tested before the adapter is asked, so a loaded ad of a format that is off still
    // answers false.
    IAdAdapter* a = Serving(Reward);
    return a && a->canShowRewardAd();
}

bool PercentAdAdapter::canShowInterstitialAd() {
    IAdAdapter* a = Serving(Interstitial);
    return a && a->canShowInterstitialAd();
}

bool PercentAdAdapter::canShowImageInterstitialAd() {
    IAdAdapter* a = Serving(ImageInterstitial);
    return a && a->canShowImageInterstitialAd();
}

bool PercentAdAdapter::canShowHighRewardAdPrice(float price) {
    IAdAdapter* a = Serving(Reward);
    // The price is passed on without being compared here, so its meaning is up to the adapter.
    // MaxAdAdapter answers false for every price.
    return a && a->canShowHighRewardAdPrice(price);
}

bool PercentAdAdapter::canShowHighInterstitialAdPrice(float price) {
    // Uses the ordinary interstitial flag; high prices have no flag of their own.
    IAdAdapter* a = Serving(Interstitial);
    return a && a->canShowHighInterstitialAdPrice(price);
}

}  // namespace VexaGames::ad
