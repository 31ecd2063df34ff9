/*
 * Runs rewarded, interstitial, banner and medium rectangle ads through one SDK client, which init
 * fetches before anything else can work. A preload passes the shared gate MayLoad, stores its
 * listener, marks the format busy and asks the SDK to load; the format's callback object later
 * clears that state and calls the stored listeners. A show stores its listener and position in the
 * same way for the events that follow. Load errors are counted through the load listener and sent
 * at the start of a later preload.
 */
#include "ads/MaxAdAdapter.h"

#include <cmath>

#include "ads/AdSeams.h"
#include "ads/NativeADSizeCalc.h"
#include "platform/GamePlugin.h"
#include "platform/GameUtils.h"
#include "platform/MainThreadDispatcher.h"
#include "runtime/log/Log.h"

namespace VexaGames::ad {

namespace {

// The dp/px conversions of the game plug-in; without it (no Android side) one dp is one px.
int DpToPx(int dp) {
    try {
        return Utils::GamePlugin::Dp2Px(dp);
    } catch (const std::exception& e) {
        rt::Log::Warning(std::string("Dp2Px: ") + e.what());
        return dp;
    }
}

int PxToDp(int px) {
    try {
        return Utils::GamePlugin::Px2Dp(px);
    } catch (const std::exception& e) {
        rt::Log::Warning(std::string("Px2Dp: ") + e.what());
        return px;
    }
}

}  // namespace

// The adapter must already be owned by a shared_ptr here. Otherwise weak_from_this() is empty, and
// the callback objects would drop every queued event.
void MaxAdAdapter::init(const std::string&, const std::string& appKey,
                        const Config::AdConfig& config) {
    // SDK events come back through the dispatcher, which must be there to drain.
    Thread::MainThreadDispatcher::Instance();
    // Copied before the client check, so getConfig() answers even when the network stays off.
    _adConfig = config;
    sdk_ = sdk::MaxSdk::Client();
    if (!sdk_) {
        rt::Log::Error("MaxAdAdapter: no mediation SDK on this platform; the network stays off");
        return;
    }
    sdk_->SetSdkKey(appKey);
    sdk_->InitializeSdk();
    if (_adConfig.debug) sdk_->ShowMediationDebugger();
    initialized = true;

    // The callback gets a weak reference because the adapter owns it; a strong one back would be a
    // cycle. A format that is off leaves its callback null, which the preloads test.
    if (_adConfig.enableReward)
        _rewardCallback = MaxRewardCallback::Create(weak_from_this(), *sdk_);
    if (_adConfig.enableInterstitial)
        _interstitialCallback = MaxInterstitialCallback::Create(weak_from_this(), *sdk_);
    if (_adConfig.enableBanner) {
        sdk_->CreateBanner(_adConfig.bannerID, sdk::MaxSdk::BannerPosition::BottomCenter);
        sdk_->SetBannerBackgroundColor(_adConfig.bannerID, sdk::MaxSdk::Color{0, 0, 0, 0});
    }
    // Reading the slot may build the layout object, which needs a current scene. Without one, both
    // coordinates are 0.
    if (_adConfig.enableNative) sdk_->CreateMRec(_adConfig.nativeID, GetNativeX(), GetNativeY());
}

// ---- loading ----

bool MaxAdAdapter::MayLoad(const char* format, bool ready, bool isIgnoreReady, MaxBusyState& busy,
                           const char* timeoutEvent) {
    const std::string f = format;
    // Either flag lifts the ready test only. A loaded ad that was not shown still counts as busy,
    // so the busy test below can still stop a reload.
    if (isIgnoreReady || _adConfig.isIgnoreReady) {
        if (ready) rt::Log::Info("max " + f + " ad is ready, but isIgnoreReady!");
    } else if (ready) {
        rt::Log::Info("max " + f + " ad is ready, skip load!");
        return false;
    }
    // Tested before the busy gate, so a stale state is cleared and the load goes ahead in the same
    // call. With loadTimeout 30, a state begun 30 s ago is cleared, while one begun 29 s ago stays
    // and stops the load unless isIgnoreBusy is set.
    if (_adConfig.checkLoadTimeout() && busy.isBusyTimeOut(_adConfig.loadTimeout)) {
        rt::Log::Info("max " + f + " load time out, clear busy state!");
        busy.setBusy(false);
        AdSeams::TrackEvent(timeoutEvent);
    }
    if (busy.isBusy() && !_adConfig.isIgnoreBusy) {
        rt::Log::Info("max " + f + " ad is busy, skip load!");
        return false;
    }
    return true;
}

void MaxAdAdapter::preloadRewardVideoAd(bool, AdLoadListenerPtr listener, bool isIgnoreReady) {
    if (!initialized || !_adConfig.enableReward || !_rewardCallback) return;
    // Comes before the gate, so counted errors go out even when this load is skipped.
    ErrorReport();
    if (!MayLoad("reward", sdk_->IsRewardedAdReady(_adConfig.rewardID), isIgnoreReady,
                 *_rewardCallback, "RewardBusyTimeout"))
        return;
    // A caller may pass null; an empty listener is made so that the error counter has something to
    // attach to.
    if (!listener) listener = std::make_shared<AdLoadListener>();
    rewardLoadListener = listener;
    std::weak_ptr<MaxAdAdapter> self = weak_from_this();
    // The adapter stores the listener, so capturing the adapter strongly would keep both alive for
    // good.
    listener->onErrorListener += [self](const std::string& id, const std::string& message) {
        if (auto adapter = self.lock()) adapter->RewardErrorReport(id, message);
    };
    rt::Log::Info("preload max reward Ad!");
    // Set before the load call, so a failure reported during that call clears the state after it
    // was set, not before.
    _rewardCallback->setBusy(true);
    sdk_->LoadRewardedAd(_adConfig.rewardID);
}

// Same order of steps as the rewarded preload, with its own callback, listener and counts. Size
// and orientation are ignored, since the load needs only the unit id.
void MaxAdAdapter::preloadInterstitialAd(int, int, bool, AdLoadListenerPtr listener,
                                         bool isIgnoreReady) {
    if (!initialized || !_adConfig.enableInterstitial || !_interstitialCallback) return;
    ErrorReport();
    if (!MayLoad("interstitial", sdk_->IsInterstitialReady(_adConfig.interstitialID), isIgnoreReady,
                 *_interstitialCallback, "InterstitialBusyTimeout"))
        return;
    if (!listener) listener = std::make_shared<AdLoadListener>();
    interstitialLoadListener = listener;
    std::weak_ptr<MaxAdAdapter> self = weak_from_this();
    listener->onErrorListener += [self](const std::string& id, const std::string& message) {
        if (auto adapter = self.lock()) adapter->InterstitialErrorReport(id, message);
    };
    rt::Log::Info("preload max interstitial Ad!");
    _interstitialCallback->setBusy(true);
    sdk_->LoadInterstitial(_adConfig.interstitialID);
}

// ---- error report ----

void MaxAdAdapter::RewardErrorReport(const std::string& id, const std::string& message) {
    if (!_adConfig.enableErrorReport) return;
    if (!rewardErrorDic) rewardErrorDic.emplace();
    // A new key starts at 0. Unit "u1" failing twice with "204" gives the key "u1204" with count
    // 2.
    ++(*rewardErrorDic)[id + message];
}

void MaxAdAdapter::InterstitialErrorReport(const std::string& id, const std::string& message) {
    if (!_adConfig.enableErrorReport) return;
    if (!interstitialErrorDic) interstitialErrorDic.emplace();
    ++(*interstitialErrorDic)[id + message];
}

void MaxAdAdapter::ErrorReport() {
    if (!_adConfig.enableErrorReport) return;
    const std::int64_t now = Utils::GameUtils::CurrentTimeMillis();
    // The interval must be exceeded, not just reached: with reportInterval 60, a call after 60,000
    // ms still returns and one after 60,001 ms sends.
    if (lastSendErrorTime &&
        static_cast<double>(now - *lastSendErrorTime) / 1000.0 <= _adConfig.reportInterval)
        return;
    // The time moves only when something is sent, so an empty round does not start a new interval.
    // Both formats share that time, but it is tested once above, so both can go out in one round.
    auto send = [&](std::optional<ErrorCounts>& counts, const char* event) {
        if (!counts || counts->empty()) return;
        lastSendErrorTime = now;
        AdSeams::Parameters parameters;
        for (const auto& [key, count] : *counts) parameters[key] = std::to_string(count);
        AdSeams::TrackEvent(event, parameters);
        // Puts a fresh empty map in place, so the next report counts from zero.
        counts.emplace();
    };
    send(rewardErrorDic, "RewardError");
    send(interstitialErrorDic, "InterstitialError");
}

// ---- showing ----

bool MaxAdAdapter::canShowRewardAd() {
    return sdk_ && sdk_->IsRewardedAdReady(_adConfig.rewardID);
}

bool MaxAdAdapter::canShowInterstitialAd() {
    return sdk_ && sdk_->IsInterstitialReady(_adConfig.interstitialID);
}

void MaxAdAdapter::showRewardVideo(AdShowListenerPtr listener, const std::string& position) {
    // When no ad is ready the call ends without telling the listener.
    if (!canShowRewardAd()) return;
    // Position and listener are stored before the show call because the display, click and hide
    // events read them from here.
    lastRewardPosition = position;
    rewardShowListener = std::move(listener);
    sdk_->ShowRewardedAd(_adConfig.rewardID);
}

void MaxAdAdapter::showInterstitialAd(AdShowListenerPtr listener, const std::string& position) {
    if (!canShowInterstitialAd()) return;
    lastInterstitialPosition = position;
    interstitialShowListener = std::move(listener);
    sdk_->ShowInterstitial(_adConfig.interstitialID);
}

// All arguments are ignored: init already fixed the banner at the bottom centre.
void MaxAdAdapter::showBannerAd(int, int, bool, AdShowListenerPtr) {
    if (initialized && _adConfig.enableBanner) sdk_->ShowBanner(_adConfig.bannerID);
}

void MaxAdAdapter::hideBanner() {
    if (initialized && _adConfig.enableBanner) sdk_->HideBanner(_adConfig.bannerID);
}

// ---- native slot ----

float MaxAdAdapter::GetNativeX() const {
    NativeADSizeCalc* calc = NativeADSizeCalc::Instance();
    if (!calc) return 0;
    // The calculator works in pixels and the SDK position is in dp. At 3 px per dp on a 1080 px
    // screen, 300 dp is 900 px, the left edge is (1080 - 900) / 2 = 90 px, and the result is 30.
    return static_cast<float>(PxToDp(calc->GetNativeLeft(DpToPx(kNativeWidthDp))));
}

float MaxAdAdapter::GetNativeY() const {
    NativeADSizeCalc* calc = NativeADSizeCalc::Instance();
    if (!calc) return 0;
    return static_cast<float>(PxToDp(calc->GetNativeTop()));
}

void MaxAdAdapter::showNative(float, float y, float, float, const std::string&) {
    if (!sdk_) return;
    // The incoming y is in pixels and loses its fraction before conversion: 600 at 3 px per dp
    // becomes 200. The move comes before the show, so the rectangle does not appear at its old
    // place.
    sdk_->UpdateMRecPosition(_adConfig.nativeID, GetNativeX(),
                             static_cast<float>(PxToDp(static_cast<int>(y))));
    sdk_->ShowMRec(_adConfig.nativeID);
}

void MaxAdAdapter::hideNative() {
    if (!sdk_) return;
    sdk_->HideMRec(_adConfig.nativeID);
    sdk_->CreateMRec(_adConfig.nativeID, GetNativeX(), GetNativeY());
}

}  // namespace VexaGames::ad
