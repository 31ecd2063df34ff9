/*
 * Tests the tracker that renames mapped events, adds user and ad properties and sends them as JSON
 * text to a Java plugin, which is a recorder here. The fixture fills in the key and the map,
 * Started() starts the tracker and clears the log, and most tests then call the tracker directly
 * and parse the recorded line. Two things outlast a call in the preferences: the mark for the one
 * activation event and the first active time, so the tests check or delete them on purpose.
 */
#include "tracking/ThinkingDataTracker.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "platform/GameUtils.h"
#include "runtime/storage/Prefs.h"
#include "tests/tracking/TrackingTestSupport.h"
#include "tracking/DataTrackingManager.h"

namespace {

using brimo::test::RecordingTracker;
using testing::ElementsAre;
using testing::StartsWith;
using VexaGames::Tracking::DataTrackingManager;
using VexaGames::Tracking::EventParameters;
using VexaGames::Tracking::ThinkingDataTracker;
using Json = nlohmann::json;

class ThinkingDataTrackerTest : public brimo::test::TrackingTest {
  protected:
    // Only prepares the configuration and does not start the tracker, so a test can still change
    // it, as the first one does by emptying the key.
    void SetUp() override {
        App().thinkingdataKey = "td-app";
        App().thinkingdataUrl = "https://receiver.example.com";
        App().thinkingdataAppcode = "brimo";
        // Maps the game's event name to the name that is sent; an event not listed here is not
        // sent.
        App().thinkingdatEventDict = {{"Vexa_RewardVideoShow", "ad_show"},
                                      {"cashOut", "withdrawal"},
                                      {"APP_Active", "app_active"}};
        rt::Prefs::Instance().SetString(VexaGames::Utils::GameUtils::CommonUtils_UserType, "new");
        rt::Prefs::Instance().SetString(VexaGames::Utils::GameUtils::CommonUtils_SubUserType, "s1");
    }

    // Starting sends the activation event, so the log is cleared to leave only the test's own
    // calls.
    ThinkingDataTracker& Started() {
        ThinkingDataTracker::StaticStart();
        calls.lines.clear();
        return *ThinkingDataTracker::Instance();
    }

    // The property JSON of the one ThinkingData track call so far.
    Json TrackedProperties(const std::string& name) {
        // The bar after the name keeps a longer name with the same beginning from matching.
        auto tracked = calls.Starting("TDP.track(" + name + "|");
        EXPECT_EQ(tracked.size(), 1u);
        // EXPECT_EQ does not leave the method, so a wrong count has to return here before
        // tracked[0] is read.
        if (tracked.size() != 1) return {};
        std::string line = tracked[0];
        // Takes what lies between the first bar and the closing bracket. In
        // "TDP.track(withdrawal|{})" the bar is at 20 and the size is 24, so 24 - 20 - 2 = 2
        // characters are taken from 21 on: "{}".
        std::string props = line.substr(line.find('|') + 1, line.size() - line.find('|') - 2);
        // Parsing an empty text would throw, so it becomes a null value instead.
        return props.empty() ? Json() : Json::parse(props);
    }
};

TEST_F(ThinkingDataTrackerTest, WithoutAKeyNothingIsRegisteredOrSent) {
    App().thinkingdataKey = "";
    ThinkingDataTracker::StaticStart();
    EXPECT_FALSE(ThinkingDataTracker::IsInstantiated());
    EXPECT_TRUE(calls.Starting("TDP.").empty());
    // The mark for the one activation is not used up by a start without a key.
    EXPECT_FALSE(rt::Prefs::Instance().HasKey("APP_Active"));
    EXPECT_TRUE(calls.Starting("TD.OnEvent(APP_Active").empty());
}

TEST_F(ThinkingDataTrackerTest, StartRegistersInitsAndActivatesOncePerInstallation) {
    // The manager and a second tracker exist before the start, so the activation event can be seen
    // to reach them too.
    auto* manager = DataTrackingManager::Instance();
    auto* other = engine->scene().CreateObject("Other")->AddComponent<RecordingTracker>();
    manager->RegisterTracker(other);
    calls.lines.clear();

    ThinkingDataTracker::StaticStart();
    ASSERT_EQ(calls.Starting("TDP.init").size(), 1u);
    // The user id is the app code, an "@" and the installation id kept in the preferences.
    const std::string userId =
        "brimo@" + rt::Prefs::Instance().GetString("__desktop_installation_id__");
    EXPECT_EQ(calls.Starting("TDP.init")[0], "TDP.init(" + std::string(rt::java::ActivityClass()) +
                                                 ",td-app,https://receiver.example.com," + userId +
                                                 ")");
    EXPECT_EQ(ThinkingDataTracker::Instance()->GetUserId(), userId);
    EXPECT_TRUE(manager->HasTracker<ThinkingDataTracker>());
    // "APP_Active" went through the manager: every tracker, TalkingData, and the mapped send.
    ASSERT_EQ(other->events.size(), 1u);
    EXPECT_EQ(other->events[0].name, "APP_Active");
    EXPECT_EQ(calls.Starting("TD.OnEvent(APP_Active").size(), 1u);
    EXPECT_EQ(calls.Starting("TDP.track(app_active|").size(), 1u);
    // The mark stays in the preferences; with it set, the call below sends nothing.
    EXPECT_EQ(rt::Prefs::Instance().GetInt("APP_Active"), 1);

    calls.lines.clear();
    ThinkingDataTracker::appActive();  // a later start
    EXPECT_TRUE(calls.lines.empty());
}

TEST_F(ThinkingDataTrackerTest, AnUnmappedEventStillRecordsTheFirstActiveTime) {
    ThinkingDataTracker& t = Started();
    // Removes the stored time, so that the unmapped event has to write it anew.
    rt::Prefs::Instance().DeleteKey(ThinkingDataTracker::kFirstActiveTimeKey);
    // Goes to the tracker directly and not through the manager, so the empty log speaks for this
    // tracker alone.
    t.trackEvent("clickBubblePlane", "", EventParameters{{"playerId", "1"}}, std::nullopt);
    EXPECT_TRUE(calls.lines.empty());
    const std::string first =
        rt::Prefs::Instance().GetString(ThinkingDataTracker::kFirstActiveTimeKey);
    const std::string formatted =
        rt::Prefs::Instance().GetString(ThinkingDataTracker::kFormatFirstActiveTimeKey);
    // The same kind of time is kept in two formats: dashes in the date here, slashes in the other.
    EXPECT_TRUE(std::regex_match(first, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << first;
    EXPECT_TRUE(std::regex_match(formatted, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)")))
        << formatted;

    t.trackEvent("Vexa_RewardVideoShow", "", EventParameters{{"position", "home"}}, std::nullopt);
    // The event's own position is not among the expected properties: without ad data just these
    // five are sent.
    EXPECT_EQ(TrackedProperties("ad_show"), Json({{"first_active_time", first},
                                                  {"format_first_active_time", formatted},
                                                  {"userType", "new"},
                                                  {"subUserType", "s1"},
                                                  {"appcode", "brimo"}}));
    // A later event leaves the first active time as it was.
    EXPECT_EQ(rt::Prefs::Instance().GetString(ThinkingDataTracker::kFirstActiveTimeKey), first);
}

TEST_F(ThinkingDataTrackerTest, WithdrawalAmountGoesOutAsNumberAndText) {
    ThinkingDataTracker& t = Started();
    t.trackEvent("cashOut", "", EventParameters{{"withdrawalAmount", "0.3"}}, std::nullopt);
    Json props = TrackedProperties("withdrawal");
    // The text "0.3" goes out twice, once turned into a number and once unchanged under a second
    // name.
    EXPECT_EQ(props["withdrawalAmount"], 0.3);
    EXPECT_EQ(props["withdrawalAmountString"], "0.3");
    EXPECT_EQ(props["appcode"], "brimo");

    calls.lines.clear();
    t.trackEvent("cashOut", "", EventParameters{{"withdrawalAmount", "a lot"}}, std::nullopt);
    // An amount that is not a number does not stop the event: it goes out with empty property
    // text, and the failure is logged.
    EXPECT_THAT(calls.lines, ElementsAre("TDP.track(withdrawal|)"));
    EXPECT_TRUE(log.Has(rt::LogType::Error, "=======withdrawalAmount========Error"));
}

TEST_F(ThinkingDataTrackerTest, AdRevenueIsSentInHundredths) {
    ThinkingDataTracker& t = Started();
    // Only the appID of this stored configuration is looked for below, where it comes back as
    // topon_appid.
    rt::Prefs::Instance().SetString(ThinkingDataTracker::kStoredAdConfigKey,
                                    R"({"adSourceId":"max","appID":"a5f00"})");
    const std::string callback =
        R"({"network_firm_id":8,"adsource_index":2,"adsource_price":12.5,"id":"imp-1",)"
        R"("publisher_revenue":0.0123,"currency":"USD","precision":"exact",)"
        R"("network_placement_id":"p-9","custom_rule":{"k":1}})";
    t.trackEvent("Vexa_RewardVideoShow", "", EventParameters{{"position", "home"}},
                 EventParameters{{"callbackInfo", callback}});
    Json props = TrackedProperties("ad_show");
    // 0.0123 × 100 = 1.23. The comparison allows a few units of rounding, since neither factor's
    // product need be exact in binary.
    EXPECT_DOUBLE_EQ(props["publisher_revenue"].get<double>(), 1.23);
    EXPECT_EQ(props["network_firm_id"], 8);
    EXPECT_EQ(props["adsource_price"], 12.5);
    EXPECT_EQ(props["id"], "imp-1");
    EXPECT_EQ(props["network_placement_id"], "p-9");
    EXPECT_EQ(props["packagename"], "cn.vexa.brimomerge");
    EXPECT_EQ(props["topon_appid"], "a5f00");
    EXPECT_EQ(props["userType"], "new");

    calls.lines.clear();
    // Broken JSON sends nothing and logs an error, whereas the valid JSON null further down still
    // sends the event, with empty property text.
    t.trackEvent("Vexa_RewardVideoShow", "", std::nullopt,
                 EventParameters{{"callbackInfo", "{oops"}});
    EXPECT_TRUE(calls.lines.empty());
    EXPECT_TRUE(log.Contains("ThinkingData Error:"));
    t.trackEvent("Vexa_RewardVideoShow", "", std::nullopt,
                 EventParameters{{"callbackInfo", "null"}});
    EXPECT_THAT(calls.lines, ElementsAre("TDP.track(ad_show|)"));
}

TEST_F(ThinkingDataTrackerTest, TheServerConfigurationCanSwitchItOff) {
    ThinkingDataTracker& t = Started();
    t.trackEvent("Vexa_RewardVideoShow", "", std::nullopt, std::nullopt);  // before: sent
    VexaGames::Config::DefaultGameConfig off;
    off.openThinkingDataTracker = false;
    ServerConfig(off);
    t.trackEvent("Vexa_RewardVideoShow", "", std::nullopt, std::nullopt);
    VexaGames::Config::DefaultGameConfig on;
    on.openThinkingDataTracker = true;
    ServerConfig(on);
    t.trackEvent("Vexa_RewardVideoShow", "", std::nullopt, std::nullopt);
    // Sent, dropped, sent makes two: the switch is looked up for each event and not just at the
    // start.
    EXPECT_EQ(calls.Starting("TDP.track(ad_show|").size(), 2u);

    t.userSet(R"({"level":"3"})");
    EXPECT_THAT(calls.Starting("TDP.userSet"), ElementsAre(R"(TDP.userSet({"level":"3"}))"));
}

}  // namespace
