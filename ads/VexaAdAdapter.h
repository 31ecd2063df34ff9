#pragma once

#include <memory>
#include <string>

#include "ads/IAdAdapter.h"

namespace VexaGames::ad {

/// The maker's own ad SDK (adID vexa), on the Java side behind the bridge agent of VexaAd.
/// Each init calls the Java "init" again and adds another set of handlers to the VexaAd
/// slots; a handler whose adapter is gone does nothing. Callers hear onAdShow, onAdClicked
/// and onClose with the codeID ""; a rewarded video reports onClose for its reward and nothing
/// when it is closed without one. No load listener calls and no busy logic. Make it with
/// std::make_shared.
class VexaAdAdapter : public IAdAdapter, public std::enable_shared_from_this<VexaAdAdapter> {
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
    bool canShowHighInterstitialAdPrice(float) override { return false; }
    bool canShowHighRewardAdPrice(float) override { return false; }
    const Config::AdConfig* getConfig() const override { return &_adConfig; }
    bool canShowImageInterstitialAd() override { return false; }
    void showImageInterstitialAd(AdShowListenerPtr, const std::string&) override {}
    void preloadImageInterstitialAd(bool = false) override {}

    bool canShowAd(const std::string&) const { return false; }

    AdShowListenerPtr rewardAdShowListener, interstitialAdShowListener;
    std::string rewardAdLastPosition, interstitialAdLastPosition, nativeLastPosition;

  private:
    void Subscribe();

    Config::AdConfig _adConfig;
};

}  // namespace VexaGames::ad
