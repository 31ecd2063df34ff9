#pragma once

#include <memory>
#include <vector>

#include "ads/IAdAdapter.h"

namespace VexaGames::ad {

/// Keeps every configured network and routes each request to them in configuration order:
/// a show goes to the first qualifying network that has an ad, a query is true as soon as
/// one network says so, a preload reaches every qualifying network. A network qualifies by
/// its configuration's flags (image interstitials: a non-empty imageInterstitialID). Its own
/// adapter: GetAdapter() gives this object.
class CompositeAdAdapter : public IAdAdapter,
                           public IAdapterFactory,
                           public std::enable_shared_from_this<CompositeAdAdapter> {
  public:
    /// Builds a network adapter per configuration (logging and skipping ids that name none)
    /// and gives the input back unchanged.
    std::optional<std::vector<Config::AdConfig>> Init(
        const std::vector<Config::AdConfig>& adConfigs) override;
    std::shared_ptr<IAdAdapter> GetAdapter() override { return shared_from_this(); }
    /// The first network whose configuration has this adID; null when none.
    std::shared_ptr<IAdAdapter> GetAdAdapter(const std::string& adID) const;

    void init(const std::string&, const std::string&, const Config::AdConfig&) override {}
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
    const Config::AdConfig* getConfig() const override { return nullptr; }
    bool canShowImageInterstitialAd() override;
    void showImageInterstitialAd(AdShowListenerPtr listener, const std::string& position) override;
    void preloadImageInterstitialAd(bool isIgnoreReady = false) override;

    const std::vector<std::shared_ptr<IAdAdapter>>& adapters() const { return _adAdapters; }

  private:
    std::vector<std::shared_ptr<IAdAdapter>> _adAdapters;
};

}  // namespace VexaGames::ad
