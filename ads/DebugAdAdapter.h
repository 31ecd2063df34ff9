/*
 * Declares an ad network that needs no loading: its queries give a fixed yes, whether or not a
 * preload came before. Its one piece of state is the configuration copied in by init(), which
 * supplies the ids reported on close. Call init() first, because a combination of networks also
 * reads that configuration's flags to decide which requests arrive here.
 */
#pragma once

#include "ads/IAdAdapter.h"

namespace VexaGames::ad {

/// A pretend network (adID debug) that always has an ad: a shown rewarded video or
/// interstitial reports its close, with the configured id and price 0, before the show
/// request returns.
class DebugAdAdapter : public IAdAdapter {
  public:
    void init(const std::string& appID, const std::string& appKey,
              const Config::AdConfig& config) override;
    void preloadRewardVideoAd(bool vertical, AdLoadListenerPtr listener,
                              bool isIgnoreReady = false) override;
    void preloadInterstitialAd(int width, int height, bool vertical, AdLoadListenerPtr listener,
                               bool isIgnoreReady = false) override;
    void hideBanner() override;
    void showBannerAd(int width, int height, bool showAtTop, AdShowListenerPtr listener) override;
    void showInterstitialAd(AdShowListenerPtr listener, const std::string& position) override;
    void showRewardVideo(AdShowListenerPtr listener, const std::string& position) override;
    bool canShowRewardAd() override;
    bool canShowInterstitialAd() override;
    void showNative(float x, float y, float width, float height,
                    const std::string& position) override;
    void hideNative() override;
    void showSplash() override;
    bool canShowHighInterstitialAdPrice(float price) override;
    bool canShowHighRewardAdPrice(float price) override;
    // Never null, even before init(). The pointer is to the member itself, so it is valid only
    // while the adapter lives, and a later init() changes what it shows.
    const Config::AdConfig* getConfig() const override { return &_adConfig; }
    bool canShowImageInterstitialAd() override { return true; }
    void showImageInterstitialAd(AdShowListenerPtr listener, const std::string& position) override;
    void preloadImageInterstitialAd(bool isIgnoreReady = false) override;

  private:
    // Holds default values until init() replaces it as a whole.
    Config::AdConfig _adConfig;
};

}  // namespace VexaGames::ad
