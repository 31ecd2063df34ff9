/*
 * Takes SDK ad events on the thread they arrive on, logs them there and queues the remaining work
 * for the main thread. That work clears the busy state, sends tracking and calls the listeners
 * stored in the adapter, as the event requires. Listeners and positions are read when the queued
 * step runs, not when the event came. The busy state ties this to the adapter: a preload sets it,
 * and a failure, a hidden ad or a reward ends it.
 */
#include "ads/MaxCallbacks.h"

#include "ads/AdSeams.h"
#include "ads/MaxAdAdapter.h"
#include "platform/GameUtils.h"
#include "platform/MainThreadDispatcher.h"
#include "runtime/log/Log.h"

namespace VexaGames::ad {

namespace {

void Track(const char* event, const std::string& position) {
    AdSeams::TrackEvent(event, AdSeams::Parameters{{"position", position}});
}

// Runs `step` on the main thread with both objects, unless one of them is gone by then.
template <class Callback>
void Dispatch(const std::weak_ptr<Callback>& self, const std::weak_ptr<MaxAdAdapter>& adapter,
              std::function<void(Callback&, MaxAdAdapter&)> step) {
    // The weak pointers are captured by value, so a waiting step keeps neither object alive.
    Thread::MainThreadDispatcher::Queue().Enqueue([self, adapter, step = std::move(step)] {
        // Both locks are held until the step returns, so neither object can be destroyed while it
        // runs, even if a listener lets go of the last other reference.
        auto callback = self.lock();
        auto owner = adapter.lock();
        if (callback && owner) step(*callback, *owner);
    });
}

}  // namespace

// ---- busy state ----

bool MaxBusyState::isBusy() const {
    // The lock covers this single read. A test followed by setBusy is two separate locked steps,
    // not one.
    std::lock_guard lock(mutex_);
    return _isBusy;
}

void MaxBusyState::setBusy(bool busy) {
    std::lock_guard lock(mutex_);
    if (!busy) {
        _isBusy = false;
        startBusyTime_ = 0;
        return;
    }
    // Must read the old flag before it is set below. Busy set at 1,000 ms and again at 5,000 ms
    // keeps 1,000, so a second load started under isIgnoreBusy does not put off the time-out.
    if (!_isBusy) startBusyTime_ = Utils::GameUtils::CurrentTimeMillis();
    _isBusy = true;
}

bool MaxBusyState::isBusyTimeOut(int timeoutInSeconds) const {
    std::lock_guard lock(mutex_);
    if (!_isBusy || startBusyTime_ == 0) return false;
    // With a start of 1,000 ms and a time-out of 30 s, this is true from 31,000 ms on. The cast
    // comes before the multiplication because 3,000,000 s in milliseconds would not fit a 32-bit
    // int.
    return Utils::GameUtils::CurrentTimeMillis() - startBusyTime_ >=
           static_cast<std::int64_t>(timeoutInSeconds) * 1000;
}

std::int64_t MaxBusyState::startBusyTime() const {
    std::lock_guard lock(mutex_);
    return startBusyTime_;
}

// ---- rewarded ----

std::shared_ptr<MaxRewardCallback> MaxRewardCallback::Create(std::weak_ptr<MaxAdAdapter> adapter,
                                                             sdk::MaxSdk& sdk) {
    // The constructor is private, so std::make_shared cannot reach it. The shared_ptr must exist
    // before any event arrives, since OnMain relies on weak_from_this().
    std::shared_ptr<MaxRewardCallback> callback(new MaxRewardCallback(std::move(adapter)));
    sdk.AddRewardedAdListener(callback);
    return callback;
}

// Every main-thread step of the rewarded events passes through here, which gives them all the same
// lifetime check and the same queue as the interstitial ones.
void MaxRewardCallback::OnMain(std::function<void(MaxRewardCallback&, MaxAdAdapter&)> step) {
    Dispatch<MaxRewardCallback>(weak_from_this(), _adAdapter, std::move(step));
}

// Leaves the busy state set, as the loaded ad still waits to be shown. The load listener is not
// told either.
void MaxRewardCallback::OnRewardedAdLoaded(const std::string& unit) {
    rt::Log::Info("MaxRewardCallback onRewardedVideoAdLoaded " + unit);
}

void MaxRewardCallback::OnRewardedAdLoadFailed(const std::string& unit, int errorCode) {
    rt::Log::Info("MaxRewardCallback onRewardedVideoAdLoadFailed " + unit +
                  " code:" + std::to_string(errorCode));
    OnMain([unit, errorCode](MaxRewardCallback& self, MaxAdAdapter& adapter) {
        // Cleared before the listener is called, so a listener that preloads again at once is not
        // turned away as busy.
        self.setBusy(false);
        // The local shared_ptr keeps this listener alive even if its handler starts a new preload,
        // which replaces the stored one. The adapter's error count also hangs on this call.
        if (auto listener = adapter.rewardLoadListener)
            listener->onError(unit, std::to_string(errorCode));
    });
}

void MaxRewardCallback::OnRewardedAdDisplayFailed(const std::string& unit, int errorCode) {
    rt::Log::Info("MaxRewardCallback onRewardedVideoAdDisplayFailed " + unit +
                  " code:" + std::to_string(errorCode));
    // Goes to the show listener, so a display failure is not added to the adapter's load error
    // counts.
    OnMain([unit, errorCode](MaxRewardCallback& self, MaxAdAdapter& adapter) {
        self.setBusy(false);
        if (auto listener = adapter.rewardShowListener)
            listener->onError(unit, std::to_string(errorCode));
    });
}

void MaxRewardCallback::OnRewardedAdDisplayed(const std::string& unit) {
    rt::Log::Info("MaxRewardCallback onRewardedVideoAdDisplayed " + unit);
    // The busy state stays set while the ad is on screen; hiding it or receiving the reward ends
    // it.
    OnMain([unit](MaxRewardCallback&, MaxAdAdapter& adapter) {
        Track("Max_RewardedVideo_Show", adapter.lastRewardPosition);
        if (auto listener = adapter.rewardShowListener) listener->onAdShow(unit);
    });
}

void MaxRewardCallback::OnRewardedAdClicked(const std::string& unit) {
    rt::Log::Info("MaxRewardCallback onRewardedVideoAdClicked " + unit);
    // A click is only tracked. The show listener hears nothing of it.
    OnMain([](MaxRewardCallback&, MaxAdAdapter& adapter) {
        Track("Max_RewardedVideo_Click", adapter.lastRewardPosition);
    });
}

void MaxRewardCallback::OnRewardedAdHidden(const std::string& unit) {
    rt::Log::Info("MaxRewardCallback onRewardedVideoAdHidden " + unit);
    OnMain([unit](MaxRewardCallback& self, MaxAdAdapter& adapter) {
        Track("Max_RewardedVideo_ismiss", adapter.lastRewardPosition);
        // Cleared before onDissmiss, so the listener can preload the next video from there.
        self.setBusy(false);
        if (auto listener = adapter.rewardShowListener) listener->onDissmiss(unit);
    });
}

void MaxRewardCallback::OnRewardedAdReceivedReward(const std::string& unit,
                                                   const sdk::MaxReward& reward) {
    rt::Log::Info("MaxRewardCallback onRewardedVideoAdReceivedReward " + unit +
                  " reward:" + reward.label + " " + std::to_string(reward.amount));
    // The reward's label and amount go to the log only; the listener gets onClose with a fixed
    // 0.0. A video that brings both a reward and a hidden event calls the same listener twice,
    // with onClose here and onDissmiss there, in the order the events came.
    OnMain([unit](MaxRewardCallback& self, MaxAdAdapter& adapter) {
        self.setBusy(false);
        if (auto listener = adapter.rewardShowListener) listener->onClose(unit, 0.0);
    });
}

// ---- interstitial ----

std::shared_ptr<MaxInterstitialCallback> MaxInterstitialCallback::Create(
    std::weak_ptr<MaxAdAdapter> adapter, sdk::MaxSdk& sdk) {
    // Made with new for the same reason as the rewarded one, and subscribed once a shared_ptr owns
    // it.
    std::shared_ptr<MaxInterstitialCallback> callback(
        new MaxInterstitialCallback(std::move(adapter)));
    sdk.AddInterstitialAdListener(callback);
    return callback;
}

void MaxInterstitialCallback::OnMain(
    std::function<void(MaxInterstitialCallback&, MaxAdAdapter&)> step) {
    Dispatch<MaxInterstitialCallback>(weak_from_this(), _adAdapter, std::move(step));
}

// As with rewarded ads, loading alone does not end the busy state.
void MaxInterstitialCallback::OnInterstitialLoaded(const std::string& unit) {
    rt::Log::Info("MaxInterstitialCallback OnInterstitialLoadedEvent unitID:" + unit);
}

void MaxInterstitialCallback::OnInterstitialLoadFailed(const std::string& unit, int errorCode) {
    rt::Log::Info("MaxInterstitialCallback OnInterstitialLoadFailedEvent unitID:" + unit +
                  " code:" + std::to_string(errorCode));
    // Busy ends first, then the load listener hears the code as text: 204 arrives as "204", which
    // also becomes the end of the adapter's error key.
    OnMain([unit, errorCode](MaxInterstitialCallback& self, MaxAdAdapter& adapter) {
        self.setBusy(false);
        if (auto listener = adapter.interstitialLoadListener)
            listener->onError(unit, std::to_string(errorCode));
    });
}

void MaxInterstitialCallback::OnInterstitialDisplayFailed(const std::string& unit, int errorCode) {
    rt::Log::Info("MaxInterstitialCallback OnInterstitialDisplayFailedEvent unitID:" + unit +
                  " code:" + std::to_string(errorCode));
    // Frees the format for a new load and tells the show listener; the load listener is not
    // involved.
    OnMain([unit, errorCode](MaxInterstitialCallback& self, MaxAdAdapter& adapter) {
        self.setBusy(false);
        if (auto listener = adapter.interstitialShowListener)
            listener->onError(unit, std::to_string(errorCode));
    });
}

void MaxInterstitialCallback::OnInterstitialDisplayed(const std::string& unit) {
    rt::Log::Info("MaxInterstitialCallback OnInterstitialDisplayedEvent unitID:" + unit);
    OnMain([](MaxInterstitialCallback&, MaxAdAdapter& adapter) {
        Track("Max_Interstitial_Show", adapter.lastInterstitialPosition);
        // The configured unit, not the event's.
        if (auto listener = adapter.interstitialShowListener)
            listener->onAdShow(adapter.getConfig()->interstitialID);
    });
}

void MaxInterstitialCallback::OnInterstitialClicked(const std::string& unit) {
    rt::Log::Info("MaxInterstitialCallback OnInterstitialClickedEvent unitID:" + unit);
    // Uses the position stored by the latest showInterstitialAd. No listener is called.
    OnMain([](MaxInterstitialCallback&, MaxAdAdapter& adapter) {
        Track("Max_Interstitial_Click", adapter.lastInterstitialPosition);
    });
}

void MaxInterstitialCallback::OnInterstitialHidden(const std::string& unit) {
    rt::Log::Info("MaxInterstitialCallback OnInterstitialHiddenEvent unitID:" + unit);
    // Unlike the rewarded case, hiding sends no tracking event. It only ends the busy state and
    // then tells the listener.
    OnMain([unit](MaxInterstitialCallback& self, MaxAdAdapter& adapter) {
        self.setBusy(false);
        if (auto listener = adapter.interstitialShowListener) listener->onDissmiss(unit);
    });
}

}  // namespace VexaGames::ad
