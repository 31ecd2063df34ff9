#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdConfig.h"
#include "ads/AdListeners.h"

namespace VexaGames::ad {

/// One advertising network, or a combination of networks, as the ad manager sees it.
/// `position` names the place in the game that asked; adapters use it only for tracking.
/// Main thread; adapters hand SDK callbacks to the main thread before calling listeners.
class IAdAdapter {
  public:
    virtual ~IAdAdapter() = default;

    virtual void init(const std::string& appID, const std::string& appKey,
                      const Config::AdConfig& config) = 0;
    virtual void preloadRewardVideoAd(bool vertical, AdLoadListenerPtr listener,
                                      bool isIgnoreReady = false) = 0;
    virtual void preloadInterstitialAd(int width, int height, bool vertical,
                                       AdLoadListenerPtr listener, bool isIgnoreReady = false) = 0;
    virtual void hideBanner() = 0;
    virtual void showBannerAd(int width, int height, bool showAtTop,
                              AdShowListenerPtr listener) = 0;
    virtual void showInterstitialAd(AdShowListenerPtr listener, const std::string& position) = 0;
    virtual void showRewardVideo(AdShowListenerPtr listener, const std::string& position) = 0;
    virtual bool canShowRewardAd() = 0;
    virtual bool canShowInterstitialAd() = 0;
    virtual void showNative(float x, float y, float width, float height,
                            const std::string& position) = 0;
    virtual void hideNative() = 0;
    virtual void showSplash() = 0;
    virtual bool canShowHighInterstitialAdPrice(float price) = 0;
    virtual bool canShowHighRewardAdPrice(float price) = 0;
    /// The configuration a network adapter was initialised with; null for combinations.
    virtual const Config::AdConfig* getConfig() const = 0;
    virtual bool canShowImageInterstitialAd() = 0;
    virtual void showImageInterstitialAd(AdShowListenerPtr listener,
                                         const std::string& position) = 0;
    virtual void preloadImageInterstitialAd(bool isIgnoreReady = false) = 0;
};

/// A network that loads and shows by placement.
class IQueueAdAdapter : public IAdAdapter {
  public:
    using IAdAdapter::preloadInterstitialAd;
    using IAdAdapter::preloadRewardVideoAd;
    using IAdAdapter::showInterstitialAd;
    using IAdAdapter::showRewardVideo;

    virtual bool canShowReward(const std::string& placementID) = 0;
    virtual bool canShowInterstitial(const std::string& placementID) = 0;
    virtual void preloadRewardVideoAd(const std::string& placementID,
                                      AdLoadListenerPtr listener) = 0;
    virtual void preloadInterstitialAd(const std::string& placementID,
                                       AdLoadListenerPtr listener) = 0;
    virtual void showInterstitialAd(const std::string& placementID, AdShowListenerPtr listener,
                                    const std::string& position) = 0;
    virtual void showRewardVideo(const std::string& placementID, AdShowListenerPtr listener,
                                 const std::string& position) = 0;
};

}  // namespace VexaGames::ad

/// Builds the ad manager's one adapter from the configured networks.
class IAdapterFactory {
  public:
    virtual ~IAdapterFactory() = default;
    /// The configurations in effect, or none when no adapter could be built.
    virtual std::optional<std::vector<VexaGames::Config::AdConfig>> Init(
        const std::vector<VexaGames::Config::AdConfig>& adConfigs) = 0;
    virtual std::shared_ptr<VexaGames::ad::IAdAdapter> GetAdapter() = 0;
};
