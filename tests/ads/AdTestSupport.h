#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ads/AdAdapterRegistry.h"
#include "ads/AdManager.h"
#include "ads/AdSeams.h"
#include "ads/BrimoADManager.h"
#include "ads/IAdAdapter.h"
#include "ads/RewardAdCloseHandler.h"
#include "config/DefaultGameConfig.h"
#include "runtime/app/Engine.h"
#include "runtime/storage/Prefs.h"
#include "tests/platform/PlatformTestSupport.h"

namespace brimo::test {

using VexaGames::ad::AdLoadListenerPtr;
using VexaGames::ad::AdShowListenerPtr;
using VexaGames::Config::AdConfig;

/// A network (adID "fake") whose answers the test sets and which records every call it gets.
/// Shows keep the listener so the test decides how the ad ends. `Base` is the adapter
/// interface it implements.
template <class Base>
class FakeNetworkOf : public Base {
  public:
    // Readiness starts out true, so a test turns off only what it wants refused. The flags are
    // read at the moment of the question, and a change takes effect at once.
    bool rewardReady = true, interstitialReady = true, imageReady = true;
    bool highRewardReady = true, highInterstitialReady = true;
    // One entry per recorded call, in order. The canShow questions and getConfig leave no entry.
    std::vector<std::string> calls;
    // Null until the first reward, interstitial or image show, then replaced by each later one. A
    // banner's listener is not kept.
    AdShowListenerPtr lastListener;
    std::string lastPosition;
    std::vector<float> lastNative;
    AdConfig config;

    // Compares whole entries, arguments included: Count("preloadReward") does not count
    // "preloadReward ignoreReady".
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    // With Fake("A") the entry reads "init A A-key". The configuration is copied, so later changes
    // to the test's own copy do not reach the network.
    void init(const std::string& appID, const std::string& appKey, const AdConfig& c) override {
        calls.push_back("init " + appID + " " + appKey);
        config = c;
    }
    // The load listener is dropped, so no preload of this fake ever reports a result.
    void preloadRewardVideoAd(bool, AdLoadListenerPtr, bool ignore) override {
        calls.push_back(ignore ? "preloadReward ignoreReady" : "preloadReward");
    }
    // A size of 1080 by 1920 without the ignore flag is recorded as "preloadInterstitial
    // 1080x1920".
    void preloadInterstitialAd(int w, int h, bool, AdLoadListenerPtr, bool ignore) override {
        calls.push_back("preloadInterstitial " + std::to_string(w) + "x" + std::to_string(h) +
                        (ignore ? " ignoreReady" : ""));
    }
    void hideBanner() override { calls.push_back("hideBanner"); }
    void showBannerAd(int, int, bool, AdShowListenerPtr) override { calls.push_back("showBanner"); }
    void showInterstitialAd(AdShowListenerPtr l, const std::string& position) override {
        calls.push_back("showInterstitial");
        lastListener = std::move(l);
        lastPosition = position;
    }
    void showRewardVideo(AdShowListenerPtr l, const std::string& position) override {
        calls.push_back("showReward");
        lastListener = std::move(l);
        lastPosition = position;
    }
    bool canShowRewardAd() override { return rewardReady; }
    bool canShowInterstitialAd() override { return interstitialReady; }
    void showNative(float x, float y, float w, float h, const std::string&) override {
        calls.push_back("showNative");
        lastNative = {x, y, w, h};
    }
    void hideNative() override { calls.push_back("hideNative"); }
    void showSplash() override { calls.push_back("showSplash"); }
    // The price is ignored; the flag alone decides, separately from plain readiness.
    bool canShowHighInterstitialAdPrice(float) override { return highInterstitialReady; }
    bool canShowHighRewardAdPrice(float) override { return highRewardReady; }
    // Points into this object, so it is not null even before init and is valid only while the
    // network lives.
    const AdConfig* getConfig() const override { return &config; }
    bool canShowImageInterstitialAd() override { return imageReady; }
    void showImageInterstitialAd(AdShowListenerPtr l, const std::string& position) override {
        calls.push_back("showImageInterstitial");
        lastListener = std::move(l);
        lastPosition = position;
    }
    void preloadImageInterstitialAd(bool) override { calls.push_back("preloadImageInterstitial"); }
};

using FakeNetwork = FakeNetworkOf<VexaGames::ad::IAdAdapter>;

/// Every tracking call of the ad layer, in order.
struct TrackedEvent {
    std::string name;
    // Empty for an event tracked without parameters, which includes the maker events.
    std::optional<VexaGames::ad::AdSeams::Parameters> parameters;
};

/// A run of the ad layer: an engine, an empty settings store, the fake network registered,
/// the seams recording, and a configuration of defaults the test may change before InitAd.
class AdTest : public ::testing::Test {
  protected:
    AdTest() {
        rt::Prefs::Instance().DeleteAll();
        VexaGames::ad::AdSeams::Reset();
        VexaGames::ad::RewardAdCloseHandler::Reset();
        // This counter sits in a singleton and would carry over from the previous test.
        BrimoADManager::Instance().noAdTipsCount = 0;
        using VexaGames::ad::AdSeams;
        // The hooks capture this fixture, so they must be gone before it is; the destructor resets
        // them.
        AdSeams::trackEvent = [this](const std::string& name,
                                     const std::optional<AdSeams::Parameters>& p) {
            events.push_back({name, p});
        };
        // The prefix keeps maker events apart from ordinary ones while both share one ordered
        // list.
        AdSeams::trackMakerEvent = [this](const std::string& name) {
            events.push_back({"maker:" + name, std::nullopt});
        };
        AdSeams::trackingIOManualInit = [this] { events.push_back({"trackingIOManualInit", {}}); };
        AdSeams::trackingRegister = [this] { events.push_back({"trackingRegister", {}}); };
        AdSeams::showGameTips = [this](const std::string& text) { tips.push_back(text); };
        // The list shares ownership, so a test can still inspect a network after its adapter has
        // let go of it. Index 0 is the first one made.
        VexaGames::ad::AdAdapterRegistry::Register("FakeAdAdapter", [this] {
            auto n = std::make_shared<FakeNetwork>();
            networks.push_back(n);
            return n;
        });
    }
    ~AdTest() override {
        // This body runs before the members are destroyed, so the factory and hooks are detached
        // while the vectors they write to still exist.
        VexaGames::ad::AdAdapterRegistry::Unregister("FakeAdAdapter");
        VexaGames::ad::AdSeams::Reset();
        VexaGames::ad::RewardAdCloseHandler::Reset();
        rt::Prefs::Instance().DeleteAll();
    }

    static AdConfig Fake(const std::string& appID, bool everything = true) {
        AdConfig c;
        c.adID = "fake";
        c.appID = appID;
        c.appKey = appID + "-key";
        c.enableReward = c.enableInterstitial = c.enableBanner = c.enableNative = everything;
        c.rewardID = appID + "-reward";
        c.interstitialID = appID + "-interstitial";
        // None of the flags set above is for image ads, so `everything` governs that kind through
        // its ID. The reward and interstitial IDs are filled in either way.
        c.imageInterstitialID = everything ? appID + "-image" : "";
        return c;
    }

    // Dereferenced without a check: the engine member must be alive, as its scene holds the
    // manager.
    VexaGames::ad::AdManager& Ads() { return *VexaGames::ad::AdManager::Instance(); }
    /// InitAd with one fake network (everything enabled, no splash).
    FakeNetwork& InitWithOneNetwork() {
        // The settings are passed by address, so they have to outlive the manager; being declared
        // before the engine, they do.
        Ads().InitAd({Fake("A")}, &settings);
        return *networks.at(0);
    }

    std::vector<TrackedEvent> Events(const std::string& name) const {
        std::vector<TrackedEvent> found;
        for (const auto& e : events)
            if (e.name == name) found.push_back(e);
        return found;
    }
    /// The `index`-th event of that name; null when there is none (a failing check, not a
    /// crash).
    std::optional<TrackedEvent> Event(const std::string& name, std::size_t index = 0) const {
        const std::vector<TrackedEvent> found = Events(name);
        if (index < found.size()) return found[index];
        return std::nullopt;
    }
    /// The parameter `key` of that event; "<no event>" or "<no key>" when it is missing.
    std::string Param(const std::string& name, std::size_t index, const std::string& key) const {
        const std::optional<TrackedEvent> e = Event(name, index);
        if (!e) return "<no event>";
        if (!e->parameters || !e->parameters->contains(key)) return "<no key>";
        return e->parameters->at(key);
    }
    /// The "numCount" of every event of that name.
    std::vector<std::string> Counts(const std::string& name) const {
        std::vector<std::string> counts;
        for (std::size_t i = 0; i < Events(name).size(); ++i)
            counts.push_back(Param(name, i, "numCount"));
        return counts;
    }

    LogLines log;
    VexaGames::Config::DefaultGameConfig settings;
    std::vector<std::shared_ptr<FakeNetwork>> networks;
    std::vector<TrackedEvent> events;
    std::vector<std::string> tips;
    // Last, so that the scene (and the ad manager in it) goes first.
    rt::Engine engine;
};

}  // namespace brimo::test
