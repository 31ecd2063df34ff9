// A headless game whose served configuration's debug network serves the ads a play script
// asks the game's ad glue for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "config/GameConfigHelper.h"
#include "runtime/storage/Prefs.h"
#include "tests/ads/AdScenarioSupport.h"
#include "tests/config/ConfigPeer.h"
#include "tests/support/Offline.h"
#include "tests/support/TempDir.h"

namespace brimo::test {
namespace {

/// The built-in configuration's first group with its ad networks replaced by `adConfigs`.
std::string DocumentWithNetworks(const nlohmann::ordered_json& adConfigs) {
    // BRIMO_ASSETS has to be set before the test runs, because getenv gives null otherwise and no
    // path can be built from that. The ordered parser keeps the document's keys in their original
    // order through to the dump.
    auto doc = nlohmann::ordered_json::parse(ReadFile(
        std::filesystem::path(std::getenv("BRIMO_ASSETS")) / "Configs/GameConfig/GameConfig.json"));
    // The new array takes its copy of the first group before it replaces the list that group came
    // from.
    doc["configs"] = nlohmann::ordered_json::array({doc["configs"][0]});
    doc["configs"][0]["labelRatio"] = 100;
    doc["configs"][0]["adConfigs"] = adConfigs;
    return doc.dump();
}

TEST(AdScenarioTest, TheDebugNetworkServesARewardedVideoAndAnInterstitialThroughTheAdGlue) {
    // Declared before the host, so the directory is destroyed after the host that keeps its data
    // there.
    TempDir dir;
    ConfigPeer peer;
    // The explicit array makes the one network an element of a list instead of the list itself.
    // The script asks only for a reward and an interstitial; banner and splash are enabled for the
    // log lines checked at the end.
    peer.SetDocument(DocumentWithNetworks(
        nlohmann::ordered_json::array({{{"adID", "debug"},
                                        {"enableInterstitial", true},
                                        {"enableReward", true},
                                        {"enableBanner", true},
                                        {"enableSplash", true},
                                        {"rewardID", "debug_reward"},
                                        {"interstitialID", "debug_interstitial"}}})));
    Options options;
    options.headless = true;
    options.dataDir = dir.path();
    options.configUrl = peer.Url("/config?v={0}");
    options.serverUrl = brimo::test::kOfflineServerUrl;
    options.eventUrl = brimo::test::kOfflineEventUrl;
    options.errorUrl = brimo::test::kOfflineErrorUrl;
    GameHost host(options);
    std::string error;
    ASSERT_TRUE(host.Prepare(error)) << error;
    ASSERT_TRUE(host.script().Load(R"({"seed": 3, "actions": [
        {"at": 0.5, "ad": "reward"},
        {"at": 1.0, "ad": "interstitial"},
        {"at": 1.5, "expect": {"ads_rewarded": 1}},
        {"at": 2.0, "quit": true}]})",
                                   error))
        << error;
    // The wait gives up after its limit without failing, so the assertion below is what reports a
    // missing adapter, and the report's remote_config what reports a missing download.
    FramesUntil(host, [] {
        return AdsStarted() && VexaGames::Config::GameConfigHelper::IsRemoteConfigLoaded();
    });
    ASSERT_TRUE(AdsStarted()) << "the served configuration came into force";
    EXPECT_EQ(host.Run(), 0);

    const nlohmann::ordered_json report = host.Report();
    EXPECT_EQ(report["remote_config"], true);
    // Objects of ordered_json compare in key order, so the three keys must stand here as the
    // report writes them.
    EXPECT_EQ(
        report["ads_shown"],
        (nlohmann::ordered_json{{"reward", 1}, {"interstitial", 1}, {"image_interstitial", 0}}));
    EXPECT_EQ(rt::Prefs::Instance().GetInt("OpenRewardAdTimes"), 1) << "the reward was counted";
    EXPECT_EQ(rt::Prefs::Instance().GetInt("RewardShowCount"), 1);
    EXPECT_EQ(rt::Prefs::Instance().GetInt("InterstitialShowCount"), 1);

    // Each show's tracking events reach the trackers through the façade (the journal), the
    // debug network's placeholders the log.
    const std::string journal = ReadFile(dir / "analytics.jsonl");
    // Matched as raw text: no spaces, and both values are strings, "True" and "1".
    const char* const kShownOnce = R"("parameters":{"canShow":"True","numCount":"1"})";
    EXPECT_TRUE(JournalHasLineWith(journal, {R"("eventId":"CanShowReward")", kShownOnce}));
    // The event name is matched letter by letter and has to stay as the journal writes it.
    EXPECT_TRUE(JournalHasLineWith(journal, {R"("eventId":"RewardVideo_ReqeustShow")"}));
    EXPECT_TRUE(JournalHasLineWith(journal, {R"("eventId":"CanShowInterstitial")", kShownOnce}));
    EXPECT_TRUE(JournalHasLineWith(journal, {R"("eventId":"Interstitial_RequestShow")"}));
    // Compares the offsets of the first occurrences, so the reward must be requested before the
    // interstitial.
    EXPECT_LT(journal.find("RewardVideo_ReqeustShow"), journal.find("Interstitial_RequestShow"));
    const std::string log = ReadFile(dir / "brimo.log");
    for (const char* line : {"show debug banner!", "show debug splash"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace brimo::test
