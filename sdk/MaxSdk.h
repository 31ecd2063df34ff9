#pragma once

#include <memory>
#include <string>
#include <utility>

namespace sdk {

/// What a rewarded unit pays, as the mediation network reports it.
struct MaxReward {
    std::string label;
    int amount = 0;
};

/// Events of rewarded units. The SDK may call them on any thread.
class MaxRewardedAdListener {
  public:
    virtual ~MaxRewardedAdListener() = default;
    virtual void OnRewardedAdLoaded(const std::string& unit) = 0;
    virtual void OnRewardedAdLoadFailed(const std::string& unit, int errorCode) = 0;
    virtual void OnRewardedAdDisplayFailed(const std::string& unit, int errorCode) = 0;
    virtual void OnRewardedAdDisplayed(const std::string& unit) = 0;
    virtual void OnRewardedAdClicked(const std::string& unit) = 0;
    virtual void OnRewardedAdHidden(const std::string& unit) = 0;
    virtual void OnRewardedAdReceivedReward(const std::string& unit, const MaxReward& reward) = 0;
};

/// Events of interstitial units. The SDK may call them on any thread.
class MaxInterstitialAdListener {
  public:
    virtual ~MaxInterstitialAdListener() = default;
    virtual void OnInterstitialLoaded(const std::string& unit) = 0;
    virtual void OnInterstitialLoadFailed(const std::string& unit, int errorCode) = 0;
    virtual void OnInterstitialDisplayFailed(const std::string& unit, int errorCode) = 0;
    virtual void OnInterstitialDisplayed(const std::string& unit) = 0;
    virtual void OnInterstitialClicked(const std::string& unit) = 0;
    virtual void OnInterstitialHidden(const std::string& unit) = 0;
};

/// The mediation SDK's plug-in: the operations the app uses. Positions of the medium
/// rectangle are density-independent pixels from the top left of the screen.
class MaxSdk {
  public:
    enum class BannerPosition { BottomCenter };
    /// Channels 0..1.
    struct Color {
        float r = 0, g = 0, b = 0, a = 0;
    };

    virtual ~MaxSdk() = default;

    virtual void SetSdkKey(const std::string& sdkKey) = 0;
    virtual void InitializeSdk() = 0;
    virtual void ShowMediationDebugger() = 0;

    virtual void CreateBanner(const std::string& unit, BannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& unit, Color color) = 0;
    virtual void ShowBanner(const std::string& unit) = 0;
    virtual void HideBanner(const std::string& unit) = 0;

    /// A medium rectangle (300 × 250 dp); creating a unit again replaces it, hidden.
    virtual void CreateMRec(const std::string& unit, float x, float y) = 0;
    virtual void UpdateMRecPosition(const std::string& unit, float x, float y) = 0;
    virtual void ShowMRec(const std::string& unit) = 0;
    virtual void HideMRec(const std::string& unit) = 0;

    virtual void LoadInterstitial(const std::string& unit) = 0;
    virtual void ShowInterstitial(const std::string& unit) = 0;
    virtual bool IsInterstitialReady(const std::string& unit) = 0;

    virtual void LoadRewardedAd(const std::string& unit) = 0;
    virtual void ShowRewardedAd(const std::string& unit) = 0;
    virtual bool IsRewardedAdReady(const std::string& unit) = 0;

    /// Listeners are kept weakly: one that is gone hears nothing more.
    virtual void AddRewardedAdListener(std::weak_ptr<MaxRewardedAdListener> listener) = 0;
    virtual void AddInterstitialAdListener(std::weak_ptr<MaxInterstitialAdListener> listener) = 0;

    /// The plug-in the host installed at start; null where there is none.
    static std::shared_ptr<MaxSdk> Client() { return client_; }
    /// Main thread, at start (or in a test).
    static void SetClient(std::shared_ptr<MaxSdk> client) { client_ = std::move(client); }

  private:
    static inline std::shared_ptr<MaxSdk> client_;
};

}  // namespace sdk
