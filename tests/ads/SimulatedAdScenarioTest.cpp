// A headless game on the built-in configuration, whose simulated mediation network serves the
// rewarded videos a play script asks the game's ad glue for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "runtime/storage/Prefs.h"
#include "tests/ads/AdScenarioSupport.h"
#include "tests/support/TempDir.h"

namespace brimo::test {
namespace {

// The built-in configuration plays on the simulated mediation network: a rewarded video is an
// overlay whose countdown pays the reward and whose close button takes it away; one closed
// before the countdown ends pays nothing.
TEST(AdScenarioTest, ASimulatedRewardedVideoCountsDownPaysAndClosesAndOneClosedEarlyPaysNothing) {
    TempDir dir;
    RefusedPort refused;
    std::ofstream(dir / "ad_simulator.json")
        << R"({"fill_rate": 1, "load_delay_seconds": 1, "ad_seconds": 3})";
    Options options;
    options.headless = true;
    options.dataDir = dir.path();
    options.configUrl = "http://127.0.0.1:" + std::to_string(refused.port()) + "/config?v={0}";
    GameHost host(options);
    std::string error;
    ASSERT_TRUE(host.Prepare(error)) << error;
    const std::string countdown = (dir / "countdown.png").string();
    ASSERT_TRUE(host.script().Load(R"({"seed": 3, "actions": [
        {"at": 0.1, "wait": {"ad_reward_ready": true}},
        {"at": 0.1, "ad": "reward"},
        {"at": 0.1, "sleep": 1.5},
        {"at": 0.1, "screenshot": ")" + countdown +
                                       R"("},
        {"at": 0.1, "expect": {"ads_rewarded": 0, "ad_reward_ready": false}},
        {"at": 0.1, "wait": {"ads_rewarded": 1}},
        {"at": 0.1, "sleep": 0.5},
        {"at": 0.1, "click": "AdOverlay/close"},
        {"at": 0.1, "wait": {"ad_reward_ready": true}},
        {"at": 0.1, "ad": "reward"},
        {"at": 0.1, "sleep": 1},
        {"at": 0.1, "click": "AdOverlay/close"},
        {"at": 0.1, "sleep": 3},
        {"at": 0.1, "expect": {"ads_rewarded": 1}},
        {"at": 0.1, "quit": true}]})",
                                   error))
        << error;
    FramesUntil(host, AdsStarted);
    ASSERT_TRUE(AdsStarted()) << "the built-in configuration came into force";
    EXPECT_EQ(host.Run(), 0);

    const nlohmann::ordered_json report = host.Report();
    EXPECT_EQ(report["remote_config"], false);
    EXPECT_EQ(report["ads_shown"]["reward"], 2);
    EXPECT_EQ(report["ads_rewarded"], 1);
    EXPECT_EQ(rt::Prefs::Instance().GetInt("OpenRewardAdTimes"), 1) << "one reward counted";
    EXPECT_TRUE(std::filesystem::exists(countdown));

    // The watched one, in the log's order: shown, the countdown's end paying the reward,
    // closed; then the one closed early, which pays nothing.
    const std::string log = ReadFile(dir / "brimo.log");
    std::size_t at = 0;
    for (const char* line : {
             "MaxRewardCallback onRewardedVideoAdDisplayed max_reward",
             "ad simulator: rewarded max_reward countdown over",
             "AdShowListener onClose:max_reward",
             "ad simulator: max_reward closed\n",
             "AdShowListener onDissmiss:max_reward",
             "ad simulator: max_reward closed before the countdown ended",
             "AdShowListener onDissmiss:max_reward",
         }) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after offset " << at;
        at = found + 1;
    }
    EXPECT_EQ(log.find("AdShowListener onClose:max_reward", at), std::string::npos);
    // Tracking reaches the trackers through the façade, with the caller's position.
    const std::string journal = ReadFile(dir / "analytics.jsonl");
    for (const char* event : {"Max_RewardedVideo_Show", "Max_RewardedVideo_ismiss"})
        EXPECT_TRUE(
            JournalHasLineWith(journal, {event, R"("parameters":{"position":"PlayScript"})"}))
            << event;
}

}  // namespace
}  // namespace brimo::test
