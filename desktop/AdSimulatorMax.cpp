/*
 * Answers the mediation SDK's calls by handing them to an AdSimulator that it holds only weakly.
 * Load and show calls bind the unit name into callbacks; when the simulator fires one, ToRewarded
 * or ToInterstitial passes it to the listeners alive at that moment. Banners and medium rectangles
 * raise no listener events here: they are recorded by unit name and drawn through the simulator.
 * mutex_ guards the listener lists and both unit tables, and is released before the simulator or a
 * listener is called.
 */
#include "desktop/AdSimulatorMax.h"

#include "desktop/AdSimulator.h"
#include "runtime/log/Log.h"

namespace brimo {

namespace {

constexpr float kMRecWidthDp = 300, kMRecHeightDp = 250;
// The placeholder is addressed by this one name whatever the unit, so all medium rectangle units
// share it.
constexpr const char* kMRecName = "AdMRec";

// Turns the weak entries into strong ones and skips listeners already gone. Call it with mutex_
// held; the returned pointers keep the listeners alive after the lock is released, while an event
// is being delivered.
template <class L>
std::vector<std::shared_ptr<L>> Live(std::vector<std::weak_ptr<L>>& all) {
    std::vector<std::shared_ptr<L>> live;
    for (const auto& w : all)
        if (auto l = w.lock()) live.push_back(std::move(l));
    return live;
}

}  // namespace

SimulatedMaxSdk::SimulatedMaxSdk(std::shared_ptr<AdSimulator> simulator)
    : simulator_(std::move(simulator)) {}

void SimulatedMaxSdk::SetSdkKey(const std::string&) {
    // The key is a secret of the real account; it is not logged.
    rt::Log::Info("simulated mediation SDK: key set");
}

void SimulatedMaxSdk::InitializeSdk() {
    rt::Log::Info("simulated mediation SDK: initialised");
}

void SimulatedMaxSdk::ShowMediationDebugger() {
    rt::Log::Info("simulated mediation SDK: no mediation debugger on the desktop");
}

void SimulatedMaxSdk::CreateBanner(const std::string& unit, BannerPosition) {
    std::lock_guard lock(mutex_);
    // A set, so creating the same unit twice changes nothing. The requested position is ignored.
    banners_.insert(unit);
}

void SimulatedMaxSdk::SetBannerBackgroundColor(const std::string&, Color) {}

void SimulatedMaxSdk::ShowBanner(const std::string& unit) {
    auto sim = simulator_.lock();
    {
        std::lock_guard lock(mutex_);
        // Showing a unit that was not created first does nothing.
        if (!sim || !banners_.contains(unit)) return;
    }
    sim->ShowBanner();
}

// The simulator's banner calls take no unit, so hiding under any name hides the banner, whether or
// not that unit was created.
void SimulatedMaxSdk::HideBanner(const std::string&) {
    if (auto sim = simulator_.lock()) sim->HideBanner();
}

// Creating a unit again replaces its entry, which resets shown to false; the placeholder is
// therefore hidden as well, and nothing is drawn until ShowMRec.
void SimulatedMaxSdk::CreateMRec(const std::string& unit, float x, float y) {
    {
        std::lock_guard lock(mutex_);
        mrecs_[unit] = MRec{x, y, false};
    }
    if (auto sim = simulator_.lock()) sim->HidePlaceholder(kMRecName);
}

// Moving a hidden rectangle only stores the place, because DrawMRec stops when shown is false.
// After CreateMRec at (10, 20) and a move to (30, 40), ShowMRec draws at (30, 40).
void SimulatedMaxSdk::UpdateMRecPosition(const std::string& unit, float x, float y) {
    {
        std::lock_guard lock(mutex_);
        auto it = mrecs_.find(unit);
        if (it == mrecs_.end()) return;
        it->second.x = x;
        it->second.y = y;
    }
    DrawMRec(unit);
}

void SimulatedMaxSdk::ShowMRec(const std::string& unit) {
    {
        std::lock_guard lock(mutex_);
        auto it = mrecs_.find(unit);
        if (it == mrecs_.end()) return;
        it->second.shown = true;
    }
    // Drawn after the block has released mutex_: DrawMRec takes it again, and a std::mutex locked
    // twice by one thread is undefined behaviour.
    DrawMRec(unit);
}

void SimulatedMaxSdk::HideMRec(const std::string& unit) {
    {
        std::lock_guard lock(mutex_);
        auto it = mrecs_.find(unit);
        if (it == mrecs_.end()) return;
        it->second.shown = false;
    }
    if (auto sim = simulator_.lock()) sim->HidePlaceholder(kMRecName);
}

// Copies the entry under the lock and draws from the copy. Callers have already found the unit,
// and entries are never erased, so the lookup by [] adds no new one. Place and size are kept in dp
// and go through Px at each drawing.
void SimulatedMaxSdk::DrawMRec(const std::string& unit) {
    auto sim = simulator_.lock();
    MRec m;
    {
        std::lock_guard lock(mutex_);
        m = mrecs_[unit];
    }
    if (!sim || !m.shown) return;
    sim->ShowPlaceholder(
        kMRecName, "Medium rectangle ad (simulated)",
        {sim->Px(m.x), sim->Px(m.y), sim->Px(kMRecWidthDp), sim->Px(kMRecHeightDp)});
}

// Gives a snapshot of the live listeners, so a listener may add another or call this SDK from its
// callback without deadlock; the addition is heard from the next event on.
std::vector<std::shared_ptr<sdk::MaxRewardedAdListener>> SimulatedMaxSdk::Rewarded() {
    std::lock_guard lock(mutex_);
    return Live(rewarded_);
}

std::vector<std::shared_ptr<sdk::MaxInterstitialAdListener>> SimulatedMaxSdk::Interstitial() {
    std::lock_guard lock(mutex_);
    return Live(interstitial_);
}

void SimulatedMaxSdk::AddRewardedAdListener(std::weak_ptr<sdk::MaxRewardedAdListener> listener) {
    std::lock_guard lock(mutex_);
    rewarded_.push_back(std::move(listener));
}

void SimulatedMaxSdk::AddInterstitialAdListener(
    std::weak_ptr<sdk::MaxInterstitialAdListener> listener) {
    std::lock_guard lock(mutex_);
    interstitial_.push_back(std::move(listener));
}

// Listeners are looked up when an event is delivered, so one added later hears it too.
template <class F>
auto SimulatedMaxSdk::ToRewarded(F f) {
    // The handler holds the SDK weakly, so one stored in the simulator does not keep the SDK
    // alive. weak_from_this needs an SDK owned by a shared_ptr; otherwise the pointer is empty and
    // events are dropped. The event's own arguments follow the listener: f(*l) for a loaded ad,
    // f(*l, code) for a failure.
    return [self = weak_from_this(), f](auto... args) {
        if (auto sdk = self.lock())
            for (auto& l : sdk->Rewarded()) f(*l, args...);
    };
}

// The same for interstitial listeners. The auto return types are deduced from the bodies, so both
// templates must stay above their first use.
template <class F>
auto SimulatedMaxSdk::ToInterstitial(F f) {
    return [self = weak_from_this(), f](auto... args) {
        if (auto sdk = self.lock())
            for (auto& l : sdk->Interstitial()) f(*l, args...);
    };
}

using RewardedListener = sdk::MaxRewardedAdListener;
using InterstitialListener = sdk::MaxInterstitialAdListener;

void SimulatedMaxSdk::LoadRewardedAd(const std::string& unit) {
    auto sim = simulator_.lock();
    if (!sim) return;
    // The two handlers go in by position: loaded first, then load failed with its code. The unit
    // is captured by value because the caller's string may be gone when they fire.
    sim->Load(AdSimulator::Format::Rewarded, unit,
              {ToRewarded([unit](RewardedListener& l) { l.OnRewardedAdLoaded(unit); }),
               ToRewarded([unit](RewardedListener& l, int code) {
                   l.OnRewardedAdLoadFailed(unit, code);
               })});
}

void SimulatedMaxSdk::ShowRewardedAd(const std::string& unit) {
    auto sim = simulator_.lock();
    if (!sim) return;
    AdSimulator::ShowEvents e;
    e.displayed = ToRewarded([unit](RewardedListener& l) { l.OnRewardedAdDisplayed(unit); });
    e.clicked = ToRewarded([unit](RewardedListener& l) { l.OnRewardedAdClicked(unit); });
    // The reward is a fixed one, label "reward" and amount 1, and hangs on the completed event,
    // not on hidden: closing the ad does not by itself grant it.
    e.completed = ToRewarded([unit](RewardedListener& l) {
        l.OnRewardedAdReceivedReward(unit, {"reward", 1});
    });
    e.hidden = ToRewarded([unit](RewardedListener& l) { l.OnRewardedAdHidden(unit); });
    e.displayFailed = ToRewarded(
        [unit](RewardedListener& l, int code) { l.OnRewardedAdDisplayFailed(unit, code); });
    sim->Show(AdSimulator::Format::Rewarded, unit, std::move(e));
}

bool SimulatedMaxSdk::IsRewardedAdReady(const std::string& unit) {
    auto sim = simulator_.lock();
    // Without a simulator the answer is false, so callers need no separate check for a finished
    // run.
    return sim && sim->IsReady(AdSimulator::Format::Rewarded, unit);
}

void SimulatedMaxSdk::LoadInterstitial(const std::string& unit) {
    auto sim = simulator_.lock();
    if (!sim) return;
    sim->Load(AdSimulator::Format::Interstitial, unit,
              {ToInterstitial([unit](InterstitialListener& l) { l.OnInterstitialLoaded(unit); }),
               ToInterstitial([unit](InterstitialListener& l, int code) {
                   l.OnInterstitialLoadFailed(unit, code);
               })});
}

void SimulatedMaxSdk::ShowInterstitial(const std::string& unit) {
    auto sim = simulator_.lock();
    if (!sim) return;
    // No completed handler is set here, since an interstitial has no reward to report; the other
    // four events match those of a rewarded ad.
    AdSimulator::ShowEvents e;
    e.displayed =
        ToInterstitial([unit](InterstitialListener& l) { l.OnInterstitialDisplayed(unit); });
    e.clicked = ToInterstitial([unit](InterstitialListener& l) { l.OnInterstitialClicked(unit); });
    e.hidden = ToInterstitial([unit](InterstitialListener& l) { l.OnInterstitialHidden(unit); });
    e.displayFailed = ToInterstitial(
        [unit](InterstitialListener& l, int code) { l.OnInterstitialDisplayFailed(unit, code); });
    sim->Show(AdSimulator::Format::Interstitial, unit, std::move(e));
}

bool SimulatedMaxSdk::IsInterstitialReady(const std::string& unit) {
    auto sim = simulator_.lock();
    return sim && sim->IsReady(AdSimulator::Format::Interstitial, unit);
}

}  // namespace brimo
