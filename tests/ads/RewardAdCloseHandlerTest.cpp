/*
 * Checks how closed reward ads are counted over several runs and which one-time tracking events
 * the count sets off. CloseHandler raises a count kept in the preferences; the fifth sends a
 * registration, and a build with manual start begins tracking IO at a configured threshold. A
 * configuration must arrive first, through Init or the events that Start listens to, or nothing is
 * counted. The preferences carry over to a next run, which Reset imitates by dropping the
 * handler's own state.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "ads/RewardAdCloseHandler.h"
#include "config/AppConfig.h"
#include "config/GameConfigHelper.h"
#include "runtime/assets/Assets.h"
#include "tests/ads/AdTestSupport.h"
#include "tests/support/TempDir.h"

namespace brimo::test {
namespace {

using VexaGames::ad::RewardAdCloseHandler;

class RewardAdCloseHandlerTest : public AdTest {
  protected:
    ~RewardAdCloseHandlerTest() override {
        VexaGames::Config::GameConfigHelper::Reset();
        // Filled only by ManualTrackingIOBuild, so other tests leave the asset root alone. The
        // cache and the AppConfig instance go too, as they would keep values from the temporary
        // folder.
        if (!assetsRoot.empty()) {
            rt::Assets::SetRoot(assetsRoot);
            rt::Assets::ClearCache();
            VexaGames::BuildTools::Config::AppConfig::ResetInstance();
        }
    }
    RewardAdCloseHandler& Handler() { return RewardAdCloseHandler::Instance(); }
    int Stored(const char* key) { return rt::Prefs::Instance().GetInt(key, 0); }
    int Tracked(const std::string& name) { return static_cast<int>(Events(name).size()); }

    /// A build configuration that starts tracking IO by hand.
    void ManualTrackingIOBuild() {
        std::filesystem::create_directories(assets / "Configs");
        std::ofstream(assets / "Configs/AppConfig.json") << R"({"trackingIOManualInit": true})";
        assetsRoot = rt::Assets::Root();
        rt::Assets::SetRoot(assets.path());
        // The cache and the instance are both dropped, so the next read of the build configuration
        // comes from the file just written.
        rt::Assets::ClearCache();
        VexaGames::BuildTools::Config::AppConfig::ResetInstance();
    }

    TempDir assets;
    std::filesystem::path assetsRoot;
};

// Two stored closes and three new ones make five, which registers. The sixth is still counted but
// sends nothing more.
TEST_F(RewardAdCloseHandlerTest, TheFifthCountedRewardOfAllRunsRegistersOnce) {
    rt::Prefs::Instance().SetInt("OpenRewardAdTimes", 2);  // from earlier runs
    Handler().Init(settings);
    EXPECT_EQ(Handler().OpenRewardAdTimes, 2);
    Handler().CloseHandler();
    Handler().CloseHandler();
    EXPECT_EQ(Tracked("trackingRegister"), 0);
    Handler().CloseHandler();
    EXPECT_EQ(Tracked("trackingRegister"), 1);
    EXPECT_EQ(Stored("TrackingRegister"), 1);
    EXPECT_TRUE(log.Has(rt::LogType::Log, "===TrackingRegister===="));
    Handler().CloseHandler();
    EXPECT_EQ(Tracked("trackingRegister"), 1);
    EXPECT_EQ(Stored("OpenRewardAdTimes"), 6);
    EXPECT_EQ(Tracked("trackingIOManualInit"), 0) << "the build does not ask for it";
}

// One more would overflow a signed int, which is undefined behaviour, so the count has to stop at
// the maximum.
TEST_F(RewardAdCloseHandlerTest, TheCountStoredAtTheLargestIntStaysThere) {
    rt::Prefs::Instance().SetInt("OpenRewardAdTimes", std::numeric_limits<int>::max());
    Handler().Init(settings);
    Handler().CloseHandler();
    EXPECT_EQ(Stored("OpenRewardAdTimes"), std::numeric_limits<int>::max());
    EXPECT_EQ(Handler().OpenRewardAdTimes, std::numeric_limits<int>::max());
}

TEST_F(RewardAdCloseHandlerTest, WithoutAConfigurationNothingIsCounted) {
    EXPECT_EQ(Handler().GameConfig(), nullptr);
    Handler().CloseHandler();
    EXPECT_EQ(Stored("OpenRewardAdTimes"), 0);
    EXPECT_TRUE(log.Has(rt::LogType::Log, "GameConfig Error Null"));
}

TEST_F(RewardAdCloseHandlerTest, ManualTrackingIOStartsAtItsThresholdAndAtLoadInLaterRuns) {
    ManualTrackingIOBuild();
    settings.trackIOInit = 3;
    // Must come before the configuration event: the handler hears it only once Start has
    // subscribed.
    RewardAdCloseHandler::Start();
    EXPECT_EQ(Tracked("trackingIOManualInit"), 0);
    VexaGames::Config::GameConfigHelper::RaiseConfigLoaded(settings);
    EXPECT_EQ(Handler().GameConfig(), &settings) << "the configuration event reached Init";
    Handler().CloseHandler();
    Handler().CloseHandler();
    EXPECT_EQ(Tracked("trackingIOManualInit"), 0);
    Handler().CloseHandler();
    EXPECT_EQ(Tracked("trackingIOManualInit"), 1);
    EXPECT_EQ(Stored("TrackIOInit"), 1);
    EXPECT_TRUE(log.Has(rt::LogType::Log, "===TrackIOInit==="));
    Handler().CloseHandler();
    VexaGames::Config::GameConfigHelper::RaiseRemoteConfigLoaded(settings);
    EXPECT_EQ(Tracked("trackingIOManualInit"), 1) << "once per run";

    // The next run starts it at load, before any configuration.
    RewardAdCloseHandler::Reset();
    // The handler and the configuration are reset while the preferences stay, as in a new process.
    // The stored TrackIOInit of 1 is what lets Start send the event with no configuration.
    VexaGames::Config::GameConfigHelper::Reset();
    RewardAdCloseHandler::Start();
    // The events add up over both runs: one from the threshold, one from this start.
    EXPECT_EQ(Tracked("trackingIOManualInit"), 2);
}

// The default threshold is met with no close counted, so Init alone starts it, and the remote
// configuration does not start it again.
TEST_F(RewardAdCloseHandlerTest, WithTheDefaultThresholdTrackingIOStartsAtTheFirstLoad) {
    ManualTrackingIOBuild();
    Handler().Init(settings);
    EXPECT_EQ(Tracked("trackingIOManualInit"), 1);
    Handler().RemoteInit(settings);
    EXPECT_EQ(Tracked("trackingIOManualInit"), 1);
}

}  // namespace
}  // namespace brimo::test
