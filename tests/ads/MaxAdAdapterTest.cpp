// The mediation adapter over a fake SDK: the busy state and its time-out, ignore-ready and
// ignore-busy, the error report, the events' rows on the main thread, banner and medium
// rectangle.
#include <gtest/gtest.h>

#include <thread>

#include "ads/CompositeAdAdapter.h"
#include "ads/MaxAdAdapter.h"
#include "ads/NativeADSizeCalc.h"
#include "platform/GameUtils.h"
#include "runtime/app/Screen.h"
#include "runtime/java/DesktopJavaBackend.h"
#include "runtime/ui/UIRegistration.h"
#include "tests/ads/AdTestSupport.h"
#include "tests/ads/MaxTestSupport.h"

namespace brimo::test {
namespace {

using VexaGames::ad::AdLoadListener;
using VexaGames::ad::AdShowListener;
using VexaGames::ad::MaxAdAdapter;
using VexaGames::Utils::GameUtils;

// Start of the fake clock in milliseconds. Expected times are written as offsets from it, so 30 s
// after the start reads kStart + 30'000.
constexpr std::int64_t kStart = 1'700'000'000'000;

// Overrides the callbacks with empty bodies, so a test can go on calling through the returned
// pointer without a null check.
struct SilentRewardedListener : sdk::MaxRewardedAdListener {
    void OnRewardedAdLoaded(const std::string&) override {}
    void OnRewardedAdLoadFailed(const std::string&, int) override {}
    void OnRewardedAdDisplayFailed(const std::string&, int) override {}
    void OnRewardedAdDisplayed(const std::string&) override {}
    void OnRewardedAdClicked(const std::string&) override {}
    void OnRewardedAdHidden(const std::string&) override {}
    void OnRewardedAdReceivedReward(const std::string&, const sdk::MaxReward&) override {}
};

// Puts a fake SDK and a hand-moved clock under the adapter. Both are set through static functions
// and outlast a test, so the constructor installs them and the destructor takes them back. Tests
// then drive the adapter from two sides: its own calls, and the listener callbacks the SDK would
// make.
class MaxAdAdapterTest : public AdTest {
  protected:
    MaxAdAdapterTest() {
        rt::Screen::SetSize(1080, 1920);
        // Members are initialised before this body runs, so fake already points to the object that
        // is handed over, although it is declared further down.
        sdk::MaxSdk::SetClient(fake);
        // The lambda reads now at each call, so a test moves time just by changing the field.
        GameUtils::SetTimeSource([this] { return now; });
    }
    ~MaxAdAdapterTest() override {
        // Drops the lambda that captured this; left in place, a later time query would read a
        // destroyed fixture.
        GameUtils::SetTimeSource(nullptr);
        sdk::MaxSdk::SetClient(nullptr);
    }

    // Gives each format its own unit id, so a recorded call such as "LoadRewardedAd r1" shows
    // which format it was for. Banner, native slot and debug are left at their defaults; tests
    // that need them switch them on.
    static AdConfig Max() {
        AdConfig c;
        c.adID = "max";
        c.appKey = "sdk-key";
        c.enableReward = c.enableInterstitial = true;
        c.rewardID = "r1";
        c.interstitialID = "i1";
        c.bannerID = "b1";
        c.nativeID = "n1";
        return c;
    }
    // Runs init at once, so the SDK client and any change to the configuration must be in place
    // before the call.
    std::shared_ptr<MaxAdAdapter> Make(const AdConfig& c) {
        auto adapter = std::make_shared<MaxAdAdapter>();
        adapter->init(c.appID, c.appKey, c);
        return adapter;
    }
    // The product is cut to whole milliseconds. 0.001 gives 1, the smallest step, which the tests
    // use to land exactly on a limit or just past it.
    void Seconds(double s) { now += static_cast<std::int64_t>(s * 1000); }
    // Leaves out the third argument, the ignore-ready flag, so a ready unit is not loaded again.
    void PreloadReward(MaxAdAdapter& a, AdLoadListenerPtr l = std::make_shared<AdLoadListener>()) {
        a.preloadRewardVideoAd(true, std::move(l));
    }
    /// Events are handed to the main thread; a frame or two runs them.
    void Drain() { engine.RunFrames(2); }
    /// The SDK's one live rewarded listener; a listener that hears nothing (and a failed
    /// check) when there is not exactly one, so the test goes on to fail, not crash.
    std::shared_ptr<sdk::MaxRewardedAdListener> RewardedListener() {
        auto live = fake->Rewarded();
        EXPECT_EQ(live.size(), 1u) << "live rewarded listeners";
        if (live.size() == 1) return live[0];
        return std::make_shared<SilentRewardedListener>();
    }

    std::shared_ptr<FakeMaxSdk> fake = std::make_shared<FakeMaxSdk>();
    std::int64_t now = kStart;
};

// Compares the first five SDK calls exactly, because their order matters: the key is set before
// the SDK starts, and the banner exists before its colour is set.
TEST_F(MaxAdAdapterTest, InitSetsUpTheSdkTheBottomBannerAndTheMediumRectangle) {
    AdConfig c = Max();
    c.debug = true;
    c.enableBanner = c.enableNative = true;
    auto adapter = Make(c);
    EXPECT_TRUE(adapter->initialized);
    // An ASSERT, since the range and the index below read six entries and would run past the end
    // of a shorter vector.
    ASSERT_GE(fake->calls.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(fake->calls.begin(), fake->calls.begin() + 5),
              (std::vector<std::string>{"SetSdkKey sdk-key", "InitializeSdk",
                                        "ShowMediationDebugger", "CreateBanner b1 bottom-centre",
                                        "SetBannerBackgroundColor b1 0,0,0,0"}));
    // rfind with start 0 can match only at index 0, so this is a starts-with check. The
    // coordinates after the unit id are left open here.
    EXPECT_EQ(fake->calls[5].rfind("CreateMRec n1 ", 0), 0u);
    EXPECT_EQ(fake->Rewarded().size(), 1u);
    EXPECT_EQ(fake->Interstitial().size(), 1u);

    adapter->showBannerAd(0, 0, false, nullptr);
    adapter->hideBanner();
    EXPECT_EQ(fake->Count("ShowBanner b1"), 1);
    EXPECT_EQ(fake->Count("HideBanner b1"), 1);

    // This is the test's only reference, so letting it go should end the adapter and, with it, its
    // SDK listeners.
    adapter.reset();
    EXPECT_TRUE(fake->Rewarded().empty()) << "a replaced adapter hears no more events";
}

// Later calls on an adapter that never got an SDK have to return quietly: nothing can be shown,
// and preload, show and hide find no client to call.
TEST_F(MaxAdAdapterTest, WithoutAnSdkTheNetworkStaysOff) {
    // Takes away the constructor's client before Make, because init is where its absence has to be
    // noticed.
    sdk::MaxSdk::SetClient(nullptr);
    auto adapter = Make(Max());
    EXPECT_FALSE(adapter->initialized);
    EXPECT_FALSE(adapter->canShowRewardAd());
    PreloadReward(*adapter);
    adapter->showRewardVideo(std::make_shared<AdShowListener>(), "p");
    adapter->hideNative();
    EXPECT_TRUE(log.Contains("no mediation SDK"));
}

// The first preload makes the format busy at kStart. Once the unit is ready, the second must be
// turned away without touching the busy bookkeeping; a start time of kStart + 100'000 would show
// that it had been rewritten.
TEST_F(MaxAdAdapterTest, AReadyAdIsNotLoadedAgainAndItsBusyStateStaysAsItWas) {
    auto adapter = Make(Max());
    PreloadReward(*adapter);
    EXPECT_EQ(fake->Count("LoadRewardedAd r1"), 1);
    EXPECT_TRUE(adapter->rewardCallback()->isBusy());
    EXPECT_EQ(adapter->rewardCallback()->startBusyTime(), kStart);

    fake->readyRewarded.insert("r1");
    Seconds(100);
    PreloadReward(*adapter);
    EXPECT_EQ(fake->Count("LoadRewardedAd r1"), 1) << "ready: no load";
    EXPECT_TRUE(adapter->rewardCallback()->isBusy());
    EXPECT_EQ(adapter->rewardCallback()->startBusyTime(), kStart) << "busy state untouched";

    // Ignoring readiness (the call's flag or the configuration's) loads anyway.
    adapter->rewardCallback()->setBusy(false);
    // Busy was cleared just above, so only readiness could stop this load. The third argument
    // overrides it and the count goes from 1 to 2.
    adapter->preloadRewardVideoAd(true, std::make_shared<AdLoadListener>(), true);
    EXPECT_EQ(fake->Count("LoadRewardedAd r1"), 2);
    EXPECT_TRUE(log.Contains("max reward ad is ready, but isIgnoreReady!"));
}

// Three cases take the same steps: a preload at 0, at 29.999 s and at 30 s. With a time-out of 30
// the last one ends the old busy state, sends the event and loads again; with 0 it stays blocked.
TEST_F(MaxAdAdapterTest, ABusyStateThatNeverEndsIsClearedOnlyWithALoadTimeout) {
    // One row: which format, the time-out in seconds, and the event expected when it runs out.
    struct Case {
        bool reward;
        int loadTimeout;
        const char* timeoutEvent;
    };
    for (const Case& c : {Case{true, 0, "RewardBusyTimeout"}, Case{true, 30, "RewardBusyTimeout"},
                          Case{false, 30, "InterstitialBusyTimeout"}}) {
        SCOPED_TRACE(std::string(c.timeoutEvent) + " " + std::to_string(c.loadTimeout));
        // The clock, the recorded calls and the events outlive a pass of the loop. Without
        // starting them afresh, counts from the case before would be added to this one.
        now = kStart;
        fake->calls.clear();
        events.clear();
        AdConfig config = Max();
        config.loadTimeout = c.loadTimeout;
        auto adapter = Make(config);
        const std::string load = c.reward ? "LoadRewardedAd r1" : "LoadInterstitial i1";
        auto preload = [&] {
            if (c.reward)
                PreloadReward(*adapter);
            else
                adapter->preloadInterstitialAd(1080, 1920, true,
                                               std::make_shared<AdLoadListener>());
        };
        // The two callbacks have different types. The cast on the first arm gives both a common
        // base, so busy refers to the callback itself and sees its later changes.
        VexaGames::ad::MaxBusyState& busy =
            c.reward ? static_cast<VexaGames::ad::MaxBusyState&>(*adapter->rewardCallback())
                     : *adapter->interstitialCallback();

        preload();
        // 29'999 ms after the start, one millisecond short of the 30 s limit.
        Seconds(29.999);
        preload();
        EXPECT_EQ(fake->Count(load), 1) << "busy: skipped";
        // Brings the clock to exactly 30'000 ms. This limit is inclusive: reaching it is enough,
        // unlike the error report's interval, which has to be passed.
        Seconds(0.001);
        preload();
        if (c.loadTimeout == 0) {
            // Now 1030 s busy in all. Zero means no limit, not one that has already run out.
            Seconds(1000);
            preload();
            EXPECT_EQ(fake->Count(load), 1) << "without a time-out busy blocks every load";
            EXPECT_TRUE(Events(c.timeoutEvent).empty());
        } else {
            EXPECT_EQ(fake->Count(load), 2) << "30 s after the load started";
            EXPECT_EQ(Events(c.timeoutEvent).size(), 1u);
            const auto timeout = Event(c.timeoutEvent);
            // Testing timeout first keeps the dereference from running when no event was found.
            EXPECT_TRUE(timeout && !timeout->parameters) << "sent without parameters";
            // The new load marks busy at the present time; had the old start of kStart been kept,
            // the next preload would time out at once.
            EXPECT_EQ(busy.startBusyTime(), kStart + 30'000) << "the new load's start";
        }
    }
}

// Only the display and hide events reach the adapter, with no reward between them. As no time-out
// is set, a second load proves that these events ended the busy state.
TEST_F(MaxAdAdapterTest, AVideoClosedBeforeItsRewardClearsBusySoTheFormatLoadsAgain) {
    AdConfig c = Max();
    c.loadTimeout = 0;  // only the SDK's events end a busy state
    auto adapter = Make(c);
    // Makes the format busy; no loaded event follows, so it is still busy when the video is shown.
    PreloadReward(*adapter);
    fake->readyRewarded.insert("r1");
    adapter->showRewardVideo(std::make_shared<AdShowListener>(), "openRedPacket");
    // The fake does not use an ad up by itself. If r1 stayed ready, the last preload would be
    // skipped for that reason and say nothing about busy.
    fake->readyRewarded.erase("r1");
    auto rewarded = RewardedListener();
    rewarded->OnRewardedAdDisplayed("r1");
    rewarded->OnRewardedAdHidden("r1");  // closed before the reward
    Drain();
    EXPECT_FALSE(adapter->rewardCallback()->isBusy());
    Seconds(1000);
    PreloadReward(*adapter);
    EXPECT_EQ(fake->Count("LoadRewardedAd r1"), 2) << "the next load is not blocked";
}

// Both preloads reach the SDK, but the second does not push the busy start to kStart + 5'000. A
// load time-out would thus still count from the first load.
TEST_F(MaxAdAdapterTest, IgnoringBusyLoadsWhileBusyAndKeepsTheFirstStartTime) {
    AdConfig c = Max();
    c.isIgnoreBusy = true;
    auto adapter = Make(c);
    PreloadReward(*adapter);
    Seconds(5);
    PreloadReward(*adapter);
    EXPECT_EQ(fake->Count("LoadRewardedAd r1"), 2);
    EXPECT_EQ(adapter->rewardCallback()->startBusyTime(), kStart);
}

// Failures gather in a map and leave as one event at a preload. The first preload has nothing to
// send and does not start the 60 s interval, or the report 1 s later would be held back.
TEST_F(MaxAdAdapterTest, LoadErrorsAreCountedPerUnitAndCodeAndReportedOncePerInterval) {
    AdConfig c = Max();
    c.enableErrorReport = true;
    c.reportInterval = 60;
    auto adapter = Make(c);
    PreloadReward(*adapter);
    auto rewarded = RewardedListener();
    // Two failures share a code and one differs, which should give counts of 2 and 1 under
    // separate keys.
    for (int code : {204, 204, -5001}) rewarded->OnRewardedAdLoadFailed("r1", code);
    Drain();
    EXPECT_FALSE(adapter->rewardCallback()->isBusy()) << "a load failure clears busy";
    EXPECT_TRUE(Events("RewardError").empty()) << "sent only at a preload";

    Seconds(1);
    PreloadReward(*adapter);
    ASSERT_EQ(Events("RewardError").size(), 1u);
    // A key is the unit id followed directly by the code: r1 and 204 give "r1204", r1 and -5001
    // give "r1-5001".
    EXPECT_EQ(Event("RewardError")->parameters,
              (VexaGames::ad::AdSeams::Parameters{{"r1204", "2"}, {"r1-5001", "1"}}));
    // Sending empties the map, so the next report counts from 1 again instead of reaching 3 for
    // code 204.
    EXPECT_TRUE(adapter->rewardErrors()->empty());

    rewarded->OnRewardedAdLoadFailed("r1", 204);
    Drain();
    // The first report left at 1 s, so the next three preloads come 59 s, 60 s and 60.001 s after
    // it. The limit is exclusive, and only the last of them sends.
    Seconds(59);
    PreloadReward(*adapter);
    EXPECT_EQ(Events("RewardError").size(), 1u) << "within the interval";
    Seconds(1);
    PreloadReward(*adapter);
    EXPECT_EQ(Events("RewardError").size(), 1u) << "at exactly the interval: not yet";
    Seconds(0.001);
    PreloadReward(*adapter);
    ASSERT_EQ(Events("RewardError").size(), 2u) << "just past the interval";
    EXPECT_EQ(Event("RewardError", 1)->parameters,
              (VexaGames::ad::AdSeams::Parameters{{"r1204", "1"}}));
    EXPECT_TRUE(Events("InterstitialError").empty());
}

// Raises a whole view's events on a second thread, checks that nothing has run yet, then lets
// engine frames deliver them and checks order and thread.
TEST_F(MaxAdAdapterTest, AWatchedRewardedViewReportsShowCloseAndDismissOnTheMainThread) {
    auto adapter = Make(Max());
    fake->readyRewarded.insert("r1");
    PreloadReward(*adapter);  // ready: nothing loads, nothing is busy
    std::vector<std::string> heard;
    // Neither vector has a lock. They are read only after the join, so even a callback that ran on
    // the SDK's thread would show up here without a data race.
    std::vector<std::thread::id> threads;
    auto listener = std::make_shared<AdShowListener>();
    auto note = [&](std::string what) {
        heard.push_back(std::move(what));
        threads.push_back(std::this_thread::get_id());
    };
    listener->onAdShowListener += [&](const std::string& id) { note("show " + id); };
    listener->onCloseListener += [&](const std::string& id, double price) {
        // std::to_string prints six decimals, so a price of 0 reads "0.000000". The reward's
        // amount of 1 does not arrive as the price.
        note("close " + id + " " + std::to_string(price));
    };
    listener->onDissmissListener += [&](const std::string& id) { note("dismiss " + id); };

    adapter->showRewardVideo(listener, "openRedPacket");
    EXPECT_EQ(fake->Count("ShowRewardedAd r1"), 1);
    // Taken before the thread starts: a check that fails there fails the test, not the binary.
    auto rewarded = RewardedListener();
    std::thread sdkThread([rewarded] {
        rewarded->OnRewardedAdDisplayed("r1");
        rewarded->OnRewardedAdClicked("r1");
        rewarded->OnRewardedAdReceivedReward("r1", {"coin", 1});
        rewarded->OnRewardedAdHidden("r1");
    });
    sdkThread.join();
    EXPECT_TRUE(heard.empty()) << "nothing runs on the SDK's thread";
    EXPECT_TRUE(events.empty()) << "tracking waits for the main thread too";
    Drain();
    // The order follows the SDK's events, with close ahead of dismiss. The click has no handler
    // here and appears only in the tracked events below.
    EXPECT_EQ(heard, (std::vector<std::string>{"show r1", "close r1 0.000000", "dismiss r1"}));
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    // Each is tracked once, under the position given to showRewardVideo and not under the unit id.
    for (const char* e :
         {"Max_RewardedVideo_Show", "Max_RewardedVideo_Click", "Max_RewardedVideo_ismiss"}) {
        EXPECT_EQ(Events(e).size(), 1u) << e;
        EXPECT_EQ(Param(e, 0, "position"), "openRedPacket") << e;
    }
    // A view that fails to show clears busy and tells the show listener.
    adapter->rewardCallback()->setBusy(true);
    rewarded->OnRewardedAdDisplayFailed("r1", -23);
    std::string error;
    // Added after the SDK raised the failure, yet still called: the handlers are looked up when
    // Drain runs the queued work, not when the event comes in. The code arrives as text.
    listener->onErrorListener +=
        [&](const std::string& id, const std::string& m) { error = id + ":" + m; };
    Drain();
    EXPECT_EQ(error, "r1:-23");
    EXPECT_FALSE(adapter->rewardCallback()->isBusy());
}

// The SDK's events carry another id than the configuration to tell the two apart: show passes on
// the configured i1, dismissal the id that the SDK sent.
TEST_F(MaxAdAdapterTest, AnInterstitialReportsTheConfiguredUnitOnShowAndDismissesOnce) {
    auto adapter = Make(Max());
    adapter->showInterstitialAd(std::make_shared<AdShowListener>(), "p");
    EXPECT_EQ(fake->Count("ShowInterstitial i1"), 0) << "not ready: dropped";
    fake->readyInterstitial.insert("i1");
    std::vector<std::string> heard;
    auto listener = std::make_shared<AdShowListener>();
    listener->onAdShowListener += [&](const std::string& id) { heard.push_back("show " + id); };
    listener->onDissmissListener +=
        [&](const std::string& id) { heard.push_back("dismiss " + id); };
    // Here to prove that it stays silent; an interstitial has no reward, and the list below holds
    // no "close".
    listener->onCloseListener += [&](const std::string&, double) { heard.push_back("close"); };
    adapter->showInterstitialAd(listener, "CloseRedPacketWaitOpen");
    // Set by hand because no preload ran; without it the check that busy has ended would pass with
    // nothing done.
    adapter->interstitialCallback()->setBusy(true);
    auto interstitials = fake->Interstitial();
    ASSERT_EQ(interstitials.size(), 1u);
    auto interstitial = interstitials[0];
    interstitial->OnInterstitialDisplayed("network-unit");
    interstitial->OnInterstitialHidden("network-unit");
    Drain();
    EXPECT_EQ(heard, (std::vector<std::string>{"show i1", "dismiss network-unit"}));
    EXPECT_FALSE(adapter->interstitialCallback()->isBusy());
    // The dropped first call, with position "p", leaves no event, so index 0 belongs to the second
    // call.
    EXPECT_EQ(Events("Max_Interstitial_Show").size(), 1u);
    EXPECT_EQ(Param("Max_Interstitial_Show", 0, "position"), "CloseRedPacketWaitOpen");
}

// Init creates the slot at a default place taken from the size calculator and turned from pixels
// into dp. Showing moves it, and hiding must put a new one back at that default.
TEST_F(MaxAdAdapterTest, HidingTheNativeSlotLeavesAFreshHiddenOneAtTheDefaultPlace) {
    // A phone of density 2.
    BridgeScope bridge;
    auto plugin = std::make_shared<rt::java::NativeJavaObject>("cn.vexa.plugin.GamePlugin");
    plugin->Define("Dp2Px", [](const rt::java::JavaArgs& a) {
        return rt::java::JavaValue(a[0].As<int>() * 2);
    });
    // Halves and rounds a half up: 900 px gives 450 dp, 901 px gives 451.
    plugin->Define("Px2Dp", [](const rt::java::JavaArgs& a) {
        return rt::java::JavaValue((a[0].As<int>() + 1) / 2);
    });
    bridge.backend->RegisterStatic("cn.vexa.plugin.GamePlugin", "getInstance",
                                   [plugin](const rt::java::JavaArgs&) { return plugin; });
    AdConfig c = Max();
    c.enableNative = true;
    rt::RegisterUIComponents();  // the slot's stored layout is made of them
    auto adapter = Make(c);
    auto* calc = VexaGames::ad::NativeADSizeCalc::Instance();
    ASSERT_NE(calc, nullptr);
    // Does the plugin's conversion by hand. A centred width of 600 on the 1080 px screen starts at
    // (1080 - 600) / 2 = 240 px, so x is (240 + 1) / 2 = 120.
    const int x = (calc->GetNativeLeft(600) + 1) / 2;
    const int y = (calc->GetNativeTop() + 1) / 2;
    EXPECT_EQ(adapter->GetNativeX(), static_cast<float>(x));
    EXPECT_EQ(adapter->GetNativeY(), static_cast<float>(y));
    const std::string atDefault = "CreateMRec n1 " + std::to_string(x) + " " + std::to_string(y);
    ASSERT_FALSE(fake->calls.empty());
    EXPECT_EQ(fake->calls.back(), atDefault);

    fake->calls.clear();
    // 900.7 is cut to 900 before the conversion, giving (900 + 1) / 2 = 450; rounding it to 901
    // would give 451. The passed x of 10 and width of 500 have no effect on the expected x, which
    // stays the default.
    adapter->showNative(10, 900.7f, 500, 400, "ReceiveGoldWindow");
    adapter->hideNative();
    EXPECT_EQ(fake->calls,
              (std::vector<std::string>{"UpdateMRecPosition n1 " + std::to_string(x) + " 450",
                                        "ShowMRec n1", "HideMRec n1", atDefault}));
}

// Goes through the ad manager instead of the adapter's own methods, so it covers the whole path
// from InitAd to the close handler and the shown count.
TEST_F(MaxAdAdapterTest, TheRegistryMakesItForMaxAndTheAdManagerHearsTheRewardAndTheDismissal) {
    AdConfig c = Max();
    // The other tests construct the adapter directly, so the id selects nothing there; here the
    // registry goes by it.
    c.adID = "Max";
    Ads().InitAd({c}, &settings);
    // The manager holds a composite, and the network's adapter is found inside it by id. The casts
    // give null for any other type.
    auto* composite = dynamic_cast<VexaGames::ad::CompositeAdAdapter*>(Ads().adapter().get());
    ASSERT_NE(composite, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MaxAdAdapter>(composite->GetAdAdapter("Max")), nullptr);
    EXPECT_EQ(fake->Count("LoadRewardedAd r1"), 1) << "the background preload";
    fake->readyRewarded.insert("r1");
    bool paid = false;
    auto listener = std::make_shared<AdShowListener>();
    listener->onCloseListener += [&](const std::string&, double) { paid = true; };
    Ads().ShowRewardBasedVideoWithKey(listener, "openRedPacket");
    EXPECT_TRUE(Ads().isShowReward);
    auto rewarded = RewardedListener();
    // An empty reward still counts as one: the close handler is called and sets paid.
    rewarded->OnRewardedAdReceivedReward("r1", {});
    rewarded->OnRewardedAdHidden("r1");
    Drain();
    EXPECT_TRUE(paid);
    EXPECT_FALSE(Ads().isShowReward);
    EXPECT_EQ(Ads().shownCounts().reward, 1);
}

}  // namespace
}  // namespace brimo::test
