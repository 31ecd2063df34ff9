// Headless runs without the bot: the pacing the game puts on real time follows the simulated
// clock, a seeded script against a seeded server replays byte for byte, the no-ad tip tells
// an unreachable server from a reachable one, and a drop the board never takes fails the run.
// Every run takes far less real time than the simulated time it covers, so a pacing that read
// the machine's clock would fire once where these expect several.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "tests/e2e/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using brimo::devserver::DevServer;
using brimo::devserver::DevServerOptions;
using brimo::test::Outcome;
using nlohmann::json;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int CountOf(const std::string& text, const std::string& piece) {
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// Addresses where nothing answers: the run plays offline on the built-in configuration.
const char* const kOffline =
    " --config-url 'http://127.0.0.1:1/config?v={0}' --server-url 'http://127.0.0.1:1/api/'"
    " --event-url 'http://127.0.0.1:1/' --error-url 'http://127.0.0.1:1'";

class SimulatedClockScenarioTest : public ::testing::Test {
  protected:
    /// A seeded development server on an ephemeral port, on configuration documents that
    /// `edit` may change per group.
    std::unique_ptr<DevServer> Server(const std::string& name,
                                      const std::function<void(json&)>& edit = {},
                                      std::vector<brimo::devserver::Fault> faults = {}) {
        const fs::path source = fs::path(std::getenv("BRIMO_ASSETS")) / "Configs/GameConfig";
        const fs::path config = dir_ / name / "config";
        fs::create_directories(config);
        for (const char* file : {"GameConfig.json", "GameConfig_cn.json"}) {
            std::ifstream in(source / file);
            json doc = json::parse(in);
            for (json& group : doc["configs"])
                if (edit) edit(group);
            std::ofstream(config / file) << doc.dump();
        }
        DevServerOptions o;
        o.port = 0;
        o.dbPath = dir_ / name / "devserver.db";
        o.configDir = config;
        o.seed = 11;
        o.clientClock = true;
        o.economy.grantProbability = 1.0;
        o.economy.minGrantIntervalMs = 0;
        o.faults = std::move(faults);
        o.log = [](const std::string&) {};
        auto server = std::make_unique<DevServer>(o);
        server->start();
        return server;
    }
    static std::string Online(const DevServer& server) {
        const std::string base = server.baseUrl();
        return " --config-url '" + base + "/config/cn/GameConfig.json?v={0}&t={1}' --server-url '" +
               base + "/api' --event-url '" + base + "/' --error-url '" + base + "'";
    }
    /// A headless run of `script` on a fresh data directory `name` with `arguments`.
    Outcome Play(const std::string& name, const json& script, const std::string& arguments,
                 const std::string& adSimulator = "") {
        const fs::path data = dir_ / name / "data";
        fs::create_directories(data);
        if (!adSimulator.empty()) std::ofstream(data / "ad_simulator.json") << adSimulator;
        const fs::path file = dir_ / name / "script.json";
        std::ofstream(file) << script.dump();
        return brimo::test::RunProgram(data, "--lang cn --script '" + file.string() + "'" +
                                                 arguments);
    }
    fs::path Data(const std::string& name) const { return dir_ / name / "data"; }

    brimo::test::TempDir dir_;
};

// 200 simulated seconds of a network that never fills: the error report goes out after the
// first failed load and then at the first preload (every 4 s) more than 60 s after the last;
// loads that never finish are given up 30 s after they began, at the next preload.
TEST_F(SimulatedClockScenarioTest, TheMediationAdaptersPacingCountsSimulatedSeconds) {
    struct Case {
        const char* name;
        const char* simulator;
        const char* event;
        int count;
    };
    for (const Case& c : {Case{"errors", R"({"fill_rate": 0})", "\"RewardError\"", 3},
                          Case{"errors-i", R"({"fill_rate": 0})", "\"InterstitialError\"", 3},
                          Case{"timeouts", R"({"fill_rate": 0, "load_delay_seconds": 600})",
                               "\"RewardBusyTimeout\"", 6},
                          Case{"timeouts-i", R"({"fill_rate": 0, "load_delay_seconds": 600})",
                               "\"InterstitialBusyTimeout\"", 6}}) {
        SCOPED_TRACE(c.name);
        const Outcome run =
            Play(c.name, {{"seed", 1}, {"actions", {{{"at", 200}, {"quit", true}}}}}, kOffline,
                 c.simulator);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.report["sim_seconds"], 200.0);
        EXPECT_EQ(CountOf(ReadText(Data(c.name) / "analytics.jsonl"),
                          std::string("\"eventId\":") + c.event),
                  c.count);
    }
}

// With "abroad_GoldInterval" 10, merges at about 1, 4.5 and 12 simulated seconds pay the
// first and the third.
TEST_F(SimulatedClockScenarioTest, GoldPacingCountsSimulatedSeconds) {
    auto server = Server("gold", [](json& group) {
        group["redPacketConfig"]["abroad_GoldInterval"] = 10;
        group["startMergeCountShowRed"] = 100;  // no packet over the board
    });
    json actions = json::array({{{"at", 0.2}, {"wait", {{"player_id", {{"min", 1}}}}}}});
    int merges = 0;
    for (double at : {0.5, 4.0, 11.5}) {
        const double x = merges % 2 == 0 ? -2.5 : 2.5;
        actions.push_back({{"at", at}, {"drop", {{"x", x}, {"level", 3}}}});
        actions.push_back({{"at", at}, {"drop", {{"x", x + 0.1}, {"level", 3}}}});
        actions.push_back({{"at", at}, {"wait", {{"merges", ++merges}}}});
    }
    actions.push_back({{"at", 14}, {"quit", true}});
    const Outcome run = Play("gold", {{"seed", 5}, {"actions", actions}}, Online(*server));
    ASSERT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(run.report["merges"], 3);
    EXPECT_EQ(CountOf(run.log, "ShowGoldReward"), 2) << run.log;
}

// The no-ad tip of a Chinese device: "check your network" while the servers cannot be reached,
// "try again later" once they answer.
TEST_F(SimulatedClockScenarioTest, TheNoAdTipTellsAnUnreachableServerFromAReachableOne) {
    auto server = Server("tips");
    const json script = {{"seed", 2},
                         {"actions",
                          {{{"at", 4}, {"ad", "reward"}},
                           {{"at", 4}, {"expect", {{"ad_reward_ready", false}}}},
                           {{"at", 5}, {"quit", true}}}}};
    struct Case {
        const char* name;
        std::string arguments;
        const char* toast;
    };
    for (const Case& c : {Case{"unreachable", kOffline, "连接失败，请检查您的网络"},
                          Case{"reachable", Online(*server), "视频还没准备好，请稍后再试"}}) {
        SCOPED_TRACE(c.name);
        const Outcome run = Play(c.name, script, c.arguments, R"({"fill_rate": 0})");
        EXPECT_EQ(run.exitCode, 0) << run.log;
        EXPECT_EQ(run.report["toast"], c.toast);
    }
}

// Once a red packet waits on screen its panel covers the board: a drop then waits for the
// board, and after 10 s fails the run, naming the action, while the report tells how many
// drops the board took.
TEST_F(SimulatedClockScenarioTest, ADropTheBoardNeverTakesFailsTheRunWithItsIndex) {
    auto server = Server("drops", [](json& group) { group["startMergeCountShowRed"] = 1; });
    json actions = json::array({{{"at", 0.2}, {"wait", {{"player_id", {{"min", 1}}}}}}});
    for (int i = 0; i < 8; ++i)
        actions.push_back({{"at", 0.5 + i * 0.5}, {"drop", {{"x", i % 2 ? 2.4 : -2.4}, {"level", 1}}}});
    actions.push_back({{"at", 30}, {"quit", true}});
    const Outcome run = Play("drops", {{"seed", 5}, {"actions", actions}}, Online(*server));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.report["red_panel"], "waitOpen");
    const int failed = CountOf(run.log, " (drop): the board took no drop");
    const int taken = run.report["drops"];
    EXPECT_GE(taken, 2) << "the merge that brought the packet";
    EXPECT_LT(taken, 8);
    EXPECT_EQ(failed, 8 - taken) << run.log;
    EXPECT_NE(run.log.find("action " + std::to_string(taken + 1) + " (drop)"), std::string::npos)
        << "the first drop after the packet is named";
}

// One seeded script (drops, a rewarded video, an ad that finds no fill, an error line) against
// two fresh seeded servers on fresh data directories: the same report but for wall_seconds,
// the same journals, the same picture.
TEST_F(SimulatedClockScenarioTest, ASeededScriptAgainstASeededServerReplaysExactly) {
    const json script = {
        {"seed", 9},
        {"actions",
         {{{"at", 0.2}, {"wait", {{"player_id", {{"min", 1}}}}}},
          {{"at", 0.5}, {"drop", {{"x", -2.5}, {"level", 3}}}},
          {{"at", 1.0}, {"drop", {{"x", -2.4}, {"level", 3}}}},
          {{"at", 1.5}, {"drop", {{"x", 2.0}}}},
          {{"at", 2.0}, {"wait", {{"ad_reward_ready", true}}}},
          {{"at", 2.0}, {"ad", "reward"}},
          {{"at", 2.0}, {"wait", {{"ads_rewarded", 1}}}},
          {{"at", 2.0}, {"click", "AdOverlay/close"}},
          // At once again: the next video has not loaded yet, so the player gets the tip.
          {{"at", 2.0}, {"ad", "reward"}},
          {{"at", 2.0}, {"expect", {{"toast", "视频还没准备好，请稍后再试"}}}},
          {{"at", 14}, {"drop", {{"x", 1.0}}}},
          {{"at", 21}, {"quit", true}}}}};
    json reports[2];
    std::string journals[2], shots[2];
    for (int i = 0; i < 2; ++i) {
        const std::string name = "replay" + std::to_string(i);
        // The reward layer's first look for a packet fails: an error line, which is reported.
        auto server = Server(
            name, [](json& group) { group["openErrorReport"] = true; },
            {{"/api/look/ad/v2", brimo::devserver::FaultKind::Http500, 1}});
        const Outcome run = Play(name, script,
                                 Online(*server) + " --screenshot '" +
                                     (Data(name) / "end.png").string() + "'");
        EXPECT_EQ(run.exitCode, 0) << run.log;
        reports[i] = run.report;
        reports[i].erase("wall_seconds");
        journals[i] = ReadText(Data(name) / "analytics.jsonl") +
                      ReadText(Data(name) / "notifications.jsonl");
        shots[i] = ReadText(Data(name) / "end.png");
    }
    EXPECT_EQ(reports[0], reports[1]);
    EXPECT_GE(reports[0]["drops"].get<int>(), 3);
    EXPECT_EQ(reports[0]["ads_rewarded"], 1);
    EXPECT_EQ(reports[0]["errors"], 0) << "a desktop without an IMEI logs no error";
    EXPECT_FALSE(journals[0].empty());
    EXPECT_EQ(journals[0], journals[1]);
    EXPECT_FALSE(shots[0].empty());
    EXPECT_EQ(shots[0], shots[1]);
}

}  // namespace
