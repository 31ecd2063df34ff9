#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
using brimo::test::Outcome;
using nlohmann::json;

// What the player types into the payout form; none of it may reach the game's log.
constexpr const char* kName = "张三";
constexpr const char* kAccount = "zhangsan@example.com";
constexpr const char* kPhone = "13800138000";

/// The program against a development server on an ephemeral port: merges bring a red packet,
/// a rewarded video of the simulated mediation network opens it (its countdown pays, its close
/// button takes it away), and a withdrawal is accepted.
class RedPacketScenarioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DevServerOptions o;
        o.port = 0;
        o.dbPath = dir_ / "devserver.db";
        o.configDir = fs::path(std::getenv("BRIMO_ASSETS")) / "Configs/GameConfig";
        o.seed = 7;
        // Every ask is granted, at once; a withdrawal needs 1 yuan, which packets of a fifth
        // of what is missing soon reach.
        o.economy.cashLimit = 1;
        o.economy.packetShare = 0.2;
        o.economy.grantProbability = 1.0;
        o.economy.minGrantIntervalMs = 0;
        o.log = [](const std::string&) {};
        server_ = std::make_unique<DevServer>(o);
        server_->start();
        base_ = server_->baseUrl();
    }

    /// One headless run on the test's data directory, bounded by `frames` or by `script`.
    Outcome Play(int frames, const json& script = {}) {
        std::ostringstream args;
        args << "--seed 5 --lang cn --config-url '" << base_
             << "/config/cn/GameConfig.json?v={0}&t={1}' --server-url '" << base_ << "/api'";
        if (frames > 0) args << " --frames " << frames;
        if (!script.is_null()) {
            const fs::path file = dir_ / "script.json";
            std::ofstream(file) << script.dump(1);
            args << " --script '" << file.string() << "'";
        }
        return brimo::test::RunProgram(dir_ / "data", args.str());
    }

    json Admin(const std::string& view) {
        httplib::Client client("127.0.0.1", server_->port());
        auto res = client.Get(("/admin/" + view).c_str());
        return res ? json::parse(res->body, nullptr, false) : json();
    }
    json Player() {
        json players = Admin("players");
        return players.is_array() && players.size() == 1 ? players[0] : json();
    }
    json Reward(const std::string& path, const json& body) {
        httplib::Client client("127.0.0.1", server_->port());
        httplib::Headers headers{{"gamePackage", "cn.vexa.brimomerge"}, {"deviceudid", device_}};
        auto res = client.Post(("/api/" + path).c_str(), headers, body.dump(), "application/json");
        return res ? json::parse(res->body, nullptr, false) : json();
    }
    /// Raises the player's balance on the server to at least `yuan`: the server's admin view
    /// has no call for it, so its device opens packets through the reward exchanges itself.
    double RaiseBalance(double yuan) {
        double balance = Player()["sumCash"];
        for (int i = 0; i < 500 && balance < yuan; ++i) {
            Reward("look/ad/v2", {{"userID", player_}, {"currentPassedID", -1}});
            balance = Reward("cash/v2", {{"userID", player_}})["sumCash"];
        }
        return balance;
    }
    std::string Shot(const std::string& name) const { return (dir_ / name).string(); }

    brimo::test::TempDir dir_;
    std::unique_ptr<DevServer> server_;
    std::string base_;
    int player_ = 0;
    std::string device_;
};

TEST_F(RedPacketScenarioTest, MergesBringAPacketARewardedVideoOpensItAndMoneyIsWithdrawn) {
    // A first run makes the player; then the player is no longer new, so Open needs the ad.
    Outcome first = Play(90);
    ASSERT_EQ(first.exitCode, 0) << first.log;
    player_ = first.report["player_id"];
    ASSERT_GE(player_, 100001);
    device_ = Player()["device"];
    ASSERT_GE(RaiseBalance(0.5), 0.5);
    ASSERT_LT(Player()["sumCash"].get<double>(), 1.0) << "the withdrawal comes later";

    json drops = json::array();
    double at = 1.0;
    // Five pairs merge into the packet; a drop while its panel covers the board would wait
    // for the board and fail the run.
    for (double x : {-2.6, 2.6, -1.3, 1.3, 0.0}) {
        for (double dx : {0.0, 0.05})
            drops.push_back({{"at", at}, {"drop", {{"x", x + dx}, {"level", 1}}}});
        at += 1.0;
    }
    json open = {{"actions", drops}};
    auto& steps = open["actions"];
    const double t = at;
    steps.push_back({{"at", t}, {"wait", {{"red_panel", "waitOpen"}}}});
    steps.push_back({{"at", t}, {"sleep", 2.5}});  // the close button comes after 2 s
    steps.push_back({{"at", t}, {"screenshot", Shot("wait_open.png")}});
    steps.push_back({{"at", t}, {"wait", {{"ad_reward_ready", true}}}});
    steps.push_back({{"at", t}, {"click", "RedEnvelope/waitOpen/waitOpenClickButton"}});
    steps.push_back({{"at", t}, {"wait", {{"ads_rewarded", 1}}}});
    steps.push_back({{"at", t}, {"screenshot", Shot("rewarded_video.png")}});
    steps.push_back({{"at", t}, {"click", "AdOverlay/close"}});
    steps.push_back({{"at", t}, {"wait", {{"red_panel", "haveOpen"}, {"red_opened", 1}}}});
    steps.push_back({{"at", t}, {"sleep", 0.8}});
    steps.push_back({{"at", t}, {"screenshot", Shot("opened.png")}});
    steps.push_back({{"at", t}, {"click", "RedEnvelope/haveOpen/haveOpenClose"}});
    steps.push_back({{"at", t}, {"wait", {{"red_panel", ""}}}});
    steps.push_back({{"at", t}, {"sleep", 3}});  // the money flight pays the balance
    steps.push_back({{"at", t}, {"quit", true}});
    // The drops need this long at most before the packet comes.
    ASSERT_LT(t, 20);

    const int openedBefore = Player()["packetsOpened"];
    Outcome opened = Play(0, open);
    ASSERT_EQ(opened.exitCode, 0) << opened.log;
    const json& r = opened.report;
    EXPECT_EQ(r["drops"], 10) << "the board took every drop";
    EXPECT_EQ(r["ads_shown"]["reward"], 1) << "opened through the simulated network's video";
    EXPECT_EQ(r["ads_rewarded"], 1);
    EXPECT_EQ(r["red_opened"], 1);
    EXPECT_EQ(r["red_held"], false);
    EXPECT_EQ(r["red_panel"], "");
    const json afterOpen = Player();
    EXPECT_EQ(afterOpen["packetsOpened"].get<int>(), openedBefore + 1);
    EXPECT_EQ(r["money"], afterOpen["sumCash"]) << "the balance the server paid is stored";
    // The amount on the opened panel is the one of the server's answer.
    const std::string marker = "\"redMoney\":";
    const std::size_t answer = opened.log.rfind(marker);
    ASSERT_NE(answer, std::string::npos) << opened.log;
    const std::size_t from = answer + marker.size();
    const std::string redMoney =
        opened.log.substr(from, opened.log.find_first_of(",}", from) - from);
    EXPECT_EQ(r["red_amount"], redMoney + "元");
    EXPECT_GT(std::stod(redMoney), 0);
    EXPECT_TRUE(fs::exists(Shot("wait_open.png")));
    EXPECT_TRUE(fs::exists(Shot("opened.png")));
    EXPECT_TRUE(fs::exists(Shot("rewarded_video.png")));

    // Above the limit: a surplus of 0 would leave the device's balance as it was.
    const double balance = RaiseBalance(1.05);
    ASSERT_GE(balance, 1.05);

    json withdraw = {{"actions", json::array()}};
    auto& w = withdraw["actions"];
    auto step = [&w](json action) {
        action["at"] = 0.5;
        w.push_back(std::move(action));
    };
    step({{"wait", {{"money", {{"min", balance - 0.001}}}}}});  // the login brought it home
    step({{"click", "RedEnvelope/getCash"}});
    step({{"wait", {{"red_panel", "haveOpen"}}}});
    step({{"sleep", 0.6}});
    step({{"click", "RedEnvelope/haveOpen/haveOpenGetCashImg"}});
    step({{"wait", {{"red_panel", "fillInfo"}}}});
    step({{"sleep", 0.6}});
    step({{"type", {{"control", "RedEnvelope/fillInfo/nameInput"}, {"text", kName}}}});
    step({{"type", {{"control", "RedEnvelope/fillInfo/acountInput"}, {"text", kAccount}}}});
    step({{"type", {{"control", "RedEnvelope/fillInfo/PhoneRow/phoneInput"}, {"text", kPhone}}}});
    step({{"sleep", 0.1}});
    step({{"screenshot", Shot("form.png")}});
    step({{"click", "RedEnvelope/fillInfo/Submit"}});
    step({{"wait", {{"red_panel", "SubInfo"}, {"red_record", true}}}});
    step({{"sleep", 0.6}});
    step({{"screenshot", Shot("submitted.png")}});
    step({{"click", "RedEnvelope/SubInfo/Close"}});
    step({{"wait", {{"red_panel", "haveOpen"}}}});
    step({{"click", "RedEnvelope/haveOpen/haveOpenClose"}});
    step({{"wait", {{"red_panel", ""}}}});
    step({{"click", "RedEnvelope/cashRecordBtn"}});
    step({{"wait", {{"red_panel", "cashRecord"}}}});
    step({{"sleep", 0.6}});
    step({{"screenshot", Shot("record.png")}});
    step({{"quit", true}});

    Outcome withdrawn = Play(0, withdraw);
    ASSERT_EQ(withdrawn.exitCode, 0) << withdrawn.log;
    const json orders = Admin("withdrawals");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]["kind"], "cash");
    EXPECT_EQ(orders[0]["amount"], 100) << "the limit, in cents";
    EXPECT_EQ(orders[0]["playerId"], player_);
    EXPECT_NEAR(Player()["sumCash"].get<double>(), balance - 1.0, 0.005);
    EXPECT_EQ(withdrawn.report["money"], Player()["sumCash"]) << "the balance after it";
    EXPECT_EQ(withdrawn.report["red_record"], true);
    EXPECT_EQ(withdrawn.report["red_panel"], "cashRecord");
    EXPECT_EQ(withdrawn.report["toast"], "");
    for (const char* typed : {kName, kAccount, kPhone})
        EXPECT_EQ(withdrawn.log.find(typed), std::string::npos) << typed << " was logged";
    for (const char* shot : {"form.png", "submitted.png", "record.png"})
        EXPECT_TRUE(fs::exists(Shot(shot))) << shot;
}

}  // namespace
