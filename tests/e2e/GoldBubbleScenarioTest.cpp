/*
 * Runs the whole program as a child process against an in-process server and checks that
 * independent accounts of one session agree: the JSON report on standard output, the game's own
 * log, and the server's admin view. The fixture writes adjusted copies of the configuration and
 * starts the server; the test turns a list of timed actions into a script file, hands its path and
 * the server's address to the program, and reads the results once the child has exited. The server
 * has to stay up until the players are queried afterwards, so it is stopped only in teardown.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "devserver/DevServer.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using brimo::devserver::DevServer;
using brimo::devserver::DevServerOptions;
using nlohmann::json;

// Merges fly coins from the list the login handed out into the gold counter; the bubble comes
// up, is tapped, the server pays it, and closing the reward window flies that gold in too.
// The server here keeps its own clock while the game's runs simulated, so both gold pacings
// are off; the bubble comes after 3 simulated seconds.
class GoldBubbleScenarioTest : public ::testing::Test {
  protected:
    // BRIMO_ASSETS must be set, since a path cannot be built from the null that getenv returns
    // otherwise. The adjusted configuration is written before the server is pointed at it and
    // started.
    void SetUp() override {
        const fs::path source = fs::path(std::getenv("BRIMO_ASSETS")) / "Configs/GameConfig";
        fs::create_directories(dir_ / "config");
        for (const char* name : {"GameConfig.json", "GameConfig_cn.json"}) {
            std::ifstream in(source / name);
            json doc = json::parse(in);
            for (json& group : doc["configs"]) {
                group["redPacketConfig"]["abroad_GoldInterval"] = 0;
                group["redPacketConfig"]["abroad_BubbleInterval"] = 3;
                // The first merges must not open a red packet over the board.
                group["startMergeCountShowRed"] = 100;
            }
            std::ofstream(dir_ / "config" / name) << doc.dump();
        }
        DevServerOptions o;
        // Port 0 lets the system pick a free port, so parallel runs do not collide; the real one
        // is read back through port() and baseUrl().
        o.port = 0;
        o.dbPath = dir_ / "devserver.db";
        o.configDir = dir_ / "config";
        o.seed = 7;
        o.economy.goldIntervalMs = 0;
        o.log = [](const std::string&) {};
        server_ = std::make_unique<DevServer>(o);
        server_->start();
    }
    void TearDown() override { server_->stop(); }

    // A failed request gives a null value, whose size is 0, so the caller's check for exactly one
    // player fails instead of an exception ending the test.
    json Players() {
        httplib::Client client("127.0.0.1", server_->port());
        auto res = client.Get("/admin/players");
        return res ? json::parse(res->body, nullptr, false) : json();
    }

    brimo::test::TempDir dir_;
    std::unique_ptr<DevServer> server_;
};

TEST_F(GoldBubbleScenarioTest, MergesFlyCoinsIntoTheCounterAndATappedBubbleIsPaid) {
    const std::string flight = (dir_ / "flight.png").string();
    const std::string reward = (dir_ / "reward_window.png").string();
    const std::string goldWindow = (dir_ / "gold_window.png").string();
    const json script = {
        {"seed", 5},
        {"actions",
         json::array({
             {{"at", 0.2}, {"wait", {{"player_id", {{"min", 1}}}}}},
             {{"at", 0.5}, {"drop", {{"x", -2.5}, {"level", 3}}}},
             {{"at", 1.0}, {"drop", {{"x", -2.4}, {"level", 3}}}},
             {{"at", 1.0}, {"wait", {{"merges", {{"min", 1}}}}}},
             {{"at", 1.0}, {"sleep", 0.9}},
             {{"at", 1.0}, {"screenshot", flight}},
             {{"at", 1.0}, {"wait", {{"gold", {{"min", 1}}}}}},
             {{"at", 4.0}, {"drop", {{"x", 2.5}, {"level", 2}}}},
             {{"at", 4.5}, {"drop", {{"x", 2.4}, {"level", 2}}}},
             {{"at", 4.5}, {"wait", {{"merges", {{"min", 2}}}}}},
             {{"at", 4.5}, {"sleep", 2.6}},
             {{"at", 4.5}, {"click", "moveArea/clickBtn"}},
             {{"at", 4.5}, {"wait", {{"bubbles_paid", 1}}}},
             {{"at", 4.5}, {"sleep", 0.5}},
             {{"at", 4.5}, {"screenshot", reward}},
             {{"at", 4.5}, {"click", "ReceiveGoldWindow/Panel/confirmBtn"}},
             {{"at", 4.5}, {"sleep", 2.6}},
             {{"at", 4.5}, {"click", "allObj/show2Btn"}},
             {{"at", 4.5}, {"sleep", 0.5}},
             {{"at", 4.5}, {"screenshot", goldWindow}},
             {{"at", 4.5}, {"quit", true}},
         })}};
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the program starts.
    std::ofstream(dir_ / "script.json") << script.dump();

    const std::string base = server_->baseUrl();
    const fs::path data = dir_ / "data";
    std::ostringstream cmd;
    // The single quotes matter: an unquoted & in the configuration address would end the shell
    // command there and run it in the background.
    cmd << "'" << BRIMO_PROGRAM << "' --headless --lang cn --data-dir '" << data.string()
        << "' --script '" << (dir_ / "script.json").string() << "' --config-url '" << base
        << "/config/cn/GameConfig.json?v={0}&t={1}' --server-url '" << base << "/api' 2>/dev/null";
    FILE* out = popen(cmd.str().c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text, last;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, out)) text += buf;
    // pclose waits for the child, so the log opened next is complete. It returns a wait status,
    // not an exit code, hence the macros below.
    const int status = pclose(out);
    std::ifstream logFile(data / "brimo.log");
    const std::string log((std::istreambuf_iterator<char>(logFile)), {});
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    std::istringstream lines(text);
    // Other output may surround the report, so the last line starting with a brace wins. With
    // none, last stays empty, the parse is discarded and the is_object check fails.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.front() == '{') last = line;
    const json report = json::parse(last, nullptr, false);
    ASSERT_TRUE(report.is_object()) << text;

    // What the two merges paid, as the keeper logged it, and what the server paid the bubble.
    int listGold = 0, paidAmounts = 0;
    // Only the number after the colon is captured: "ShowGoldReward1:25" would add 25 to the sum.
    const std::regex paid("ShowGoldReward[0-9]+:([0-9]+)");
    for (std::sregex_iterator it(log.begin(), log.end(), paid), end; it != end; ++it) {
        listGold += std::stoi((*it)[1]);
        ++paidAmounts;
    }
    EXPECT_EQ(paidAmounts, 2) << "one amount per merge";
    const json players = Players();
    ASSERT_EQ(players.size(), 1u);
    const int bubbleGold = players[0]["gold"];
    EXPECT_GE(bubbleGold, 100) << "the server paid the bubble";
    EXPECT_LE(bubbleGold, 500);
    EXPECT_EQ(players[0]["bubblesLeft"], 9);

    EXPECT_EQ(report["bubbles_paid"], 1);
    // The counter must hold both sources exactly once: 40 from the merges and 150 from the bubble
    // would have to show 190.
    EXPECT_EQ(report["gold"], listGold + bubbleGold) << log;
    EXPECT_EQ(report["merges"], 2);
    // Two plain strings in the braces make a JSON array, so the order of the windows is checked as
    // well.
    EXPECT_EQ(report["open_windows"], json({"MainWindow", "GoldInfoWindow"}));
    EXPECT_EQ(log.find("捕获到消息错误"), std::string::npos) << "every answer was read";
    EXPECT_NE(log.find("clickBubblePlane"), std::string::npos) << "tracked";
    EXPECT_NE(log.find("clickGoldPlane"), std::string::npos);
    for (const std::string& picture : {flight, reward, goldWindow})
        EXPECT_TRUE(fs::exists(picture)) << picture;

    // The balance notification is not posted with no money; the reminders are scheduled.
    EXPECT_NE(log.find("添加推送"), std::string::npos);

    // The target directory must already exist, because copy_file does not create it; overwriting
    // lets repeated runs use the same one.
    if (const char* keep = std::getenv("BRIMO_KEEP_SCREENSHOTS"))
        for (const std::string& picture : {flight, reward, goldWindow})
            fs::copy_file(picture, fs::path(keep) / fs::path(picture).filename(),
                          fs::copy_options::overwrite_existing);
}

}  // namespace
