/*
 * Builds the member adapters in Init() and then passes each request on to those whose own
 * configuration has the matching flag. ForEach serves the requests that go to all of them, First
 * those that need a single one. Before Init() the list is empty, so queries give false and
 * requests do nothing. Queries and shows search separately and no choice is remembered between
 * them, so a show picks its network again.
 */
#include "ads/CompositeAdAdapter.h"

#include "ads/AdAdapterRegistry.h"
#include "ads/AdFlags.h"
#include "runtime/log/Log.h"

namespace VexaGames::ad {

namespace {

using Config::AdConfig;

using namespace flags;

// A member without a configuration never qualifies. That includes a nested combination, whose
// getConfig() is null.
bool Qualifies(const IAdAdapter& a, bool (*flag)(const AdConfig&)) {
    const AdConfig* c = a.getConfig();
    return c && flag(*c);
}

// Calls f on each qualifying member in configuration order, without asking whether it is ready.
template <class F>
void ForEach(const std::vector<std::shared_ptr<IAdAdapter>>& adapters,
             bool (*flag)(const AdConfig&), F&& f) {
    for (const auto& a : adapters)
        if (Qualifies(*a, flag)) f(*a);
}

/// The first qualifying member for which `pred` holds; null when none.
template <class P>
IAdAdapter* First(const std::vector<std::shared_ptr<IAdAdapter>>& adapters,
                  bool (*flag)(const AdConfig&), P&& pred) {
    for (const auto& a : adapters)
        if (Qualifies(*a, flag) && pred(*a)) return a.get();
    return nullptr;
}

// Goes by the flag alone, for requests that have no readiness query.
IAdAdapter* First(const std::vector<std::shared_ptr<IAdAdapter>>& adapters,
                  bool (*flag)(const AdConfig&)) {
    return First(adapters, flag, [](IAdAdapter&) { return true; });
}

}  // namespace

// Adds to the list without clearing it, so it is meant to run once per object. With three
// configurations of which the second has an unknown id, the list holds the first and third, while
// the result still has all three. The result is never empty of a value, even when no adapter was
// built.
std::optional<std::vector<AdConfig>> CompositeAdAdapter::Init(
    const std::vector<AdConfig>& adConfigs) {
    for (const AdConfig& config : adConfigs) {
        rt::Log::Info("Initialize Ad:" + config.adID);
        std::shared_ptr<IAdAdapter> adapter = AdAdapterRegistry::Create(config.adID);
        if (!adapter) {
            rt::Log::Error("AdAdapter is Null![adID=" + config.adID + "]");
            continue;
        }
        // Must come before the push, which moves the pointer away and leaves `adapter` null.
        adapter->init(config.appID, config.appKey, config);
        _adAdapters.push_back(std::move(adapter));
    }
    return adConfigs;
}

std::shared_ptr<IAdAdapter> CompositeAdAdapter::GetAdAdapter(const std::string& adID) const {
    // Looks at the adID only, not at the flags. With duplicate ids the earlier one wins.
    for (const auto& a : _adAdapters)
        if (const AdConfig* c = a->getConfig(); c && c->adID == adID) return a;
    return nullptr;
}

void CompositeAdAdapter::preloadRewardVideoAd(bool vertical, AdLoadListenerPtr listener,
                                              bool isIgnoreReady) {
    // The listener is copied for each member, not moved, because several may receive it. It can
    // therefore hear from more than one network for a single preload.
    ForEach(_adAdapters, Reward,
            [&](IAdAdapter& a) { a.preloadRewardVideoAd(vertical, listener, isIgnoreReady); });
}

void CompositeAdAdapter::preloadInterstitialAd(int width, int height, bool vertical,
                                               AdLoadListenerPtr listener, bool isIgnoreReady) {
    ForEach(_adAdapters, Interstitial, [&](IAdAdapter& a) {
        a.preloadInterstitialAd(width, height, vertical, listener, isIgnoreReady);
    });
}

void CompositeAdAdapter::preloadImageInterstitialAd(bool isIgnoreReady) {
    // Preloading has a flag of its own, separate from the one that showing and querying use.
    ForEach(_adAdapters, ImageInterstitialPreload,
            [&](IAdAdapter& a) { a.preloadImageInterstitialAd(isIgnoreReady); });
}

void CompositeAdAdapter::hideBanner() {
    // Reaches all banner networks, although showBannerAd() uses just the first.
    ForEach(_adAdapters, Banner, [](IAdAdapter& a) { a.hideBanner(); });
}

void CompositeAdAdapter::showBannerAd(int width, int height, bool showAtTop,
                                      AdShowListenerPtr listener) {
    if (IAdAdapter* a = First(_adAdapters, Banner))
        a->showBannerAd(width, height, showAtTop, std::move(listener));
}

void CompositeAdAdapter::showInterstitialAd(AdShowListenerPtr listener,
                                            const std::string& position) {
    // Readiness is part of the search: if the first flagged network has no ad and the second has
    // one, the second shows it.
    if (IAdAdapter* a = First(_adAdapters, Interstitial,
                              [](IAdAdapter& m) { return m.canShowInterstitialAd(); }))
        a->showInterstitialAd(std::move(listener), position);
}

void CompositeAdAdapter::showRewardVideo(AdShowListenerPtr listener, const std::string& position) {
    // When no member is ready the listener is dropped without a call, so a caller that waits for
    // it should ask canShowRewardAd() first.
    if (IAdAdapter* a =
            First(_adAdapters, Reward, [](IAdAdapter& m) { return m.canShowRewardAd(); }))
        a->showRewardVideo(std::move(listener), position);
}

void CompositeAdAdapter::showImageInterstitialAd(AdShowListenerPtr listener,
                                                 const std::string& position) {
    if (IAdAdapter* a = First(_adAdapters, ImageInterstitial,
                              [](IAdAdapter& m) { return m.canShowImageInterstitialAd(); }))
        a->showImageInterstitialAd(std::move(listener), position);
}

void CompositeAdAdapter::showNative(float x, float y, float width, float height,
                                    const std::string& position) {
    if (IAdAdapter* a = First(_adAdapters, Native)) a->showNative(x, y, width, height, position);
}

void CompositeAdAdapter::hideNative() {
    // Uses the same search as showNative(), so both reach the same network as long as the list and
    // flags stay unchanged.
    if (IAdAdapter* a = First(_adAdapters, Native)) a->hideNative();
}

void CompositeAdAdapter::showSplash() {
    if (IAdAdapter* a = First(_adAdapters, Splash)) a->showSplash();
}

bool CompositeAdAdapter::canShowRewardAd() {
    // Stops at the first yes; members after it are not asked.
    return First(_adAdapters, Reward, [](IAdAdapter& m) { return m.canShowRewardAd(); }) != nullptr;
}

bool CompositeAdAdapter::canShowInterstitialAd() {
    return First(_adAdapters, Interstitial,
                 [](IAdAdapter& m) { return m.canShowInterstitialAd(); }) != nullptr;
}

bool CompositeAdAdapter::canShowImageInterstitialAd() {
    return First(_adAdapters, ImageInterstitial,
                 [](IAdAdapter& m) { return m.canShowImageInterstitialAd(); }) != nullptr;
}

bool CompositeAdAdapter::canShowHighRewardAdPrice(float price) {
    // The price is passed on unchanged, and each member decides for itself what it means.
    return First(_adAdapters, Reward,
                 [price](IAdAdapter& m) { return m.canShowHighRewardAdPrice(price); }) != nullptr;
}

bool CompositeAdAdapter::canShowHighInterstitialAdPrice(float price) {
    return First(_adAdapters, Interstitial, [price](IAdAdapter& m) {
               return m.canShowHighInterstitialAdPrice(price);
           }) != nullptr;
}

}  // namespace VexaGames::ad
