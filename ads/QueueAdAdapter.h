#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdPlacement.h"
#include "ads/IAdAdapter.h"

namespace VexaGames::ad {

/// Loads per placement, one placement per preload call, cycling through the list. Nothing
/// gives it placements yet (a configuration with adID queue makes an empty one) and no network
/// adapter loads by placement, so its shows do nothing and its queries answer fixed values.
class QueueAdAdapter : public IAdAdapter {
  public:
    /// Groups the placements into one synthesised configuration per network and builds each
    /// network's adapter (logging ids that name none).
    void init(int interstitialCacheSize, int rewardCacheSize,
              const std::vector<AdPlacementConfig>& placementConfigs);
    /// The stored adapter of a network; null when none.
    std::shared_ptr<IAdAdapter> getAdAdapter(const std::string& adID) const;

    void init(const std::string&, const std::string&, const Config::AdConfig&) override {}
    /// Preloads the next reward placement when its network loads by placement.
    void preloadRewardVideoAd(bool vertical, AdLoadListenerPtr listener,
                              bool isIgnoreReady = false) override;
    /// Preloads the next interstitial placement likewise.
    void preloadInterstitialAd(int width, int height, bool vertical, AdLoadListenerPtr listener,
                               bool isIgnoreReady = false) override;
    void hideBanner() override {}
    void showBannerAd(int, int, bool, AdShowListenerPtr) override {}
    void showInterstitialAd(AdShowListenerPtr, const std::string&) override {}
    void showRewardVideo(AdShowListenerPtr, const std::string&) override {}
    bool canShowRewardAd() override { return true; }
    bool canShowInterstitialAd() override { return true; }
    void showNative(float, float, float, float, const std::string&) override {}
    void hideNative() override {}
    void showSplash() override {}
    bool canShowHighInterstitialAdPrice(float price) override;
    bool canShowHighRewardAdPrice(float price) override;
    const Config::AdConfig* getConfig() const override { return nullptr; }
    bool canShowImageInterstitialAd() override { return false; }
    void showImageInterstitialAd(AdShowListenerPtr, const std::string&) override {}
    void preloadImageInterstitialAd(bool = false) override {}
    void showHighPrice(AdShowListenerPtr listener, const std::string& position);

    void onRewardAdError() {}
    void onRewardAdClose() {}
    void onInterstitialAdError() {}
    void onInterstitialAdClose() {}

    int interstitialCacheSize = 0;
    int rewardCacheSize = 0;

  private:
    std::map<std::string, std::shared_ptr<IAdAdapter>> _adAdapters;
    std::map<std::string, AdPlacementInstance> _rewardInstances;
    std::map<std::string, AdPlacementInstance> _interstitialInstances;
    std::vector<AdPlacementConfig> rewardConfigs;
    std::vector<AdPlacementConfig> interstitialConfigs;
    std::size_t currentRewardLoadIndex = 0;
    std::size_t currentInterstitialLoadIndex = 0;
};

}  // namespace VexaGames::ad
