#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sdk/MaxSdk.h"

namespace brimo {

class AdSimulator;

/// The mediation SDK on the desktop: rewarded and interstitial units of the simulated
/// network, a bottom banner (320 × 50 dp) and medium rectangles (300 × 250 dp) drawn as
/// placeholders. Events reach the listeners on the simulator's thread. Once the simulator
/// has ended (the run is over) every call does nothing and every unit is not ready.
class SimulatedMaxSdk : public sdk::MaxSdk, public std::enable_shared_from_this<SimulatedMaxSdk> {
  public:
    explicit SimulatedMaxSdk(std::shared_ptr<AdSimulator> simulator);

    void SetSdkKey(const std::string& sdkKey) override;
    void InitializeSdk() override;
    void ShowMediationDebugger() override;
    void CreateBanner(const std::string& unit, BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string& unit, Color color) override;
    void ShowBanner(const std::string& unit) override;
    void HideBanner(const std::string& unit) override;
    void CreateMRec(const std::string& unit, float x, float y) override;
    void UpdateMRecPosition(const std::string& unit, float x, float y) override;
    void ShowMRec(const std::string& unit) override;
    void HideMRec(const std::string& unit) override;
    void LoadInterstitial(const std::string& unit) override;
    void ShowInterstitial(const std::string& unit) override;
    bool IsInterstitialReady(const std::string& unit) override;
    void LoadRewardedAd(const std::string& unit) override;
    void ShowRewardedAd(const std::string& unit) override;
    bool IsRewardedAdReady(const std::string& unit) override;
    void AddRewardedAdListener(std::weak_ptr<sdk::MaxRewardedAdListener> listener) override;
    void AddInterstitialAdListener(std::weak_ptr<sdk::MaxInterstitialAdListener> listener) override;

  private:
    struct MRec {
        float x = 0, y = 0;
        bool shown = false;
    };
    std::vector<std::shared_ptr<sdk::MaxRewardedAdListener>> Rewarded();
    std::vector<std::shared_ptr<sdk::MaxInterstitialAdListener>> Interstitial();
    void DrawMRec(const std::string& unit);
    /// An event for every live rewarded (interstitial) listener, while this SDK lives.
    template <class F>
    auto ToRewarded(F f);
    template <class F>
    auto ToInterstitial(F f);

    std::weak_ptr<AdSimulator> simulator_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<sdk::MaxRewardedAdListener>> rewarded_;
    std::vector<std::weak_ptr<sdk::MaxInterstitialAdListener>> interstitial_;
    std::set<std::string> banners_;  // created units
    std::map<std::string, MRec> mrecs_;
};

}  // namespace brimo
