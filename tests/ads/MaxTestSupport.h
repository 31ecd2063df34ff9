/*
 * Gives the adapter tests an SDK without ads or a network behind it. Commands go through Record,
 * which appends one line of text to calls, so a test can compare whole sequences or count a single
 * line. Loading and showing do not change readiness; that stays as the test set it. Listeners are
 * held weakly, so the fake does not keep a dropped adapter's callbacks alive. One mutex guards the
 * recording and the listener lists, as events may be sent from a second thread.
 */
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/MaxSdk.h"

namespace brimo::test {

/// A mediation SDK whose readiness the test sets; it records every call ("LoadRewardedAd
/// r1") and lets the test send the SDK's events to every live listener.
class FakeMaxSdk : public sdk::MaxSdk {
  public:
    std::vector<std::string> calls;
    std::set<std::string> readyRewarded, readyInterstitial;

    // Matches the whole line, arguments included: asking for ShowBanner does not count ShowBanner
    // b1.
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    void SetSdkKey(const std::string& key) override { Record("SetSdkKey " + key); }
    void InitializeSdk() override { Record("InitializeSdk"); }
    void ShowMediationDebugger() override { Record("ShowMediationDebugger"); }
    void CreateBanner(const std::string& unit, BannerPosition) override {
        Record("CreateBanner " + unit + " bottom-centre");
    }
    // The channels go through a stream, so a zero prints as a plain 0 and transparent black ends
    // in 0,0,0,0.
    void SetBannerBackgroundColor(const std::string& unit, Color c) override {
        std::ostringstream s;
        s << "SetBannerBackgroundColor " << unit << " " << c.r << "," << c.g << "," << c.b << ","
          << c.a;
        Record(s.str());
    }
    void ShowBanner(const std::string& unit) override { Record("ShowBanner " + unit); }
    void HideBanner(const std::string& unit) override { Record("HideBanner " + unit); }
    void CreateMRec(const std::string& unit, float x, float y) override {
        Record("CreateMRec " + unit + " " + Num(x) + " " + Num(y));
    }
    void UpdateMRecPosition(const std::string& unit, float x, float y) override {
        Record("UpdateMRecPosition " + unit + " " + Num(x) + " " + Num(y));
    }
    void ShowMRec(const std::string& unit) override { Record("ShowMRec " + unit); }
    void HideMRec(const std::string& unit) override { Record("HideMRec " + unit); }
    void LoadInterstitial(const std::string& unit) override { Record("LoadInterstitial " + unit); }
    void ShowInterstitial(const std::string& unit) override { Record("ShowInterstitial " + unit); }
    // Queries are not recorded, so they do not show up in the compared sequences.
    bool IsInterstitialReady(const std::string& unit) override {
        return readyInterstitial.contains(unit);
    }
    void LoadRewardedAd(const std::string& unit) override { Record("LoadRewardedAd " + unit); }
    void ShowRewardedAd(const std::string& unit) override { Record("ShowRewardedAd " + unit); }
    bool IsRewardedAdReady(const std::string& unit) override {
        return readyRewarded.contains(unit);
    }
    void AddRewardedAdListener(std::weak_ptr<sdk::MaxRewardedAdListener> l) override {
        std::lock_guard lock(mutex_);
        rewarded_.push_back(std::move(l));
    }
    void AddInterstitialAdListener(std::weak_ptr<sdk::MaxInterstitialAdListener> l) override {
        std::lock_guard lock(mutex_);
        interstitial_.push_back(std::move(l));
    }

    /// The live listeners, for sending events (any thread).
    std::vector<std::shared_ptr<sdk::MaxRewardedAdListener>> Rewarded() const {
        return Live(rewarded_);
    }
    std::vector<std::shared_ptr<sdk::MaxInterstitialAdListener>> Interstitial() const {
        return Live(interstitial_);
    }

  private:
    // A stream prints 450.0f as 450, just as std::to_string prints an int. std::to_string on the
    // float would give 450.000000 and break the comparisons.
    static std::string Num(float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
    void Record(std::string call) {
        std::lock_guard lock(mutex_);
        calls.push_back(std::move(call));
    }
    // Locks each weak pointer in registration order and skips the dead ones, so at(0) is the
    // oldest live listener. The result owns its listeners while the caller holds it. The mutex is
    // free again by then, so an event may lead to newly recorded calls without a deadlock.
    template <class L>
    std::vector<std::shared_ptr<L>> Live(const std::vector<std::weak_ptr<L>>& all) const {
        std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<L>> live;
        for (const auto& w : all)
            if (auto l = w.lock()) live.push_back(std::move(l));
        return live;
    }

    // Mutable so that the const Live can lock it.
    mutable std::mutex mutex_;
    std::vector<std::weak_ptr<sdk::MaxRewardedAdListener>> rewarded_;
    std::vector<std::weak_ptr<sdk::MaxInterstitialAdListener>> interstitial_;
};

}  // namespace brimo::test
