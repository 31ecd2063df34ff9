/*
 * Checks two attribution trackers through recorded calls: one sends only events that have a token
 * in the configured map, the other passes events on to a Java plugin class. Events go in through
 * the tracking manager, and the results are read from the call log the fixture shares with its
 * fakes.
 */
#include "tracking/AdjustDataTracker.h"

#include <gtest/gtest.h>

#include "platform/GameUtils.h"
#include "runtime/storage/Prefs.h"
#include "tests/tracking/TrackingTestSupport.h"
#include "tracking/DataTrackingManager.h"
#include "tracking/FirebaseDataTracker.h"

namespace {

using testing::ElementsAre;
using VexaGames::Tracking::DataTrackingManager;
using VexaGames::Tracking::EventParameters;

class AdjustDataTrackerTest : public brimo::test::TrackingTest {
  protected:
    void SetUp() override {
        // The key and the map are set before StaticStart, which hands the key to the client as its
        // app token.
        App().adjustKey = "adj-token";
        App().adjustTrackEventDict = {{"Vexa_RewardVideoShow", "ev1"}};
        AdjustDataTracker::StaticStart();
    }
};

TEST_F(AdjustDataTrackerTest, StartsTheClientOnItsOwnObjectAndRegisters) {
    EXPECT_THAT(calls.Starting("AJ."), ElementsAre("AJ.AttachTo(Adjust)", "AJ.start(adj-token)"));
    ASSERT_TRUE(vendors->adjustConfig);
    EXPECT_EQ(vendors->adjustConfig->environment, sdk::AdjustEnvironment::Production);
    EXPECT_EQ(vendors->adjustConfig->logLevel, sdk::AdjustLogLevel::Debug);
    // Calls the delegate by hand, as the client would, to show that its text ends up in the engine
    // log.
    vendors->adjustConfig->logDelegate("client says hi");
    EXPECT_TRUE(log.Has(rt::LogType::Log, "client says hi"));
    EXPECT_NE(engine->scene().Find("Adjust"), nullptr);
    EXPECT_TRUE(DataTrackingManager::Instance()->HasTracker<AdjustDataTracker>());
}

TEST_F(AdjustDataTrackerTest, OnlyMappedEventsGoWithTheirPartnerParameters) {
    VexaGames::Config::DefaultGameConfig tipsOn;
    // Tips depend on the server configuration, so they are switched on before the first event;
    // otherwise the empty tip list below would prove nothing.
    tipsOn.openNativeTips = true;
    ServerConfig(tipsOn);
    calls.lines.clear();
    auto* manager = DataTrackingManager::Instance();
    manager->trackEvent("clickGoldPlane", EventParameters{{"playerId", "1"}});
    EXPECT_TRUE(calls.Starting("AJ.").empty());
    EXPECT_TRUE(tips.empty());

    manager->trackEvent("Vexa_RewardVideoShow",
                        EventParameters{{"position", "home"}, {"b", "2"}, {"a", std::nullopt}});
    // The name is replaced by its token ev1, the parameters keep their given order, and the absent
    // value of "a" goes out as empty text.
    EXPECT_THAT(calls.Starting("AJ."), ElementsAre("AJ.trackEvent(ev1|position=home,b=2,a=)"));
    EXPECT_THAT(tips, ElementsAre("Adjust track eventev1"));
    EXPECT_TRUE(log.Has(rt::LogType::Log, "Adjust track eventev1"));

    ServerConfig({});  // native tips off: the event still goes, only the tip is gone
    manager->trackEvent("Vexa_RewardVideoShow");
    // The bracket right after the bar matches only the call without parameters, not the earlier
    // one with position=home.
    EXPECT_EQ(calls.Starting("AJ.trackEvent(ev1|)").size(), 1u);
    EXPECT_EQ(tips.size(), 1u);
}

TEST_F(AdjustDataTrackerTest, FirebaseForwardsEveryEventWhenABuildRegistersIt) {
    using rt::java::Arg;
    using rt::java::JavaArgs;
    const std::string plugin = VexaGames::Tracking::FirebaseDataTracker::kPluginClass;
    // Registers a recorder for each of the three methods. The lambda copies the pointer in method,
    // which stays valid because it points to a string literal.
    for (const char* method : {"init", "setUserProperty", "logEvent"})
        bridge->backend->RegisterStatic(plugin, method, [this, method](const JavaArgs& a) {
            std::string line = std::string("FB.") + method;
            for (const auto& v : a)
                line += "|" + (v.KindName() == "String" ? v.As<std::string>() : v.KindName());
            calls.Add(line);
            return rt::java::JavaValue();
        });
    rt::Prefs::Instance().SetString(VexaGames::Utils::GameUtils::kUserLabelKey, "UserA");
    calls.lines.clear();
    auto* firebase = engine->scene()
                         .CreateObject("Firebase")
                         ->AddComponent<VexaGames::Tracking::FirebaseDataTracker>();
    firebase->init("");
    DataTrackingManager::Instance()->RegisterTracker(firebase);
    DataTrackingManager::Instance()->trackEvent("clickBubblePlane",
                                                EventParameters{{"playerId", "9"}});
    EXPECT_THAT(calls.Starting("FB."),
                ElementsAre("FB.init|" + std::string(rt::java::ActivityClass()),
                            "FB.setUserProperty|UserABTag|UserA",
                            R"(FB.logEvent|clickBubblePlane|{"playerId": "9"})"));
}

}  // namespace
