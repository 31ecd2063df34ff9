#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "sdk/MaxSdk.h"

namespace VexaGames::ad {

class MaxAdAdapter;

/// Whether a load of one format is running or its ad is waiting to be shown, and since when.
/// Read and written by the preloads and the event side under one lock.
class MaxBusyState {
  public:
    bool isBusy() const;
    /// True keeps the start time of a busy state already running; false clears it.
    void setBusy(bool busy);
    /// Busy for at least `timeoutInSeconds` (false when not busy or without a start time).
    bool isBusyTimeOut(int timeoutInSeconds) const;
    /// Unix ms when the busy state began; 0 when not busy.
    std::int64_t startBusyTime() const;

  private:
    mutable std::mutex mutex_;
    bool _isBusy = false;
    std::int64_t startBusyTime_ = 0;
};

/// Hears the mediation SDK's rewarded events for one adapter and turns them into the
/// adapter's listener calls and tracking. Everything but logging runs on the main thread,
/// whatever thread the SDK calls from, in the order the events came.
class MaxRewardCallback : public sdk::MaxRewardedAdListener,
                          public MaxBusyState,
                          public std::enable_shared_from_this<MaxRewardCallback> {
  public:
    /// Made and subscribed to the SDK's rewarded events.
    static std::shared_ptr<MaxRewardCallback> Create(std::weak_ptr<MaxAdAdapter> adapter,
                                                     sdk::MaxSdk& sdk);

    void OnRewardedAdLoaded(const std::string& unit) override;
    void OnRewardedAdLoadFailed(const std::string& unit, int errorCode) override;
    void OnRewardedAdDisplayFailed(const std::string& unit, int errorCode) override;
    void OnRewardedAdDisplayed(const std::string& unit) override;
    void OnRewardedAdClicked(const std::string& unit) override;
    void OnRewardedAdHidden(const std::string& unit) override;
    void OnRewardedAdReceivedReward(const std::string& unit, const sdk::MaxReward& reward) override;

  private:
    explicit MaxRewardCallback(std::weak_ptr<MaxAdAdapter> adapter)
        : _adAdapter(std::move(adapter)) {}
    /// Runs `step` on the main thread while this callback and its adapter live.
    void OnMain(std::function<void(MaxRewardCallback&, MaxAdAdapter&)> step);

    std::weak_ptr<MaxAdAdapter> _adAdapter;
};

/// The same for interstitial events.
class MaxInterstitialCallback : public sdk::MaxInterstitialAdListener,
                                public MaxBusyState,
                                public std::enable_shared_from_this<MaxInterstitialCallback> {
  public:
    static std::shared_ptr<MaxInterstitialCallback> Create(std::weak_ptr<MaxAdAdapter> adapter,
                                                           sdk::MaxSdk& sdk);

    void OnInterstitialLoaded(const std::string& unit) override;
    void OnInterstitialLoadFailed(const std::string& unit, int errorCode) override;
    void OnInterstitialDisplayFailed(const std::string& unit, int errorCode) override;
    void OnInterstitialDisplayed(const std::string& unit) override;
    void OnInterstitialClicked(const std::string& unit) override;
    void OnInterstitialHidden(const std::string& unit) override;

  private:
    explicit MaxInterstitialCallback(std::weak_ptr<MaxAdAdapter> adapter)
        : _adAdapter(std::move(adapter)) {}
    void OnMain(std::function<void(MaxInterstitialCallback&, MaxAdAdapter&)> step);

    std::weak_ptr<MaxAdAdapter> _adAdapter;
};

}  // namespace VexaGames::ad
