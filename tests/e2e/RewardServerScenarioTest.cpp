/*
 * Runs the whole program headless, as its own process, against a seeded development server on
 * loopback and checks the report and log each run leaves. One data directory serves every run of a
 * test, so what one run stores is what the next starts from. The tests step in between runs: they
 * ask the server for a packet as the player's device, arm a fault for the next request, or stop
 * the server. The server must be started first, because the program's arguments are built from its
 * address.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "devserver/DevServer.h"
#include "tests/e2e/ProgramRun.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using brimo::devserver::DevServer;
using brimo::devserver::DevServerOptions;
using brimo::devserver::Fault;
using brimo::devserver::FaultKind;
using brimo::test::Outcome;
using nlohmann::json;

class RewardServerScenarioTest : public ::testing::Test {
  protected:
    void StartServer() {
        DevServerOptions o;
        // Port 0 lets the system pick a free port, so the base URL can only be read after start().
        o.port = 0;
        o.dbPath = dir_ / "devserver.db";
        o.configDir = fs::path(std::getenv("BRIMO_ASSETS")) / "Configs/GameConfig";
        o.seed = 1;
        o.log = [](const std::string&) {};
        server_ = std::make_unique<DevServer>(o);
        server_->start();
        base_ = server_->baseUrl();
    }

    /// One headless run of the program on the test's data directory.
    Outcome Play(int frames, const std::string& screenshot = "") {
        std::ostringstream args;
        // The fixed seed keeps runs comparable. The address is the one saved at start, so after
        // the server stops a run still asks there and finds nobody.
        args << "--seed 5 --lang cn --frames " << frames << " --config-url '" << base_
             << "/config/cn/GameConfig.json?v={0}&t={1}' --server-url '" << base_ << "/api'";
        if (!screenshot.empty()) args << " --screenshot '" << (dir_ / screenshot).string() << "'";
        return brimo::test::RunProgram(dir_ / "data", args.str());
    }

    // Null when no answer came; a null has size 0, so the caller's check for one player fails.
    json Players() {
        httplib::Client client("127.0.0.1", server_->port());
        auto res = client.Get("/admin/players");
        return res ? json::parse(res->body, nullptr, false) : json();
    }

    // Posts as the game would, with the device named in a header, so that the server credits the
    // player that device logged in as.
    json Reward(const std::string& path, const std::string& device, const json& body) {
        httplib::Client client("127.0.0.1", server_->port());
        httplib::Headers headers{{"gamePackage", "cn.vexa.brimomerge"}, {"deviceudid", device}};
        auto res = client.Post(("/api/" + path).c_str(), headers, body.dump(), "application/json");
        return res ? json::parse(res->body, nullptr, false) : json();
    }

    brimo::test::TempDir dir_;
    // Declared after dir_ and so destroyed before it, because the server's database lies in that
    // directory.
    std::unique_ptr<DevServer> server_;
    std::string base_;
};

TEST_F(RewardServerScenarioTest, LoginKeepsThePlayerAcrossRunsAndSurvivesEveryFault) {
    StartServer();
    Outcome first = Play(120, "money_button.png");
    ASSERT_EQ(first.exitCode, 0) << first.log;
    ASSERT_TRUE(first.report.is_object()) << first.log;
    EXPECT_EQ(first.report["remote_config"], true);
    const int player = first.report["player_id"];
    EXPECT_GE(player, 100001) << "logged in";
    EXPECT_EQ(first.report["money"], 0.0);
    EXPECT_EQ(first.report["gold"], 0);
    EXPECT_EQ(first.report["toast"], "");
    EXPECT_TRUE(fs::exists(dir_ / "money_button.png"));

    // The server pays the player a packet; the next login brings the balance home.
    const json players = Players();
    ASSERT_EQ(players.size(), 1u);
    const std::string device = players[0]["device"];
    ASSERT_EQ(Reward("look/ad/v2", device, {{"userID", player}, {"currentPassedID", -1}})
                  ["hasRedPacket"],
              true);
    const double paid = Reward("cash/v2", device, {{"userID", player}})["sumCash"];
    ASSERT_GT(paid, 0);

    // This run must precede the faulted ones: its login stores the paid amount on the device, and
    // that stored amount is what they are expected to show.
    Outcome second = Play(60);
    ASSERT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.report["player_id"], player) << "the same data directory, the same player";
    EXPECT_EQ(second.report["money"], paid);

    struct Case {
        const char* name;
        Fault fault;
        const char* toast;
        const char* logged;
    };
    // Each fault is armed for one request. The delay of 6500 ms outlasts the client's 5 s wait, so
    // it ends as a timeout; an empty answer shows no toast, yet leaves the player not connected.
    const Case cases[] = {
        {"delay", {"/api/login/v2", FaultKind::Delay, 1, 6500}, "网络连接失败!", "Timeout"},
        {"http500", {"/api/login/v2", FaultKind::Http500, 1}, "网络连接失败!", "HTTP 500"},
        {"empty", {"/api/login/v2", FaultKind::Empty, 1}, "", "Network Send====vexa.GCLogin"},
        {"malformed", {"/api/login/v2", FaultKind::Malformed, 1}, "网络连接失败!",
         "捕获到消息错误,类型为:vexa.GCLogin"},
        {"tips", {"/api/login/v2", FaultKind::Tips, 1}, "服务器繁忙，请稍后再试", "收到服务器消息"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_->faults().set(c.fault);
        Outcome run = Play(90);
        ASSERT_EQ(run.exitCode, 0) << run.log;
        ASSERT_TRUE(run.report.is_object());
        EXPECT_EQ(run.report["player_id"], 0) << "not connected this run";
        EXPECT_EQ(run.report["toast"], c.toast);
        EXPECT_NE(run.log.find(c.logged), std::string::npos);
        EXPECT_EQ(run.report["money"], paid) << "stored balances stay";
        EXPECT_EQ(run.report["gold"], 0);
        EXPECT_EQ(run.report["frames"], 90) << "the game plays on";
        EXPECT_GE(run.report["balls"].get<int>(), 1);
    }

    // With the server gone the configuration download fails as well as the login, hence
    // remote_config is false here, while the stored money still shows.
    server_->stop();
    Outcome offline = Play(90);
    ASSERT_EQ(offline.exitCode, 0);
    EXPECT_EQ(offline.report["toast"], "网络连接失败!");
    EXPECT_EQ(offline.report["remote_config"], false);
    EXPECT_EQ(offline.report["money"], paid);
    EXPECT_EQ(offline.report["frames"], 90);
}

// A configuration answer that is no document counts as a failed download: the built-in copy
// starts the reward layer, which logs in, and the next attempt brings the server copy.
TEST_F(RewardServerScenarioTest, AGarbledConfigurationAnswerStillStartsTheRewardLayer) {
    StartServer();
    for (FaultKind kind : {FaultKind::Malformed, FaultKind::Tips}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // The path is matched without the query the program adds. A count of 1 spoils only the
        // first download, and 150 frames leave room for the retry.
        server_->faults().set({"/config/cn/GameConfig.json", kind, 1});
        Outcome run = Play(150);
        ASSERT_EQ(run.exitCode, 0) << run.log;
        ASSERT_TRUE(run.report.is_object()) << run.log;
        EXPECT_NE(run.log.find("use local gameconfig!"), std::string::npos);
        EXPECT_GE(run.report["player_id"].get<int>(), 100001) << "logged in";
        EXPECT_EQ(run.report["remote_config"], true) << "the retry got the server copy";
    }
}

}  // namespace
