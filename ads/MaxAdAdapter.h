#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ads/IAdAdapter.h"
#include "ads/MaxCallbacks.h"
#include "sdk/MaxSdk.h"

namespace VexaGames::ad {

/// The mediation network (adID max): rewarded videos, interstitials, one bottom banner and a
/// medium rectangle (300 dp wide) as the native slot, over the SDK client the host installed
/// (sdk::MaxSdk::Client()). Skips a load while an ad is ready or a load runs ("busy"), with a
/// time-out for a busy state that never ends (loadTimeout); counts load errors and reports
/// them at most once per reportInterval. SDK events reach listeners and tracking on the main
/// thread. Make it with std::make_shared.
class MaxAdAdapter : public IAdAdapter, public std::enable_shared_from_this<MaxAdAdapter> {
  public:
    using ErrorCounts = std::map<std::string, int>;
    /// Width of the medium rectangle.
    static constexpr int kNativeWidthDp = 300;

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
    /// Moves the medium rectangle to (GetNativeX, y in dp) and shows it; x and the size are
    /// the layout's own.
    void showNative(float x, float y, float width, float height,
                    const std::string& position) override;
    /// Hides the medium rectangle and makes a fresh, hidden one at the default slot.
    void hideNative() override;
    void showSplash() override {}
    bool canShowHighInterstitialAdPrice(float) override { return false; }
    bool canShowHighRewardAdPrice(float) override { return false; }
    const Config::AdConfig* getConfig() const override { return &_adConfig; }
    bool canShowImageInterstitialAd() override { return false; }
    void showImageInterstitialAd(AdShowListenerPtr, const std::string&) override {}
    void preloadImageInterstitialAd(bool = false) override {}

    /// The left edge (dp) of a 300 dp wide slot centred on the screen.
    float GetNativeX() const;
    /// The top (dp) of the layout's native slot.
    float GetNativeY() const;

    /// Counted through a load listener's error callback when error reporting is on: the key
    /// is the unit id followed directly by the error text.
    void RewardErrorReport(const std::string& id, const std::string& message);
    void InterstitialErrorReport(const std::string& id, const std::string& message);
    /// At the start of every preload: once reportInterval has passed since the last report,
    /// one "RewardError" / "InterstitialError" event with every key and its count.
    void ErrorReport();

    MaxRewardCallback* rewardCallback() const { return _rewardCallback.get(); }
    MaxInterstitialCallback* interstitialCallback() const { return _interstitialCallback.get(); }
    const std::optional<ErrorCounts>& rewardErrors() const { return rewardErrorDic; }
    const std::optional<ErrorCounts>& interstitialErrors() const { return interstitialErrorDic; }

    bool initialized = false;
    AdShowListenerPtr rewardShowListener, interstitialShowListener;
    AdLoadListenerPtr rewardLoadListener, interstitialLoadListener;
    std::string lastRewardPosition, lastInterstitialPosition;

  private:
    /// The steps both preloads share; false when the load is skipped.
    bool MayLoad(const char* format, bool ready, bool isIgnoreReady, MaxBusyState& busy,
                 const char* timeoutEvent);

    Config::AdConfig _adConfig;
    std::shared_ptr<sdk::MaxSdk> sdk_;
    std::shared_ptr<MaxRewardCallback> _rewardCallback;
    std::shared_ptr<MaxInterstitialCallback> _interstitialCallback;
    std::optional<ErrorCounts> rewardErrorDic, interstitialErrorDic;
    /// Unix ms of the last error report; none: the earliest date, so the first report is due.
    std::optional<std::int64_t> lastSendErrorTime;
};

}  // namespace VexaGames::ad
