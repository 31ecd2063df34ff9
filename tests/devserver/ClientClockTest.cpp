/*
 * Checks that the devserver takes its time from the X-Brimo-Clock request header when the client
 * clock option is on, and ignores the header when it is off. The tests that need the option set
 * clientClock_ before start, log a player in at kSessionMs, then send requests whose header times
 * stand in for waiting. Replies show the timed rules at work, and the admin lists show which time
 * was stored: one near kSessionMs came from a header, while kStartMs is the server's own clock.
 */
#include "tests/devserver/DevServerFixture.h"

namespace brimo::devserver::test {
namespace {

using nlohmann::json;

constexpr std::int64_t kDayMs = 86'400'000;
// 2026-01-05T08:00:00Z: far from the fixture's own clock, which never moves here.
constexpr std::int64_t kSessionMs = 1'767'600'000'000;

// Adds requests with a chosen clock header to the fixture. The server must be started first, since
// the helpers ask server_ for its port.
class ClientClockTest : public DevServerFixture {
  protected:
    /// A reward request at client time `atMs` (no header when negative); answers the reply.
    json callAt(const std::string& path, json body, std::int64_t atMs,
                const std::string& device = "device-A") {
        auto res = send(path, body.dump(), atMs < 0 ? "" : std::to_string(atMs), device);
        EXPECT_TRUE(res) << path;
        if (!res) return nullptr;
        EXPECT_EQ(res->status, 200) << path << ": " << res->body;
        return json::parse(res->body, nullptr, false);
    }
    // Returns the raw result, so a test can expect a status other than 200, which callAt counts as
    // a failure. The clock is text so that malformed values can be sent too.
    httplib::Result send(const std::string& path, const std::string& body, const std::string& clock,
                         const std::string& device = "device-A") {
        httplib::Client cli("127.0.0.1", server_->port());
        httplib::Headers headers{{"gamePackage", kPackage}, {"deviceudid", device}};
        if (!clock.empty()) headers.emplace("X-Brimo-Clock", clock);
        return cli.Post(path, headers, body, "application/json");
    }
    std::int64_t loginAt(std::int64_t atMs) {
        return callAt("/api/login/v2", {{"userID", 0}}, atMs)["id"].get<std::int64_t>();
    }
};

TEST_F(ClientClockTest, TheRequestsClockDrivesEveryTimedRule) {
    struct Step {
        const char* path;
        json body;          ///< "userID" is added
        std::int64_t atMs;  ///< after the login's kSessionMs
        const char* key;
        json expected;
    };
    struct Case {
        const char* name;
        // Edits generousEconomy() in place, so a case names just the settings its rule depends on.
        void (*economy)(EconomyConfig&);
        std::vector<Step> steps;
    };
    // Packets: the grant at 0 blocks the next one for the full interval, so 9999 ms gets none and
    // 10000 ms does. Gold: by 12 s five steps of 3 s are due, 5 x 10 = 50; the repeat gets one
    // piece ahead, 60; at 15 s one more step is due, which makes 70.
    const Case cases[] = {
        {"packet grant interval",
         [](EconomyConfig& e) { e.minGrantIntervalMs = 10'000; },
         {{"/api/look/ad/v2", json::object(), 0, "hasRedPacket", true},
          {"/api/cash/v2", json::object(), 0, "hasRedPacket", false},
          {"/api/look/ad/v2", json::object(), 9'999, "hasRedPacket", false},
          {"/api/look/ad/v2", json::object(), 10'000, "hasRedPacket", true}}},
        {"gold pacing",
         [](EconomyConfig& e) {
             e.goldIntervalMs = 3000;
             e.goldAmounts = {10};
             e.goldListLength = 5;
         },
         {{"/api/gold/list", {{"useCount", 5}}, 12'000, "currentGold", 50},  // 0, 3, ... 12 s
          {"/api/gold/list", {{"useCount", 5}}, 12'000, "currentGold", 60},  // one ahead only
          {"/api/gold/list", {{"useCount", 5}}, 15'000, "currentGold", 70}}},
        {"bubble UTC day",
         [](EconomyConfig& e) {
             e.bubblesPerDay = 1;
             e.bubbleGoldMin = e.bubbleGoldMax = 100;
         },
         {{"/api/bubble/receive", json::object(), 0, "gold", 100},
          {"/api/bubble/receive", json::object(), 1000, "gold", 0},
          // 08:00 + 16 h is midnight UTC: a new day's bubbles.
          {"/api/bubble/receive", json::object(), 16 * 3'600'000 - 1, "gold", 0},
          {"/api/bubble/receive", json::object(), 16 * 3'600'000, "gold", 100}}},
    };
    clientClock_ = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stop();
        // Each case needs a player without grants or gold from the case before. The data is
        // removed while the server is stopped, and the next start brings in the case's economy.
        std::filesystem::remove_all(dir_ / "data");
        auto economy = generousEconomy();
        c.economy(economy);
        start(economy);
        const auto id = loginAt(kSessionMs);
        for (const auto& s : c.steps) {
            SCOPED_TRACE(s.atMs);
            auto body = s.body;
            body["userID"] = id;
            EXPECT_EQ(callAt(s.path, body, kSessionMs + s.atMs)[s.key], s.expected);
        }
    }
}

TEST_F(ClientClockTest, StoredTimesAreTheRequestsClock) {
    clientClock_ = true;
    auto economy = generousEconomy();
    economy.cashLimit = 1;
    // Equal bounds fix the packet at 100 cents, so the balance behind the withdrawal below is
    // known.
    economy.firstPacketMinCents = economy.firstPacketMaxCents = 100;
    start(economy);
    const auto id = loginAt(kSessionMs);
    callAt("/api/look/ad/v2", {{"userID", id}}, kSessionMs);
    callAt("/api/cash/v2", {{"userID", id}}, kSessionMs);
    const json order = {{"userID", id},
                        {"cashNum", 1},
                        {"realName", "张三"},
                        {"aliPayAccount", "zs@example.com"},
                        {"phoneNumber", "13812345678"}};
    ASSERT_EQ(callAt("/api/cash/trigger/v2", order, kSessionMs + 5)["isCash"], true);
    // The record is asked for at +6 but must show +5, the time of the order, and as a string.
    EXPECT_EQ(callAt("/api/cash/record/v2", {{"userID", id}}, kSessionMs + 6)["createTime"],
              std::to_string(kSessionMs + 5));
    const auto player = admin("/admin/players").at(0);
    EXPECT_EQ(player["createdMs"], kSessionMs);
    EXPECT_EQ(send("/report/event", R"({"eventName":"e"})", std::to_string(kSessionMs + 7))->status,
              200);
    EXPECT_EQ(admin("/admin/events").at(0)["receivedMs"], kSessionMs + 7);
    // Without the header a request has the server's time.
    EXPECT_EQ(send("/report/event", R"({"eventName":"e"})", "")->status, 200);
    EXPECT_EQ(admin("/admin/events").at(0)["receivedMs"], kStartMs);
}

TEST_F(ClientClockTest, AMalformedClockIsRefusedAndNothingHappens) {
    clientClock_ = true;
    start();
    // Signs, fractions and hex are refused, and so is the last value for its 17 digits; a clock of
    // 16 digits is accepted further down.
    for (const char* bad : {"abc", "12a", "-5", "1.5", "+12", "0x10", "12345678901234567"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(send("/api/login/v2", R"({"userID":0})", bad)->status, 400);
        EXPECT_EQ(send("/report/event", R"({"eventName":"e"})", bad)->status, 400);
    }
    httplib::Client cli("127.0.0.1", server_->port());
    // Headers is a multimap, so both clocks are sent. Each value alone is well formed; the
    // repetition is what gets the request refused.
    const httplib::Headers twice{{"gamePackage", kPackage},
                                 {"deviceudid", "device-A"},
                                 {"X-Brimo-Clock", "1"},
                                 {"X-Brimo-Clock", "2"}};
    EXPECT_EQ(cli.Post("/api/login/v2", twice, R"({"userID":0})", "application/json")->status, 400);
    EXPECT_TRUE(admin("/admin/players").empty());
    EXPECT_TRUE(admin("/admin/events").empty());
    EXPECT_EQ(send("/api/login/v2", R"({"userID":0})", "9999999999999999")->status, 200);
    EXPECT_EQ(admin("/admin/players").at(0)["createdMs"], 9'999'999'999'999'999);
}

TEST_F(ClientClockTest, WithoutTheOptionTheHeaderIsIgnored) {
    auto economy = generousEconomy();
    economy.minGrantIntervalMs = 10'000;
    start(economy);
    EXPECT_EQ(send("/api/login/v2", R"({"userID":0})", "not a clock")->status, 200);
    const auto id = loginAt(kSessionMs);
    EXPECT_EQ(admin("/admin/players").at(0)["createdMs"], kStartMs);
    callAt("/api/look/ad/v2", {{"userID", id}}, kSessionMs);
    callAt("/api/cash/v2", {{"userID", id}}, kSessionMs);
    // The header claims a day later, but the server's clock has not moved, so the 10 s interval
    // since the first grant is still running.
    EXPECT_EQ(callAt("/api/look/ad/v2", {{"userID", id}}, kSessionMs + kDayMs)["hasRedPacket"],
              false);
}

}  // namespace
}  // namespace brimo::devserver::test
