/*
 * Arms faults through the admin endpoint or before the server starts, then checks what the next
 * requests to the chosen path receive. A fault either replaces the answer, so the request changes
 * no player, or delays a request that is then processed as usual. Player state read back through a
 * later login tells the two apart. Delays are recorded by the fixture rather than slept, so their
 * lengths can be compared exactly.
 */
#include "tests/devserver/DevServerFixture.h"

namespace brimo::devserver::test {
namespace {

using nlohmann::json;

class FaultTest : public DevServerFixture {
  protected:
    httplib::Result arm(const json& body) {
        httplib::Client cli("127.0.0.1", server_->port());
        return cli.Post("/admin/fault", body.dump(), "application/json");
    }
    // Login creates the player and the ad request grants the packet; this relies on the fixture's
    // economy, where the grant probability is 1.
    std::int64_t playerHoldingAPacket() {
        const auto id = login("device-A")["id"].get<std::int64_t>();
        call("/api/look/ad/v2", {{"userID", id}, {"currentPassedID", -1}});
        return id;
    }
    httplib::Result open(std::int64_t id) {
        return post("/api/cash/v2", json{{"userID", id}}.dump());
    }
};

struct FaultCase {
    const char* kind;
    int status;
    bool processed;  ///< the request still reaches the economy
    // The lambdas in the table capture nothing, which is what lets them convert to this plain
    // function pointer.
    bool (*bodyOk)(const std::string&);
};

TEST_F(FaultTest, EachKindAnswersTheNextCountRequestsOfItsPathOnly) {
    const FaultCase cases[] = {
        {"http500", 500, false, [](const std::string&) { return true; }},
        {"empty", 200, false, [](const std::string& b) { return b.empty(); }},
        {"malformed", 200, false,
         [](const std::string& b) {
             // The emptiness check keeps this case distinct from the "empty" kind, as an empty
             // text is not valid JSON either.
             return !b.empty() && json::parse(b, nullptr, false).is_discarded();
         }},
        {"tips", 200, false,
         [](const std::string& b) {
             return b.rfind("TIPS", 0) == 0 && b.substr(5) == "服务器繁忙，请稍后再试";
         }},
        {"delay", 200, true,
         [](const std::string& b) { return json::parse(b).contains("redMoney"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each kind begins with a new database. The stop() at the end of the loop body has already
        // shut the previous server down, so its files are not in use here.
        std::filesystem::remove_all(dir_ / "data");
        start();
        const auto id = playerHoldingAPacket();
        auto armed =
            arm({{"path", "/api/cash/v2"}, {"kind", c.kind}, {"count", 2}, {"delay_ms", 250}});
        ASSERT_TRUE(armed);
        ASSERT_EQ(armed->status, 200) << armed->body;

        for (int i = 0; i < 2; ++i) {
            auto res = open(id);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, c.status);
            if (c.processed && i == 1) continue;  // the packet was paid by the first one
            EXPECT_TRUE(c.bodyOk(res->body)) << res->body;
        }
        // Other paths are not affected while the fault is armed, and it is used up now.
        EXPECT_EQ(login("device-A", id)["hasRedPacket"], !c.processed);
        // The count of 2 is spent, so this request goes through. For kinds that replaced the
        // answer, it is the one that pays the packet and makes sumCash positive.
        auto after = open(id);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->status, 200);
        EXPECT_GT(login("device-A", id)["sumCash"].get<double>(), 0.0);
        // Recorded delays survive a restart of the server, so the delay case must stay last: the
        // cases before it expect none.
        EXPECT_EQ(sleeps().size(), c.processed ? 2u : 0u);
        stop();
    }
}

TEST_F(FaultTest, DelayWaitsTheAskedTime) {
    start();
    login("device-A");
    arm({{"path", "/api/login/v2"}, {"kind", "delay"}, {"count", 1}, {"delay_ms", 1234}});
    login("device-A");
    login("device-A");
    // The first login came before arming and the third after the single count was used, so only
    // the second was delayed.
    EXPECT_EQ(sleeps(), (std::vector<std::int64_t>{1234}));
}

TEST_F(FaultTest, FaultsArmedAtStartAlsoCoverConfigDocuments) {
    faultsAtStart_ = {FaultSwitches::parse("/config/cn/GameConfig.json=http500:1"),
                      FaultSwitches::parse("/api/login/v2=tips:1")};
    start();
    auto login1 = post("/api/login/v2", R"({"userID":0})");
    EXPECT_EQ(login1->body.rfind("TIPS:", 0), 0u);
    // The TIPS answer took the place of the login, so no player was created.
    EXPECT_TRUE(admin("/admin/players").empty());
    auto res = get("/config/cn/GameConfig.json?v=1.0.0&t=1700000000000");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    res = get("/config/cn/GameConfig.json?v=1.0.0&t=1700000000000");
    EXPECT_EQ(res->status, 404);  // served normally: no document in the fixture folder
}

TEST_F(FaultTest, ZeroCountSwitchesAFaultOffAndTheListShowsWhatIsArmed) {
    start();
    arm({{"path", "/api/login/v2"}, {"kind", "http500"}, {"count", 3}});
    arm({{"path", "/api/gold/list"}, {"kind", "empty"}, {"count", 1}});
    auto list = admin("/admin/faults");
    ASSERT_EQ(list.size(), 2u);
    // The list is in path order, not arming order: the gold path was armed second but comes first.
    EXPECT_EQ(list[0]["path"], "/api/gold/list");
    EXPECT_EQ(list[1]["count"], 3);

    // A zero count removes the entry instead of arming it, so the login below is processed
    // normally.
    arm({{"path", "/api/login/v2"}, {"kind", "http500"}, {"count", 0}});
    EXPECT_EQ(admin("/admin/faults").size(), 1u);
    EXPECT_GE(login("device-A")["id"].get<std::int64_t>(), 100001);
}

TEST_F(FaultTest, BadFaultRequestsAreRefused) {
    start();
    // In order: an unknown kind, a path without its leading slash, a missing count, a negative
    // count, a delay given as text, and a body that is not JSON.
    for (const char* body :
         {R"({"path":"/api/cash/v2","kind":"explode","count":1})",
          R"({"path":"api/cash/v2","kind":"empty","count":1})",
          R"({"path":"/api/cash/v2","kind":"empty"})",
          R"({"path":"/api/cash/v2","kind":"empty","count":-1})",
          R"({"path":"/api/cash/v2","kind":"delay","count":1,"delay_ms":"5"})", "not json"}) {
        httplib::Client cli("127.0.0.1", server_->port());
        auto res = cli.Post("/admin/fault", body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << body;
    }
    EXPECT_TRUE(admin("/admin/faults").empty());
}

}  // namespace
}  // namespace brimo::devserver::test
