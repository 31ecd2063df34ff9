#include <algorithm>
#include <cmath>

#include "devserver/Traffic.h"
#include "tests/devserver/DevServerFixture.h"

namespace brimo::devserver::test {
namespace {

using nlohmann::json;

class ConsoleTest : public DevServerFixture {
  protected:
    /// Economy where the first packet reaches the withdrawal limit of one yuan.
    static EconomyConfig quickWithdrawals() {
        auto e = generousEconomy();
        e.cashLimit = 1;
        e.firstPacketMinCents = 120;
        e.firstPacketMaxCents = 120;
        return e;
    }

    httplib::Result report(const std::string& path, const std::string& body) {
        return post(path, body, "");
    }

    /// (kind, path or name, status or 0) of each timeline entry, in order.
    static std::vector<std::tuple<std::string, std::string, int>> shape(const json& timeline) {
        std::vector<std::tuple<std::string, std::string, int>> out;
        for (const auto& e : timeline) {
            const bool reward = e["kind"] == "reward";
            out.emplace_back(e["kind"], reward ? e["path"] : e["name"],
                             reward ? e["status"].get<int>() : 0);
        }
        return out;
    }
};

TEST_F(ConsoleTest, PageAndViewsAreServedBehindTheAdminGate) {
    start();
    struct Case {
        const char* path;
        httplib::Headers headers;
        int status;
    };
    const Case cases[] = {
        {"/admin/", {}, 200},
        {"/admin/console.js", {}, 200},
        {"/admin/console/players", {}, 200},
        {"/admin/", {{"Origin", "https://evil.example"}}, 403},
        {"/admin/console/players", {{"Origin", "null"}}, 403},
        {"/admin/", {{"Host", "evil.example"}}, 403},
        {"/admin/console/economy", {{"Host", "rebound.example:8730"}}, 403},
        {"/admin/console/players/999999", {}, 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " +
                     (c.headers.empty() ? "" : c.headers.begin()->second));
        httplib::Client cli("127.0.0.1", server_->port());
        const auto res = cli.Get(c.path, c.headers);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
    }
    // The page runs no script but its own and cannot be framed by another page.
    const auto page = get("/admin/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    const auto policy = page->get_header_value("Content-Security-Policy");
    EXPECT_NE(policy.find("script-src 'self'"), std::string::npos) << policy;
    EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
    EXPECT_NE(page->body.find("console.js"), std::string::npos);
    const auto moved = get("/admin");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 308);
    EXPECT_EQ(moved->get_header_value("Location"), "/admin/");
}

TEST_F(ConsoleTest, TimelineHoldsThePlayersExchangesAndReportsInTimeOrder) {
    start();
    const auto id = login("device-A")["id"].get<std::int64_t>();
    login("device-B");
    advance(10);
    const json event = {{"eventName", "level_start"},
                        {"playerId", std::to_string(id)},
                        {"deviceUDID", "tracker-device-A"},
                        {"extendParams", {{"level", "3"}}}};
    ASSERT_EQ(report("/report/event", event.dump())->status, 200);
    advance(10);
    call("/api/look/ad/v2", {{"userID", id}, {"currentPassedID", -1}});
    call("/api/look/ad/v2", {{"userID", 0}}, "device-B");
    // Refused requests are the device's too, whatever stopped them.
    EXPECT_EQ(post("/api/look/ad/v2", "not json")->status, 400);
    EXPECT_EQ(post("/api/look/ad/v2", std::string(70 * 1024, ' '))->status, 413);
    advance(10);
    // Answered before any player is known: it is the player's by its device.
    server_->faults().set({"/api/cash/v2", FaultKind::Http500, 1});
    EXPECT_EQ(post("/api/cash/v2", json{{"userID", id}}.dump())->status, 500);
    advance(10);
    // Error reports name no player, only the tracker's device its events named.
    const std::string error = "ErrorCondition:boom\nUDID:tracker-device-A\n";
    ASSERT_EQ(report("/MusicError", error + std::string(4, '\0'))->status, 200);
    ASSERT_EQ(report("/MusicError", "ErrorCondition:other\nUDID:tracker-device-B\n" +
                                        std::string(4, '\0'))
                  ->status,
              200);
    advance(10);
    const auto refused = call("/api/cash/trigger/v2", {{"userID", id},
                                                       {"cashNum", 100},
                                                       {"realName", "王小明"},
                                                       {"aliPayAccount", "wxm@example.com"},
                                                       {"phoneNumber", "13812345678"}});
    EXPECT_EQ(refused["isCash"], false);

    const auto res = get("/admin/console/players/" + std::to_string(id));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    for (const char* secret : {"王小明", "wxm@example.com", "13812345678", "device-A"})
        EXPECT_EQ(res->body.find(secret), std::string::npos) << secret << " shown";
    const auto view = json::parse(res->body);
    const auto& timeline = view["timeline"];
    using Row = std::tuple<std::string, std::string, int>;
    EXPECT_EQ(shape(timeline), (std::vector<Row>{{"reward", "/api/login/v2", 200},
                                                 {"event", "level_start", 0},
                                                 {"reward", "/api/look/ad/v2", 200},
                                                 {"reward", "/api/look/ad/v2", 400},
                                                 {"reward", "/api/look/ad/v2", 413},
                                                 {"reward", "/api/cash/v2", 500},
                                                 {"error", "boom", 0},
                                                 {"reward", "/api/cash/trigger/v2", 200}}));
    ASSERT_EQ(timeline.size(), 8u);
    EXPECT_EQ(timeline[1]["params"], (json{{"level", "3"}}));
    EXPECT_EQ(timeline[2]["answered"], (json{{"hasRedPacket", true}}));
    EXPECT_EQ(timeline[5]["fault"], "http500");
    EXPECT_EQ(timeline[5]["answered"], "fault: http500\n");
    EXPECT_EQ(timeline[7]["asked"], (json{{"userID", id}, {"cashNum", 100}}));
    for (std::size_t i = 1; i < timeline.size(); ++i)
        EXPECT_LE(timeline[i - 1]["atMs"].get<std::int64_t>(),
                  timeline[i]["atMs"].get<std::int64_t>());
    EXPECT_EQ(view["player"]["device"], "de****-A");

    // The refusal is listed among the withdrawals, with its reason and without the details.
    const auto withdrawals = admin("/admin/console/withdrawals")["withdrawals"];
    ASSERT_EQ(withdrawals.size(), 1u);
    EXPECT_EQ(withdrawals[0]["state"], "refused");
    EXPECT_EQ(withdrawals[0]["playerId"], id);
    EXPECT_EQ(withdrawals[0]["reason"], refused["TIP"]);
    EXPECT_FALSE(withdrawals[0].contains("realName"));
}

TEST_F(ConsoleTest, PlayersShowMaskedDevicesBalancesAndCounters) {
    start(quickWithdrawals());
    const std::string device = "device-with-a-long-id";
    const auto id = login(device)["id"].get<std::int64_t>();
    call("/api/look/ad/v2", {{"userID", id}}, device);
    call("/api/cash/v2", {{"userID", id}}, device);
    call("/api/look/ad/v2", {{"userID", id}}, device);  // granted and held
    const auto order = call("/api/cash/trigger/v2",
                            {{"userID", id},
                             {"cashNum", 1},
                             {"realName", "王小明"},
                             {"aliPayAccount", "wxm@example.com"},
                             {"phoneNumber", "13812345678"}},
                            device);
    ASSERT_EQ(order["isCash"], true);
    // A device id that is no UTF-8 still lists, with replacement characters.
    ASSERT_EQ(post("/api/login/v2", R"({"userID":0})", "dev-\xff\xfe-id")->status, 200);

    const auto view = admin("/admin/console/players");
    ASSERT_EQ(view["total"], 2);
    const auto& rows = view["players"];
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const json& r) { return r["id"] == id; });
    ASSERT_NE(it, rows.end());
    const json& p = *it;
    EXPECT_EQ(p["device"], "de*****************id");
    EXPECT_EQ(p["cents"], 20);
    EXPECT_EQ(p["packetsGranted"], 2);
    EXPECT_EQ(p["packetsOpened"], 1);
    EXPECT_EQ(p["holdsPacket"], true);
    EXPECT_EQ(p["moneyWithdrawals"], 1);
    EXPECT_EQ(p["goldWithdrawals"], 0);

    const auto withdrawals = admin("/admin/console/withdrawals")["withdrawals"];
    ASSERT_EQ(withdrawals.size(), 1u);
    EXPECT_EQ(withdrawals[0]["state"], "accepted");
    EXPECT_EQ(withdrawals[0]["uuid"], order["uuid"]);
    EXPECT_EQ(withdrawals[0]["money"], 1.0);
    EXPECT_EQ(withdrawals[0]["realName"], "王**");
    EXPECT_EQ(withdrawals[0]["phoneNumber"], "138****5678");
}

TEST_F(ConsoleTest, FaultsListWhatEachDidSoFar) {
    start();
    login("device-A");
    auto& faults = server_->faults();
    faults.set({"/api/look/ad/v2", FaultKind::Http500, 2});
    EXPECT_EQ(post("/api/look/ad/v2", R"({"userID":0})")->status, 500);
    advance(1000);
    EXPECT_EQ(post("/api/look/ad/v2", R"({"userID":0})")->status, 500);
    faults.set({"/api/login/v2", FaultKind::Tips, 3});
    faults.set({"/api/login/v2", FaultKind::Empty, 3});   // replaces the tips
    faults.set({"/api/cash/v2", FaultKind::Delay, 5, 250});
    faults.set({"/api/cash/v2", FaultKind::Delay, 0});     // switches it off
    EXPECT_EQ(post("/api/login/v2", R"({"userID":0})")->body, "") << "the empty fault";

    const auto history = admin("/admin/console/faults")["history"];
    struct Want {
        const char* path;
        const char* kind;
        const char* state;
        int fired;
        int left;
    };
    // Newest first.
    const Want want[] = {{"/api/cash/v2", "delay", "switched off", 0, 0},
                         {"/api/login/v2", "empty", "armed", 1, 2},
                         {"/api/login/v2", "tips", "replaced", 0, 0},
                         {"/api/look/ad/v2", "http500", "used up", 2, 0}};
    ASSERT_EQ(history.size(), std::size(want)) << history.dump();
    for (std::size_t i = 0; i < history.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(history[i]["path"], want[i].path);
        EXPECT_EQ(history[i]["kind"], want[i].kind);
        EXPECT_EQ(history[i]["state"], want[i].state);
        EXPECT_EQ(history[i]["fired"], want[i].fired);
        EXPECT_EQ(history[i]["left"], want[i].left);
    }
    EXPECT_EQ(history[0]["delayMs"], 250);
    EXPECT_EQ(history[3]["setMs"], kStartMs);
    EXPECT_EQ(history[3]["lastFiredMs"], kStartMs + 1000);

    // The counters saw the faults too.
    const auto routes = admin("/admin/console/economy")["routes"];
    const auto look = std::find_if(routes.begin(), routes.end(),
                                   [](const json& r) { return r["route"] == "/api/look/ad/v2"; });
    ASSERT_NE(look, routes.end());
    EXPECT_EQ((*look)["requests"], 2);
    EXPECT_EQ((*look)["serverErrors"], 2);
    EXPECT_EQ((*look)["faults"], 2);
}

TEST(TrafficTest, PercentilesAreReadWithinTheBucketWidth) {
    struct Case {
        const char* name;
        std::vector<std::int64_t> us;
    };
    std::vector<std::int64_t> uniform, bimodal, tail;
    for (std::int64_t i = 1; i <= 10000; ++i) uniform.push_back(i * 7);
    for (int i = 0; i < 990; ++i) bimodal.push_back(300);
    for (int i = 0; i < 10; ++i) bimodal.push_back(250'000);
    for (int i = 0; i < 980; ++i) tail.push_back(800);
    for (int i = 0; i < 20; ++i) tail.push_back(40'000);
    const Case cases[] = {{"one value", std::vector<std::int64_t>(50, 1234)},
                          {"uniform", uniform},
                          {"bimodal", bimodal},
                          {"slow tail over 1 %", tail},
                          {"sub-bucket values", {0, 1, 2, 3, 5, 8, 13}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Traffic traffic;
        auto& route = traffic.route("/api/cash/v2");
        for (const auto us : c.us) traffic.count(route, 200, us, false);
        auto sorted = c.us;
        std::sort(sorted.begin(), sorted.end());
        const auto exact = [&](double p) {
            const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
            return static_cast<double>(sorted[std::max<std::size_t>(rank, 1) - 1]) / 1000.0;
        };
        const auto figures = traffic.figures();
        ASSERT_EQ(figures.size(), 1u);
        EXPECT_EQ(figures[0].requests, static_cast<std::int64_t>(c.us.size()));
        EXPECT_NEAR(figures[0].p50Ms, exact(0.50), exact(0.50) * 0.035 + 0.0005);
        EXPECT_NEAR(figures[0].p99Ms, exact(0.99), exact(0.99) * 0.035 + 0.0005);
        EXPECT_DOUBLE_EQ(figures[0].maxMs, static_cast<double>(sorted.back()) / 1000.0);
    }
}

TEST(TrafficTest, RouteNamesAndTheRingStayBounded) {
    EXPECT_EQ(Traffic::routeName("/api/+cash/v2"), "/api/cash/v2");
    EXPECT_EQ(Traffic::routeName(R"(/config/([^/]+)/GameConfig\.json)"),
              "/config/<lang>/GameConfig.json");
    EXPECT_EQ(Traffic::routeName(R"(/admin/console/players/(\d{1,18}))"),
              "/admin/console/players/<id>");

    Traffic traffic(3);
    for (int i = 0; i < 5; ++i) {
        ServedExchange x;
        x.playerId = 7;
        x.path = "/api/look/ad/v2";
        traffic.keep(std::move(x));
    }
    const auto kept = traffic.exchangesOf(7, "", 10);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept.front()->seq, 3u);
    EXPECT_EQ(kept.back()->seq, 5u);
    EXPECT_EQ(traffic.exchangesOf(7, "", 2).front()->seq, 4u) << "the latest ones";
}

}  // namespace
}  // namespace brimo::devserver::test
