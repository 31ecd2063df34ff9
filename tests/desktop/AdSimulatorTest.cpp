// The desktop's simulated ad network: its settings, loads in the run's clock on a thread of
// its own, seeded fill, readiness per unit, overlays with countdown and close, placeholders,
// the splash, and the maker's ad bridge in front of it.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "desktop/AdSimulator.h"
#include "desktop/AdSimulatorMax.h"
#include "desktop/AdSimulatorOverlay.h"
#include "desktop/plugins/AdBridgePlugin.h"
#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/core/Scene.h"
#include "runtime/java/DesktopJavaBackend.h"
#include "runtime/java/JavaProxy.h"
#include "runtime/render/SortingLayer.h"
#include "runtime/ui/PointerRouter.h"
#include "runtime/ui/UIRegistration.h"
#include "runtime/ui/UiRect.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/TempDir.h"

namespace brimo::test {
namespace {

/// Everything the SDK reports, with the thread it came on.
class Recorder : public sdk::MaxRewardedAdListener, public sdk::MaxInterstitialAdListener {
  public:
    // Hands out a copy made under the lock, so a test can compare it while the simulator's thread
    // may still be adding entries.
    std::vector<std::string> Heard() const {
        std::lock_guard lock(mutex_);
        return heard_;
    }
    bool AllOffMainThread() const {
        std::lock_guard lock(mutex_);
        for (auto id : threads_)
            if (id == main_) return false;
        return true;
    }

    void OnRewardedAdLoaded(const std::string& u) override { Note("loaded " + u); }
    void OnRewardedAdLoadFailed(const std::string& u, int c) override {
        Note("load failed " + u + " " + std::to_string(c));
    }
    void OnRewardedAdDisplayFailed(const std::string& u, int c) override {
        Note("display failed " + u + " " + std::to_string(c));
    }
    void OnRewardedAdDisplayed(const std::string& u) override { Note("displayed " + u); }
    void OnRewardedAdClicked(const std::string& u) override { Note("clicked " + u); }
    void OnRewardedAdHidden(const std::string& u) override { Note("hidden " + u); }
    void OnRewardedAdReceivedReward(const std::string& u, const sdk::MaxReward&) override {
        Note("reward " + u);
    }
    void OnInterstitialLoaded(const std::string& u) override { Note("i-loaded " + u); }
    void OnInterstitialLoadFailed(const std::string& u, int c) override {
        Note("i-load failed " + u + " " + std::to_string(c));
    }
    void OnInterstitialDisplayFailed(const std::string& u, int) override {
        Note("i-display failed " + u);
    }
    void OnInterstitialDisplayed(const std::string& u) override { Note("i-displayed " + u); }
    void OnInterstitialClicked(const std::string& u) override { Note("i-clicked " + u); }
    void OnInterstitialHidden(const std::string& u) override { Note("i-hidden " + u); }

  private:
    // Both lists grow under one lock, so entry i of threads_ is the thread that brought entry i of
    // heard_.
    void Note(std::string what) {
        std::lock_guard lock(mutex_);
        heard_.push_back(std::move(what));
        threads_.push_back(std::this_thread::get_id());
    }
    mutable std::mutex mutex_;
    std::vector<std::string> heard_;
    std::vector<std::thread::id> threads_;
    // The thread that builds the recorder counts as the main one. The fixture builds it in a
    // member initializer, so that is the thread the test body runs on.
    const std::thread::id main_ = std::this_thread::get_id();
};

class AdSimulatorTest : public ::testing::Test {
  protected:
    AdSimulatorTest() {
        rt::RegisterUIComponents();
        rt::SortingLayer::Add("DesktopOverlay");
        RegisterAdOverlays();
        rt::Screen::SetSize(540, 960);
        engine.AddSystem(std::make_unique<rt::PointerRouter>());
    }

    /// A simulator of density 2 in the frame loop, and the SDK in front of it.
    void Start(AdSimulatorSettings s = Settings(), std::uint64_t seed = 1) {
        auto sim = std::make_shared<AdSimulator>(s, seed, true, 2.0f);
        // A plain pointer without ownership: the simulator's lifetime rests on the shared pointers
        // handed to the frame system and the SDK.
        simulator = sim.get();
        engine.AddSystem(std::make_unique<AdSimulatorSystem>(sim));
        sdk = std::make_shared<SimulatedMaxSdk>(sim);
        sdk->AddRewardedAdListener(recorder);
        sdk->AddInterstitialAdListener(recorder);
    }
    // A fill rate of 1 makes every load succeed. The one-second load and three-second ad are what
    // the waits in the tests straddle: 0.9 and 1.1 around the load, 2.9 and 3.1 around the
    // countdown.
    static AdSimulatorSettings Settings() {
        AdSimulatorSettings s;
        s.fillRate = 1;
        s.loadDelaySeconds = 1;
        s.adSeconds = 3;
        return s;
    }
    // Counts 60 frames to a second. Adding 0.5 before the cast rounds to the nearest frame,
    // because the cast alone would cut a product that falls just under a whole number: 1.1 becomes
    // 66 frames, 0.9 becomes 54.
    void Seconds(double s) { engine.RunFrames(static_cast<int>(s * 60 + 0.5)); }
    std::vector<std::string> Heard() const { return recorder->Heard(); }
    // An object already marked for destruction counts as gone, so a null result means closed or
    // not made yet.
    rt::SceneObject* Root(const char* name) {
        rt::SceneObject* o = engine.scene().FindRoot(name);
        return o && !o->IsDestroyPending() ? o : nullptr;
    }
    bool Click(const char* path) {
        rt::SceneObject* control = rt::PointerRouter::FindControlByPath(path);
        return control && rt::PointerRouter::current()->Click(*control);
    }
    /// A ready rewarded unit.
    void Ready(const std::string& unit) {
        sdk->LoadRewardedAd(unit);
        Seconds(1.1);
        // A failed ASSERT leaves this helper but not the test that called it, which then goes on
        // with no ad ready.
        ASSERT_TRUE(sdk->IsRewardedAdReady(unit));
    }

    LogLines log;
    rt::Engine engine;
    AdSimulator* simulator = nullptr;
    std::shared_ptr<SimulatedMaxSdk> sdk;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

// Each case writes its text, or no file at all, and compares the loaded settings and the number of
// warnings. The third case holds a rate above 1, a number given as text and an unknown key: three
// warnings, with the defaults kept. Text that is not JSON gives one warning for the whole file.
TEST_F(AdSimulatorTest, SettingsComeFromTheFileAndABadValueKeepsItsDefault) {
    TempDir dir;
    struct Case {
        const char* text;
        AdSimulatorSettings want;
        std::size_t warnings;
    };
    const AdSimulatorSettings defaults;
    AdSimulatorSettings given;
    given.loadDelaySeconds = 2.5;
    given.fillRate = 0.25;
    given.adSeconds = 7;
    given.splashSeconds = 1;
    for (const Case& c : {
             Case{nullptr, defaults, 0},
             Case{R"({"load_delay_seconds": 2.5, "fill_rate": 0.25, "ad_seconds": 7,
                     "splash_seconds": 1})",
                  given, 0},
             Case{R"({"fill_rate": 2, "ad_seconds": "7", "colour": 1})", defaults, 3},
             Case{"fill_rate = 1", defaults, 1},
         }) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        const auto file = dir / "ad_simulator.json";
        std::filesystem::remove(file);
        // The temporary stream closes at the end of this statement, so the text is written out
        // before Load opens the file.
        if (c.text) std::ofstream(file) << c.text;
        std::vector<std::string> warnings;
        const AdSimulatorSettings s = AdSimulatorSettings::Load(file, &warnings);
        EXPECT_EQ(s.loadDelaySeconds, c.want.loadDelaySeconds);
        EXPECT_EQ(s.fillRate, c.want.fillRate);
        EXPECT_EQ(s.adSeconds, c.want.adSeconds);
        EXPECT_EQ(s.splashSeconds, c.want.splashSeconds);
        EXPECT_EQ(warnings.size(), c.warnings);
    }
}

TEST_F(AdSimulatorTest, ALoadFinishesAfterItsDelayInTheRunsClockOnTheSimulatorsThread) {
    Start();
    sdk->LoadRewardedAd("u1");
    sdk->LoadRewardedAd("u1");  // one load at a time
    // 54 frames are short of the 60 the delay takes; the 12 frames of the next wait bring the
    // total to 66 and let the load finish.
    Seconds(0.9);
    EXPECT_TRUE(Heard().empty());
    EXPECT_FALSE(sdk->IsRewardedAdReady("u1"));
    Seconds(0.2);
    EXPECT_EQ(Heard(), std::vector<std::string>{"loaded u1"});
    EXPECT_TRUE(recorder->AllOffMainThread());
    EXPECT_TRUE(sdk->IsRewardedAdReady("u1"));
    EXPECT_FALSE(sdk->IsRewardedAdReady("u2")) << "readiness is per unit";
    EXPECT_FALSE(sdk->IsInterstitialReady("u1")) << "and per format";
    sdk->LoadRewardedAd("u1");
    EXPECT_EQ(Heard().back(), "loaded u1") << "a ready unit reports loaded again";
}

TEST_F(AdSimulatorTest, TheFillRateTurnsLoadsIntoFailuresAndTheSeedReplaysThem) {
    // Runs 40 loads through a simulator outside the engine and spells each outcome as a character:
    // F for filled, - for code 204, ? for another code. Loads without delay finish in the single
    // Tick, and the string is read right after it, so the callbacks must have run by the time Tick
    // returns.
    auto pattern = [](double fill, std::uint64_t seed) {
        AdSimulatorSettings s = Settings();
        s.fillRate = fill;
        s.loadDelaySeconds = 0;
        auto sim = std::make_shared<AdSimulator>(s, seed, true, 1.0f);
        std::string out;
        for (int i = 0; i < 40; ++i)
            sim->Load(AdSimulator::Format::Interstitial, "u" + std::to_string(i),
                      {[&] { out += 'F'; }, [&](int code) { out += code == 204 ? '-' : '?'; }});
        sim->Tick(1);
        return out;
    };
    const std::string half = pattern(0.5, 42);
    EXPECT_EQ(half, pattern(0.5, 42));
    EXPECT_NE(half, pattern(0.5, 43));
    EXPECT_NE(half.find('F'), std::string::npos);
    EXPECT_NE(half.find('-'), std::string::npos);
    EXPECT_EQ(pattern(0, 42), std::string(40, '-'));
    EXPECT_EQ(pattern(1, 42), std::string(40, 'F'));
}

TEST_F(AdSimulatorTest, AWatchedRewardedVideoRewardsAtTheCountdownsEndAndHidesOnClose) {
    Start();
    Ready("u1");
    sdk->ShowRewardedAd("u1");
    // The overlay is looked for after a frame has run. Even with this frame counted, the 174 of
    // the next wait make 175, short of the 180 of the countdown; 12 more take it past the end.
    engine.Frame();
    ASSERT_NE(Root("AdOverlay"), nullptr);
    EXPECT_FALSE(sdk->IsRewardedAdReady("u1")) << "showing uses the ad up";
    EXPECT_TRUE(Click("AdOverlay/Card")) << "tapping the ad";
    Seconds(2.9);
    EXPECT_EQ(Heard().back(), "clicked u1");
    Seconds(0.2);
    EXPECT_EQ(Heard().back(), "reward u1");
    ASSERT_NE(Root("AdOverlay"), nullptr) << "the overlay waits for its close button";
    EXPECT_TRUE(Click("AdOverlay/close"));
    engine.Frame();
    EXPECT_EQ(Root("AdOverlay"), nullptr);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"loaded u1", "displayed u1", "clicked u1",
                                                 "reward u1", "hidden u1"}));
    EXPECT_TRUE(recorder->AllOffMainThread());
}

TEST_F(AdSimulatorTest, ClosingBeforeTheCountdownEndsReportsOnlyHidden) {
    Start();
    Ready("u1");
    sdk->ShowRewardedAd("u1");
    Seconds(1);
    EXPECT_TRUE(Click("AdOverlay/close"));
    // Five more seconds run well past the three of the countdown, so a countdown still alive after
    // the close would show up here as a reward.
    Seconds(5);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"loaded u1", "displayed u1", "hidden u1"}));
    EXPECT_EQ(Root("AdOverlay"), nullptr);
}

TEST_F(AdSimulatorTest, AShowWithoutAReadyAdOrOverAnotherOneFailsToDisplay) {
    Start();
    sdk->ShowRewardedAd("none");
    EXPECT_EQ(Heard(), std::vector<std::string>{"display failed none -23"});
    Ready("u1");
    sdk->LoadInterstitial("i1");
    // i1 is loaded as well, so the refusal below comes from the ad already on screen and not from
    // a missing one.
    Seconds(1.1);
    sdk->ShowRewardedAd("u1");
    sdk->ShowInterstitial("i1");
    EXPECT_EQ(Heard().back(), "i-display failed i1");
    EXPECT_TRUE(sdk->IsInterstitialReady("i1")) << "a refused show keeps the ad";
    Click("AdOverlay/close");
    engine.Frame();
    sdk->ShowInterstitial("i1");
    Seconds(3.1);
    Click("AdOverlay/close");
    engine.Frame();
    // Kept in a local because Heard returns a new copy per call; begin and end taken from two
    // calls would belong to different vectors.
    const auto heard = Heard();
    EXPECT_EQ(std::vector<std::string>(heard.end() - 2, heard.end()),
              (std::vector<std::string>{"i-displayed i1", "i-hidden i1"}))
        << "an interstitial's countdown pays nothing";
}

TEST_F(AdSimulatorTest, BannerAndMediumRectangleAreDrawnWhereTheyWereAskedFor) {
    Start();
    // Gives left, top, width and height in pixels, or an empty list when the root is gone. The
    // vertical place is negated because the box stores distances down the screen as negative
    // numbers.
    auto placeOf = [this](const char* name) {
        rt::SceneObject* root = Root(name);
        auto* box = root ? root->Find("Box")->GetComponent<rt::UiRect>() : nullptr;
        return box ? std::vector<float>{box->place().x, -box->place().y, box->size().x,
                                        box->size().y}
                   : std::vector<float>{};
    };
    sdk->ShowBanner("b1");
    EXPECT_TRUE(placeOf("AdBanner").empty()) << "a banner that was never created";
    sdk->CreateBanner("b1", sdk::MaxSdk::BannerPosition::BottomCenter);
    sdk->ShowBanner("b1");
    // The 640 by 100 box is wider than the 540 screen, so centring gives (540 - 640) / 2 = -50 and
    // it overhangs by 50 on each side. Its top is at 960 - 100 = 860, which puts its lower edge on
    // the screen's.
    EXPECT_EQ(placeOf("AdBanner"), (std::vector<float>{(540 - 640) / 2.0f, 960 - 100, 640, 100}));
    sdk->HideBanner("b1");
    engine.Frame();
    EXPECT_TRUE(placeOf("AdBanner").empty());

    sdk->CreateMRec("n1", 10, 20);
    EXPECT_TRUE(placeOf("AdMRec").empty()) << "made hidden";
    sdk->ShowMRec("n1");
    // Positions are given in units that the density of 2 doubles: 10, 20 lands at 20, 40, and the
    // later move to 5, 100 lands at 10, 200. The size stays 600 by 500.
    EXPECT_EQ(placeOf("AdMRec"), (std::vector<float>{20, 40, 600, 500}));
    sdk->UpdateMRecPosition("n1", 5, 100);
    EXPECT_EQ(placeOf("AdMRec"), (std::vector<float>{10, 200, 600, 500}));
    sdk->HideMRec("n1");
    engine.Frame();
    EXPECT_TRUE(placeOf("AdMRec").empty());
}

// Settings leaves the splash time at its default, and the waits of 1.9 and then 0.2 seconds
// bracket its end. The shown callback has run by the time ShowSplash returns, the closed one runs
// once the time is over.
TEST_F(AdSimulatorTest, TheSplashCoversTheScreenForItsSeconds) {
    Start();
    int shown = 0, closed = 0;
    simulator->ShowSplash([&] { ++shown; }, [&] { ++closed; });
    EXPECT_EQ(shown, 1);
    Seconds(1.9);
    EXPECT_NE(Root("AdSplash"), nullptr);
    EXPECT_EQ(closed, 0);
    Seconds(0.2);
    EXPECT_EQ(Root("AdSplash"), nullptr);
    EXPECT_EQ(closed, 1);
}

/// The listener proxy the maker's SDK would be given, recording its calls.
class BridgeListener : public rt::java::JavaProxy {
  public:
    BridgeListener() : JavaProxy("cn.vexa.android.ad.VexaAdListener") {
        for (const char* m :
             {"onRewardAdLoaded", "onRewardAdShow", "onRewardAdVideoComplete", "onRewardAdRewarded",
              "onRewardAdClose", "onRewardAdError", "onBannerAdShow", "onSplashAdShow",
              "onSplashAdClose", "onNativeAdShow", "onNativeAdClose"})
            On(m, Handler([this, m = std::string(m)](const rt::java::JavaArgs& args) {
                   std::lock_guard lock(mutex);
                   // A call with arguments is noted with its first one, as in onRewardAdError 204;
                   // one without is noted by name alone. The name is copied into the handler.
                   calls.push_back(args.empty() ? m : m + " " + args[0].As<std::string>());
                   return rt::java::JavaValue();
               }));
    }
    std::vector<std::string> Calls() {
        std::lock_guard lock(mutex);
        return calls;
    }
    std::mutex mutex;
    std::vector<std::string> calls;
};

TEST_F(AdSimulatorTest, TheMakersBridgeServesItsListenerFromTheSameNetwork) {
    AdSimulatorSettings s = Settings();
    // No load can fill, so the preload must end in an error, while the banner, native ad and
    // splash below still show: they do not depend on the fill rate.
    s.fillRate = 0;
    auto sim = std::make_shared<AdSimulator>(s, 1, true, 2.0f);
    // Without a system in the engine nothing here would advance this simulator's clock, and the
    // load and splash would not finish.
    engine.AddSystem(std::make_unique<AdSimulatorSystem>(sim));
    rt::java::DesktopJavaBackend backend;
    RegisterAdBridgePlugin(backend, sim);
    auto listener = std::make_shared<BridgeListener>();
    using rt::java::JavaValue;
    auto call = [&](const char* method, rt::java::JavaArgs args = {}) {
        return backend.CallStatic("cn.vexa.android.ad.VexaAdBridge", method, args);
    };
    call("init", {JavaValue(), JavaValue(R"({"adConfigs": [{}], "subAdPlatform": "topon"})"),
                  JavaValue(listener)});
    call("preloadRewardVideoAd", {JavaValue("r"), JavaValue()});
    Seconds(1.1);
    EXPECT_EQ(listener->Calls(), std::vector<std::string>{"onRewardAdError 204"}) << "no fill";
    EXPECT_FALSE(call("canShowRewardAd", {JavaValue("r")}).As<bool>());

    call("showBannerAd", {JavaValue("b"), JavaValue()});
    call("showNative", {JavaValue(1.0f), JavaValue(2.0f), JavaValue(300.0f), JavaValue(200.0f)});
    call("hideNative");
    call("showSplash", {JavaValue("s")});
    // 126 frames outlast the default splash time, so its close is in the list; the banner has not
    // been hidden and is still up.
    Seconds(2.1);
    EXPECT_NE(Root("AdBanner"), nullptr);
    EXPECT_EQ(listener->Calls(),
              (std::vector<std::string>{"onRewardAdError 204", "onBannerAdShow", "onNativeAdShow",
                                        "onNativeAdClose", "onSplashAdShow", "onSplashAdClose"}));
}

TEST_F(AdSimulatorTest, TheMakersBridgeReportsARewardedViewInOrder) {
    auto sim = std::make_shared<AdSimulator>(Settings(), 1, true, 2.0f);
    engine.AddSystem(std::make_unique<AdSimulatorSystem>(sim));
    rt::java::DesktopJavaBackend backend;
    RegisterAdBridgePlugin(backend, sim);
    auto listener = std::make_shared<BridgeListener>();
    using rt::java::JavaValue;
    auto call = [&](const char* method, rt::java::JavaArgs args = {}) {
        return backend.CallStatic("cn.vexa.android.ad.VexaAdBridge", method, args);
    };
    call("init", {JavaValue(), JavaValue("{}"), JavaValue(listener)});
    call("preloadRewardVideoAd", {JavaValue("r"), JavaValue()});
    Seconds(1.1);
    EXPECT_TRUE(call("canShowRewardAd", {JavaValue("r")}).As<bool>());
    call("showRewardAd", {JavaValue("r")});
    // 186 frames cover the three-second countdown, which yields the complete and rewarded calls.
    // The close call waits for the click.
    Seconds(3.1);
    EXPECT_TRUE(Click("AdOverlay/close"));
    engine.Frame();
    EXPECT_EQ(
        listener->Calls(),
        (std::vector<std::string>{"onRewardAdLoaded", "onRewardAdShow", "onRewardAdVideoComplete",
                                  "onRewardAdRewarded", "onRewardAdClose"}));
}

}  // namespace
}  // namespace brimo::test
