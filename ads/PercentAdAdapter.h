#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ads/IAdAdapter.h"

namespace VexaGames::ad {

/// Draws one network at Init, weighted by percentWeight, and sends everything to it; an
/// operation whose flag the chosen network's configuration lacks does nothing or answers
/// false, and the three full-screen shows also need the network's readiness. Its own
/// adapter: GetAdapter() gives this object.
class PercentAdAdapter : public IAdAdapter,
                         public IAdapterFactory,
                         public std::enable_shared_from_this<PercentAdAdapter> {
  public:
    /// The one-element list of the drawn configuration; none when every weight is 0 (or the
    /// list is empty).
    std::optional<std::vector<Config::AdConfig>> Init(
        const std::vector<Config::AdConfig>& adConfigs) override;
    std::shared_ptr<IAdAdapter> GetAdapter() override { return shared_from_this(); }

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
    const Config::AdConfig* getConfig() const override {
        return currAdConfig ? &*currAdConfig : nullptr;
    }
    bool canShowImageInterstitialAd() override;
    void showImageInterstitialAd(AdShowListenerPtr listener, const std::string& position) override;
    void preloadImageInterstitialAd(bool isIgnoreReady = false) override;

    const std::shared_ptr<IAdAdapter>& adapter() const { return currAdapter; }

  private:
    /// currAdapter when it exists and its configuration passes `flag`.
    IAdAdapter* Serving(bool (*flag)(const Config::AdConfig&)) const;

    std::optional<Config::AdConfig> currAdConfig;
    std::shared_ptr<IAdAdapter> currAdapter;
};

}  // namespace VexaGames::ad
