/*
 * Checks when the tracker starts, which events it lets out and what the posted records hold. A
 * test puts a server configuration in force, starts the manager and the tracker, and runs a frame,
 * in which the sampling draw sets IsTrackInit and shouldTrack. Events that pass go as HTTP posts
 * to the fixture's local server and are read back there, with the log and the fake plug-in calls
 * as further evidence. The tracker's state is static, so tests that start it repeatedly call
 * ResetStatics before each round.
 */
#include "tracking/VexaDataTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/GameUtils.h"
#include "runtime/core/Random.h"
#include "runtime/storage/Prefs.h"
#include "tests/tracking/TrackingTestSupport.h"
#include "tracking/DataTrackingManager.h"
#include "tracking/EventReport.h"

namespace {

using testing::ElementsAre;
using VexaGames::Config::DefaultGameConfig;
using VexaGames::Tracking::DataTrackingManager;
using VexaGames::Tracking::EventParameters;
using Json = nlohmann::ordered_json;

class VexaDataTrackerTest : public brimo::test::TrackingTest {
  protected:
    // The first test calls this before any configuration is in force, the others after it, so both
    // orders are exercised.
    void Start() {
        DataTrackingManager::StaticStart();
        VexaDataTracker::StaticStart();
    }
    // The extendParams of the record of `name`, once `count` records have arrived.
    Json ParamsOf(const std::string& name, std::size_t count) {
        // The count must include every earlier post of the test, "Init" too, because WaitFor
        // returns as soon as that many have come. Too low a count may miss the record; too high a
        // one waits out the 5 s and then searches what did arrive.
        for (const auto& p : events->WaitFor(count)) {
            Json record = Json::parse(p.body);
            if (record["eventName"] == name) return record["extendParams"];
        }
        ADD_FAILURE() << "no record of " << name;
        return {};
    }
};

TEST_F(VexaDataTrackerTest, NothingIsSentBeforeTheServerConfigurationThenInitComesFirst) {
    // The identity is stored before anything is sent, so that the record checked at the end can
    // carry it.
    rt::Prefs::Instance().SetString(VexaGames::Utils::GameUtils::CommonUtils_PlayerID, "100001");
    rt::Prefs::Instance().SetString(VexaGames::Utils::GameUtils::CommonUtils_UserType, "new");
    Start();  // its "Base_StartGame" is dropped
    Frames(3);
    DataTrackingManager::Instance()->trackEvent("clickGoldPlane");
    EXPECT_FALSE(VexaDataTracker::IsTrackInit);

    ServerConfig(TrackerOn());
    Frames();  // the draw
    EXPECT_TRUE(VexaDataTracker::IsTrackInit && VexaDataTracker::shouldTrack);
    EXPECT_THAT(calls.Starting("AH."), ElementsAre("AH.init"));
    DataTrackingManager::Instance()->trackEvent("clickGoldPlane",
                                                EventParameters{{"playerMoney", "0.3"}});
    // Losing focus yields "Base_Backstage" and regaining it "Base_Reception", the last two names
    // expected below.
    DataTrackingManager::Instance()->OnFocusChanged(false);
    DataTrackingManager::Instance()->OnFocusChanged(true);
    Frames(5);  // no second draw

    // Posts run side by side, so the server may get them in any order; they were sent so.
    std::vector<std::string> sent;
    // The prefix is 25 characters long, so the event name starts at index 25 and ends at the first
    // comma. substr takes a length, hence the subtraction of 25. A name with a comma in it would
    // be cut short.
    for (const auto& line : log.lines())
        if (line.message.rfind("VexaDataTracker: eventId:", 0) == 0)
            sent.push_back(line.message.substr(25, line.message.find(',') - 25));
    EXPECT_THAT(sent, ElementsAre("VexaDataTracker: Init", "clickGoldPlane", "Base_Backstage",
                                  "Base_Reception"));
    // One "Init" and three events make four. Waiting for them here also means that EventNames,
    // which does not wait itself, sees the full list.
    auto posts = events->WaitFor(4);
    EXPECT_THAT(events->EventNames(),
                testing::UnorderedElementsAre("VexaDataTracker: Init", "clickGoldPlane",
                                              "Base_Backstage", "Base_Reception"));
    auto gold = std::find_if(posts.begin(), posts.end(), [](const auto& p) {
        return Json::parse(p.body)["eventName"] == "clickGoldPlane";
    });
    ASSERT_NE(gold, posts.end());
    EXPECT_EQ(gold->path, "/report/event");
    EXPECT_EQ(gold->contentType, "application/json");
    const Json record = Json::parse(gold->body);
    std::vector<std::string> keys;
    // An ordered_json keeps keys in the order of the text, so the check below fixes the order of
    // the fields in the body as well as their names.
    for (auto& [k, v] : record.items()) keys.push_back(k);
    EXPECT_THAT(keys, ElementsAre("eventName", "version", "gamePackage", "clientTime", "deviceUDID",
                                  "userType", "playerId", "extendParams"));
    EXPECT_EQ(record["gamePackage"], "cn.vexa.brimomerge");
    EXPECT_EQ(record["playerId"], "100001");
    EXPECT_EQ(record["userType"], "new");
    EXPECT_EQ(record["extendParams"], Json({{"playerMoney", "0.3"}}));
    EXPECT_TRUE(log.Has(rt::LogType::Log, "VexaDataTracker: Init==True"));
}

TEST_F(VexaDataTrackerTest, SamplingAgainstTheConfiguredProbability) {
    // A run tracks when the draw is not above the probability: 0.0 against 0.0 tracks, while 0.31
    // against 0.3 does not. Two of the four cases track, which gives the two posts counted after
    // the loop.
    struct Case {
        double probability, draw;
        bool tracks;
    } cases[] = {{1.0, 0.999, true}, {0.0, 0.0, true}, {0.0, 0.5, false}, {0.3, 0.31, false}};
    for (const Case& c : cases) {
        // Forgets the previous case's draw; a tracker already initialised makes no second one.
        VexaDataTracker::ResetStatics();
        // The draw is copied into the lambda, so the source does not refer to the loop variable
        // after the round ends.
        VexaDataTracker::SetDrawSource([d = c.draw] { return d; });
        DefaultGameConfig config = TrackerOn();
        config.openDataTrackerProbability = c.probability;
        ServerConfig(config);
        Start();
        Frames();
        EXPECT_EQ(VexaDataTracker::shouldTrack, c.tracks) << c.probability << " " << c.draw;
        EXPECT_TRUE(VexaDataTracker::IsTrackInit);
    }
    // Draws that failed send nothing, not even their "Init".
    EXPECT_EQ(events->WaitFor(2).size(), 2u);
}

// Without a test's draw the sampling comes from the independent generator: a seeded run
// replays its decision, and the seeds still share it out at the configured probability.
TEST_F(VexaDataTrackerTest, TheSamplingDrawReplaysWithTheSeed) {
    // Plays one whole start for a seed. The generator must be seeded before Frames, since the draw
    // is made there; the reset makes the same seed usable twice in one test.
    auto decide = [&](std::uint64_t seed) {
        VexaDataTracker::ResetStatics();
        rt::IndependentRandom::Seed(seed);
        DefaultGameConfig config = TrackerOn();
        config.openDataTrackerProbability = 0.5;
        ServerConfig(config);
        Start();
        Frames();
        EXPECT_TRUE(VexaDataTracker::IsTrackInit);
        return VexaDataTracker::shouldTrack;
    };
    int tracked = 0;
    // The second run of a seed must repeat the first one's decision, although a full run lies
    // between the two seedings.
    for (std::uint64_t seed = 1; seed <= 16; ++seed) {
        const bool first = decide(seed);
        EXPECT_EQ(decide(seed), first) << "seed " << seed;
        tracked += first ? 1 : 0;
    }
    // Both outcomes must turn up among the 16 seeds, or a decision that ignores the seed would
    // pass the replay check. The seeds are fixed, so the count does not vary from run to run.
    EXPECT_GT(tracked, 0);
    EXPECT_LT(tracked, 16);
    // The generator is shared by the whole program; without this, later tests would go on from
    // seed 16.
    rt::IndependentRandom::SeedFromSystem();
}

TEST_F(VexaDataTrackerTest, SwitchedOffThereIsNoDrawAndNothingGoesOut) {
    // The counter belongs to a singleton and may already hold posts of earlier tests, so only the
    // difference counts.
    const int sentBefore = VexaGames::Net::EventReport::GetInstance().Sent();
    DefaultGameConfig off = TrackerOn();
    off.openDataTracker = false;
    ServerConfig(off);
    Start();
    Frames(3);
    // A base event, an ordinary event and a login take different ways in, and the switch has to
    // stop all three.
    VexaDataTracker::trackBase("Base_Reception");
    DataTrackingManager::Instance()->trackEvent("clickBubblePlane");
    DataTrackingManager::Instance()->login();
    EXPECT_FALSE(VexaDataTracker::IsTrackInit);
    EXPECT_TRUE(calls.Starting("AH.").empty());
    EXPECT_EQ(VexaGames::Net::EventReport::GetInstance().Sent(), sentBefore);
}

TEST_F(VexaDataTrackerTest, RevenueAndPluginFieldsNeverReplaceTheEventsOwn) {
    DefaultGameConfig config = TrackerOn();
    config.showAtadInfoParameters = true;
    // Names two further callback fields to copy. "adunit_id" arrives in the record, while
    // "network_name" is null in the callback and is left out.
    config.atadInfoParameters = {"adunit_id", "network_name"};
    config.openAH = true;
    ServerConfig(config);
    Start();
    Frames();
    // Its "channel" clashes with the event's own, which wins: the record keeps "own", not "c1".
    // Numbers are turned into text, so 2.5 arrives as "2.5".
    const std::string callback =
        R"({"adsource_index":1,"adsource_price":2.5,"publisher_revenue":0.01,"channel":"c1",)"
        R"("adunit_id":"u-7","network_name":null})";
    // "position" clashes with the event's "home" and loses in the same way; only "ah_flag" is
    // added.
    ahParams = R"({"ah_flag":1,"position":"from-plugin"})";
    VexaDataTracker::Instance()->trackEvent(
        "Uparpu_RewardedVideo_Show", "", EventParameters{{"position", "home"}, {"channel", "own"}},
        EventParameters{{"callbackInfo", callback}});
    // No "adunit_format" in the callback: the other default fields still come.
    EXPECT_EQ(ParamsOf("Uparpu_RewardedVideo_Show", 2), Json({{"position", "home"},
                                                              {"channel", "own"},
                                                              {"adsource_index", "1"},
                                                              {"adsource_price", "2.5"},
                                                              {"publisher_revenue", "0.01"},
                                                              {"adunit_id", "u-7"},
                                                              {"ah_flag", "1"}}));

    // Broken revenue JSON is logged and the event still goes.
    VexaDataTracker::Instance()->trackEvent("Vexa_NativeShow", "", std::nullopt,
                                            EventParameters{{"callbackInfo", "{x"}});
    // The third post, after "Init" and the video event. The empty object also shows that this
    // event gets no "ah_flag", although openAH is still on.
    EXPECT_EQ(ParamsOf("Vexa_NativeShow", 3), Json::object());
    EXPECT_TRUE(log.Contains("Error:"));

    // The switch is turned off without a restart and must hold for the next event. Clearing the
    // call log drops the plug-in calls made so far, so anything found there afterwards is new.
    config.openAH = false;
    ServerConfig(config);
    calls.lines.clear();
    VexaDataTracker::Instance()->trackEvent("Uparpu_RewardedVideo_Show", "", std::nullopt,
                                            std::nullopt);
    EXPECT_TRUE(calls.Starting("AH.").empty());
}

// Base events have a switch of their own: with the tracker on they go only while it is on.
TEST_F(VexaDataTrackerTest, BaseEventsFollowTheirOwnSwitch) {
    for (bool base : {false, true}) {
        SCOPED_TRACE(base ? "base on" : "base off");
        VexaDataTracker::ResetStatics();
        DefaultGameConfig config = TrackerOn();
        config.openDataTrackerBase = base;
        ServerConfig(config);
        Start();
        Frames();
        // Without this, a run left out by sampling would pass the "base off" case for the wrong
        // reason.
        ASSERT_TRUE(VexaDataTracker::shouldTrack);
        // Read after the start, so that what the start itself sent is not counted.
        const int before = VexaGames::Net::EventReport::GetInstance().Sent();
        VexaDataTracker::trackBase("Base_Reception");
        EXPECT_EQ(VexaGames::Net::EventReport::GetInstance().Sent() - before, base ? 1 : 0);
    }
}

// Both ad-show events of the plug-in's network carry its parameters.
TEST_F(VexaDataTrackerTest, ThePluginsParametersEnrichBothAdShowEvents) {
    DefaultGameConfig config = TrackerOn();
    config.openAH = true;
    ServerConfig(config);
    Start();
    Frames();
    ahParams = R"({"ah_flag":1})";
    std::size_t posts = 1;  // the tracker's "Init"
    for (const char* event : {"Uparpu_RewardedVideo_Show", "Uparpu_Interstitial_Show"}) {
        VexaDataTracker::Instance()->trackEvent(event, "", EventParameters{{"position", "p"}},
                                                std::nullopt);
        // The count rises to 2 for the first event and 3 for the second. EXPECT_EQ evaluates its
        // arguments once, so posts goes up by one in each round.
        EXPECT_EQ(ParamsOf(event, ++posts), Json({{"position", "p"}, {"ah_flag", "1"}})) << event;
    }
}

TEST_F(VexaDataTrackerTest, LoginRecordCarriesTheIdentity) {
    rt::Prefs::Instance().SetString(VexaGames::Utils::GameUtils::CommonUtils_PlayerID, "42");
    ServerConfig(TrackerOn());
    Start();
    Frames();
    DataTrackingManager::Instance()->login();
    auto posts = events->WaitFor(2);
    // The login goes to a path of its own, and "Init" may arrive before or after it, so the record
    // is picked by path and not by position.
    auto at = std::find_if(posts.begin(), posts.end(),
                           [](const auto& p) { return p.path == "/report/login"; });
    ASSERT_NE(at, posts.end());
    const Json login = Json::parse(at->body);
    EXPECT_EQ(login["device"], "android");
    EXPECT_EQ(login["playerId"], "42");
    EXPECT_EQ(login["channel"], "desktop");
    EXPECT_EQ(login["IMEI"], "");  // refused, as on modern phones
    EXPECT_EQ(login["AndroidID"], rt::Prefs::Instance().GetString("__desktop_installation_id__"));
    // Pins the whole set of fields: one added or dropped fails here even if it is not named above.
    EXPECT_EQ(login.size(), 14u);
    EXPECT_TRUE(log.Has(rt::LogType::Log, "VexaDataTracker: login42"));
}

}  // namespace
