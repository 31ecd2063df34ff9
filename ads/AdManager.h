#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdConfig.h"
#include "ads/AdListeners.h"
#include "ads/IAdAdapter.h"
#include "config/IGameConfig.h"
#include "runtime/core/Ref.h"
#include "runtime/routine/Routine.h"
#include "ui_framework/VexaGames/SingletonComponent.h"

namespace rt {
class Canvas;
class UiRect;
}  // namespace rt

namespace VexaGames::ad {

/// The one way the app uses advertising. InitAd builds the adapter from the configured
/// networks; from then on it keeps rewarded videos and interstitials loading in the
/// background, shows every format on request, answers readiness questions (reporting them to
/// tracking), and wraps each caller's listener so that the work after an ad closes always
/// runs. Without an adapter (before InitAd, or after a failed percentage draw) requests do
/// nothing, banner requests only record the wish, and queries answer false.
///
/// Main thread. Adapters deliver listener callbacks on the main thread.
class AdManager : public Singleton::SingletonComponent<AdManager> {
  public:
    /// Settings key of the stored copy of the first network's configuration.
    static constexpr const char* SAVE_CONFIG_NAME = "ADManagerConfig";
    /// Settings keys of the show-request counters (nothing reads them back).
    static constexpr const char* kRewardShowCountKey = "RewardShowCount";
    static constexpr const char* kInterstitialShowCountKey = "InterstitialShowCount";
    static constexpr const char* kImageInterstitialShowCountKey = "ImageInterstitialShowCount";

    using PreSplashAction =
        std::function<void(const std::string& splashID, const std::string& appID,
                           const std::string& slotID, const std::string& adsourceId)>;
    using Action = std::function<void()>;

    /// With the factory the build configuration chooses (isPercentADChose: the percentage
    /// draw, else the composite). `gameConfig` must outlive the manager's use of it; the
    /// configuration loader keeps its configurations for the whole run. An empty list leaves
    /// the manager as it was.
    void InitAd(const std::vector<Config::AdConfig>& adConfigs,
                const Config::IGameConfig* gameConfig);
    /// The same with a given factory.
    void InitAd(const std::vector<Config::AdConfig>& adConfigs,
                const Config::IGameConfig* gameConfig, std::shared_ptr<IAdapterFactory> factory);

    void showBannerAd();
    void hideBanner();
    bool NeedShowBanner() const { return needShowBanner; }
    void SetNeedShowBanner(bool value) { needShowBanner = value; }

    /// A null listener is replaced by an empty one.
    void ShowRewardBasedVideoWithKey(AdShowListenerPtr listener, const std::string& position);
    void ShowInterstitialWithKey(AdShowListenerPtr listener, const std::string& position);
    void ShowImageInterstitialWithKey(AdShowListenerPtr listener, const std::string& position);

    bool canShowRewardAd(bool trackingEvent = true);
    /// canShowRewardAd(false): moves the run counter, sends and preloads nothing.
    bool isRewardReady();
    bool canShowHighRewardAdPrice(float price, bool trackingEvent = true);
    bool canShowHighInterstitialAdPrice(float price, bool trackingEvent = true);
    bool canShowInterstitialAd();
    bool canShowImageInterstitialAd();

    /// Only with the configuration's manual loading on.
    void preloadAd(bool ignoreReady = false);
    void preloadADIngoreReady() { preloadAd(true); }
    /// One more background preload routine each.
    void preloadInterstitialAd();
    void preloadRewardAd();

    void showSplash();

    /// Places a native ad over `rect` (screen pixels, top-left origin, the left mirrored about
    /// the screen centre), shrunk by `bound`. Without `canvas`, the nearest canvas above the
    /// rect's object. A position off the screen is logged and the ad still requested.
    void showNative(rt::UiRect* rect, int bound, int style, const std::string& position,
                    rt::Canvas* canvas = nullptr);
    void showLastNative();
    void hideNative();

    /// For a host that can show a splash before InitAd: hands the stored (or built-in) first
    /// configuration's splash to the pre-splash action once.
    void PreProcess();
    void SetPreSplashAction(PreSplashAction action) { preSplashAction = std::move(action); }
    void SetRewardShowAction(Action action) { rewardShowAction += std::move(action); }
    void SetRewardCloseAction(Action action) { rewardCloseAction += std::move(action); }
    void SetInterstitialShowAction(Action action) { interstitialShowAction += std::move(action); }
    void SetInterstitialCloseAction(Action action) { interstitialCloseAction += std::move(action); }

    /// Writes the configuration's JSON text under SAVE_CONFIG_NAME.
    static void SaveConfig(const Config::AdConfig& config);
    /// The stored copy; none when absent, empty or unparsable (logged).
    static std::optional<Config::AdConfig> LoadStoredConfig();

    const std::shared_ptr<IAdAdapter>& adapter() const { return adAdapterInstance; }
    const Config::IGameConfig* GameConfig() const { return gameConfig; }
    const std::optional<Config::AdConfig>& FirstAdConfig() const { return firstAdConfig; }
    bool IsFirstShowSplash() const { return isFirstShowSplash; }

    /// Ads of each kind that left the screen in this run (the first of close and dismissal).
    struct ShownCounts {
        int reward = 0;
        int interstitial = 0;
        int imageInterstitial = 0;
        /// Rewarded videos that reported their reward.
        int rewarded = 0;
    };
    const ShownCounts& shownCounts() const { return shown_; }

    bool isShowBanner = false;
    /// From a show request until its close or dismissal has been handled.
    bool isShowReward = false;
    bool isShowInterstitial = false;
    bool isShowingNative = false;

  private:
    /// A query's run of equal answers.
    struct Run {
        bool last = false;
        int count = 0;
        /// Records `answer`; gives the length of the run it belongs to.
        int Next(bool answer);
    };

    /// The game configuration, or its defaults when none was given.
    const Config::IGameConfig& Settings() const;
    void doPreloadReward(bool isIgnoreReady);
    void doPreloadInterstitial(bool isIgnoreReady);
    rt::Routine PreloadRoutine(bool reward);
    /// Steps shared by the two interstitial requests; `image` tells the counters apart.
    void PrepareInterstitial(AdShowListener& listener, bool image);
    void AfterInterstitial(bool image);
    void AfterReward();
    bool TrackedQuery(const char* event, const char* answerKey, bool answer, Run& run,
                      bool trackingEvent, bool rewardPreload);

    std::shared_ptr<IAdAdapter> adAdapterInstance;
    const Config::IGameConfig* gameConfig = nullptr;
    bool needShowBanner = false;
    Run reward_, highReward_, interstitial_, highInterstitial_;
    bool isFirstShowSplash = false;
    std::optional<Config::AdConfig> firstAdConfig;
    PreSplashAction preSplashAction;
    AdCallback<> rewardShowAction, rewardCloseAction, interstitialShowAction,
        interstitialCloseAction;
    rt::Ref<rt::UiRect> lastNativeRect;
    int _bound = 0;
    int _style = 0;
    std::string _pos;
    rt::Ref<rt::Canvas> lastNativeCanvas;
    ShownCounts shown_;
};

}  // namespace VexaGames::ad
