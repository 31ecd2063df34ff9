/*
 * Pins down how the tracking manager starts its vendor clients, passes events first to the
 * registered trackers and then to TalkingData, and turns messages from native code into events.
 * The recording trackers write into the same call log as the vendor fakes, so one list shows the
 * order across all of them. The start event goes out only when a frame runs, which is why the
 * helper runs frames before it registers its trackers and clears the log.
 */
#include "tracking/DataTrackingManager.h"

#include <gtest/gtest.h>

#include "platform/GameUtils.h"
#include "runtime/app/Screen.h"
#include "runtime/java/JavaMessages.h"
#include "runtime/storage/Prefs.h"
#include "tests/tracking/TrackingTestSupport.h"

namespace {

using brimo::test::Describe;
using brimo::test::OtherRecordingTracker;
using brimo::test::RecordingTracker;
using testing::ElementsAre;
using VexaGames::Tracking::DataTrackingManager;
using VexaGames::Tracking::EventParameters;

// The manager starts its vendors when it is created, so a test that needs a vendor from the start
// sets the key through App() before its first call of Instance() or StaticStart().
class DataTrackingManagerTest : public brimo::test::TrackingTest {
  protected:
    // The manager with two recording trackers, started on a build without vendor keys.
    DataTrackingManager& Manager() {
        DataTrackingManager* m = DataTrackingManager::Instance();
        Frames();  // its "EnterGame" goes out before the trackers are there
        first = engine->scene().CreateObject("First")->AddComponent<RecordingTracker>();
        first->log = &calls;
        first->tag = "first";
        // A different class from the first one, because the manager refuses a second tracker of
        // the same class.
        second = engine->scene().CreateObject("Second")->AddComponent<OtherRecordingTracker>();
        second->log = &calls;
        second->tag = "second";
        m->RegisterTracker(first);
        m->RegisterTracker(second);
        // Drops the calls made by the start, so a test sees only what it causes itself.
        calls.lines.clear();
        return *m;
    }

    // Both belong to their scene objects; the pointers are null until Manager() has run and must
    // not be used after the engine is reset.
    RecordingTracker* first = nullptr;
    OtherRecordingTracker* second = nullptr;
};

TEST_F(DataTrackingManagerTest, StartSequenceSessionBaseEventAndOptionalVendors) {
    App().localizedConfigs.at(1).talkingDataKey = "td-en";  // the "en" entry
    App().RangersAppLogId = "ra-1";
    // With an empty key no AppsFlyer call may appear in the list below.
    App().appFlyersKey = "";
    // Set before the start, because "EnterGame" reports this size as text parameters.
    rt::Screen::SetSize(720, 1280);
    DataTrackingManager::StaticStart();
    Frames();  // "EnterGame" before the first frame's work
    EXPECT_THAT(calls.lines,
                ElementsAre("TD.SetLogEnabled(1)", "TD.SessionStarted(td-en,desktop)",
                            "TD.SetExceptionReportEnabled(1)", "RA.init(ra-1,default)",
                            "RA.setLogEnabled(1)", "RA.setPlayTrackingEnabled(1)",
                            "TD.OnEvent(EnterGame||ScreenWidth=720,ScreenHeight=1280)"));
    EXPECT_TRUE(DataTrackingManager::Instance()->_appFlyersKey.empty());

    calls.lines.clear();
    // Destroying the engine takes the manager down with it, which ends the TalkingData session.
    // The fakes are still installed, so the call is recorded.
    engine.reset();
    EXPECT_THAT(calls.lines, ElementsAre("TD.SessionStopped"));
}

TEST_F(DataTrackingManagerTest, AppsFlyerStartsOnlyWithAKeyAndThenGetsEveryEvent) {
    App().appFlyersKey = "af-key";
    App().applicationID = "cn.vexa.example";
    DataTrackingManager* m = DataTrackingManager::Instance();
    EXPECT_THAT(calls.Starting("AF."),
                ElementsAre("AF.setAppsFlyerKey(af-key)", "AF.setAppID(cn.vexa.example)",
                            "AF.init(AppsFlyerTrackerCallbacks)"));
    calls.lines.clear();
    m->trackEvent("clickGoldPlane", EventParameters{{"playerId", "7"}});
    m->trackEvent("Vexa_BannerShow");
    // An event without parameters hands the client a null map rather than an empty one; the fake
    // writes this as "(no map)".
    EXPECT_THAT(calls.Starting("AF."), ElementsAre("AF.trackRichEvent(clickGoldPlane|playerId=7)",
                                                   "AF.trackRichEvent(Vexa_BannerShow|(no map))"));
}

TEST_F(DataTrackingManagerTest, EventsReachEveryTrackerInOrderThenTalkingData) {
    DataTrackingManager& m = Manager();
    rt::Prefs::Instance().SetString(VexaGames::Utils::GameUtils::kUserLabelKey, "UserB");
    m.trackEvent("CanShowReward", EventParameters{{"canShow", "True"}, {"numCount", std::nullopt}});
    m.trackEvent("RewardBusyTimeout");

    // Given parameters, TalkingData gets the long form with the user label, and an absent value
    // becomes empty text. Without parameters it gets the name alone, with no label.
    EXPECT_THAT(
        calls.lines,
        ElementsAre("first.trackEvent(CanShowReward)", "second.trackEvent(CanShowReward)",
                    "TD.OnEvent(CanShowReward|UserB|canShow=True,numCount=)",
                    "first.trackEvent(RewardBusyTimeout)", "second.trackEvent(RewardBusyTimeout)",
                    "TD.OnEvent(RewardBusyTimeout)"));
    ASSERT_EQ(first->events.size(), 2u);
    // The trackers get the map as it was given: the absent value stays absent.
    EXPECT_EQ(Describe(first->events[0].parameters), "canShow=True,numCount=(absent)");
    EXPECT_EQ(first->events[0].label, "UserB");
    EXPECT_FALSE(first->events[1].parameters.has_value());
    EXPECT_FALSE(first->events[1].atad.has_value());
    EXPECT_TRUE(calls.Starting("AF.").empty());  // no AppsFlyer key in this build
}

TEST_F(DataTrackingManagerTest, AFailingTrackerIsLoggedAndTheOthersStillRun) {
    DataTrackingManager& m = Manager();
    // The first tracker still logs each call before it throws, so its lines stay in the list
    // below.
    first->throws = true;
    m.trackEvent("Interstitial_RequestShow");
    m.login();
    m.trackLevel("start", "3");
    m.userSet(EventParameters{{"level", "3"}});
    // Only the event reaches TalkingData; login, trackLevel and userSet go to the trackers alone.
    EXPECT_THAT(
        calls.lines,
        ElementsAre("first.trackEvent(Interstitial_RequestShow)",
                    "second.trackEvent(Interstitial_RequestShow)",
                    "TD.OnEvent(Interstitial_RequestShow)", "first.login", "second.login",
                    "first.trackLevel(start,3)", "second.trackLevel(start,3)",
                    R"(first.userSet({"level": "3"}))", R"(second.userSet({"level": "3"}))"));
    EXPECT_TRUE(
        log.Has(rt::LogType::Error, "Tracker [RecordingTracker] login failed: first broke"));
    EXPECT_TRUE(
        log.Has(rt::LogType::Log, R"(+++++++++++++++++++++userSet, jsonParams:{"level": "3"})"));
}

TEST_F(DataTrackingManagerTest, ASecondTrackerOfAClassIsRefusedAndTheFirstKept) {
    DataTrackingManager& m = Manager();
    // Another object and another tag, but the same class as the first: the refusal goes by class,
    // not by instance.
    auto* again = engine->scene().CreateObject("Again")->AddComponent<RecordingTracker>();
    again->log = &calls;
    again->tag = "again";
    m.RegisterTracker(again);
    EXPECT_TRUE(log.Has(rt::LogType::Error, "Tracker [RecordingTracker] has been registered!"));
    m.trackEvent("InitializePercentAdError");
    EXPECT_THAT(calls.Starting("again."), ElementsAre());
    EXPECT_THAT(calls.Starting("first."),
                ElementsAre("first.trackEvent(InitializePercentAdError)"));
}

TEST_F(DataTrackingManagerTest, InjectedEventsArriveThroughMessagesToTheManagersObject) {
    // The NativeTrackEvent rows nest the two maps, while the flat IOSNativeTrackEvent row has its
    // keys sorted: position goes to the parameters, callbackInfo to the ad data. The number 3
    // arrives as the text "3". A message that is empty or has no event name tracks nothing, and
    // broken JSON also leaves an error in the log.
    struct Case {
        const char* method;
        const char* json;
        const char* expect;  // name|parameters|ad data, or "" for nothing tracked
        // Text the error log must have; null means the log is not checked for this row.
        const char* error;
    } cases[] = {
        {"NativeTrackEvent",
         R"({"eventName":"Uparpu_RewardedVideo_Show","parameters":{"position":"home","n":3},)"
         R"("atadInfoParameters":{"callbackInfo":"{}"}})",
         "Uparpu_RewardedVideo_Show|position=home,n=3|callbackInfo={}", nullptr},
        {"NativeTrackEvent", R"({"eventName":"Vexa_SplashShow"})", "Vexa_SplashShow||", nullptr},
        {"NativeTrackEvent", R"({"parameters":{"position":"home"}})", "", nullptr},
        {"NativeTrackEvent", "", "", nullptr},
        {"NativeTrackEvent", R"({"eventName":)", "", "JavaTrackEvent Error"},
        {"IOSNativeTrackEvent",
         R"({"eventName":"Uparpu_Interstitial_Show","position":"p1",)"
         R"("callbackInfo":"{\"id\":\"x\"}"})",
         R"(Uparpu_Interstitial_Show|position=p1|callbackInfo={"id":"x"})", nullptr},
        {"IOSNativeTrackEvent", "[1,2", "", "IOSrackEvent Error"},
    };
    Manager();
    for (const Case& c : cases) {
        // Cleared for each row together with the log, so a row cannot pass on the event or the
        // error of the one before.
        first->events.clear();
        log.Clear();
        rt::java::JavaMessages::Send("DataTrackingManager", c.method, c.json);
        // Sending only queues the message; it reaches the manager while a frame runs.
        Frames();
        // Looks at the first character: an empty text ends at once and selects the branch for
        // nothing tracked.
        if (*c.expect) {
            ASSERT_EQ(first->events.size(), 1u) << c.json;
            const auto& e = first->events[0];
            // Both maps exist, possibly empty, for an injected event.
            ASSERT_TRUE(e.parameters && e.atad) << c.json;
            EXPECT_EQ(e.name + "|" + Describe(e.parameters) + "|" + Describe(e.atad), c.expect);
        } else {
            EXPECT_TRUE(first->events.empty()) << c.json;
        }
        if (c.error) {
            EXPECT_TRUE(log.Has(rt::LogType::Error, c.error)) << c.json;
        }
    }
}

TEST_F(DataTrackingManagerTest, ManualReyunStartOnlyWhenTheBuildAsksForIt) {
    DataTrackingManager& m = Manager();
    // The flag still has its default here, so the call must not reach the client.
    m.trackingIOManualInit();
    EXPECT_TRUE(calls.Starting("RY.").empty());
    // Changed after the manager has started: the flag and the key are read at the time of the
    // call.
    m.appConfig->trackingIOManualInit = true;
    m.appConfig->trackingIOKey = "io-key";
    m.trackingIOManualInit();
    EXPECT_THAT(calls.Starting("RY."), ElementsAre("RY.Init(io-key,desktop)"));
    EXPECT_TRUE(log.Has(rt::LogType::Log, "TrackingIO manual init!"));
    m.trackingRegister();
    EXPECT_TRUE(log.Contains("tracking Register:"));
}

}  // namespace
