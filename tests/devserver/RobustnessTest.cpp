/*
 * Sends broken, incomplete and oversized requests and checks the status as well as what was left
 * behind, since a refusal must not leave a half-made player, withdrawal or event.
 * expectNothingStored() reads the three admin lists for this. Other tests cover replies replaced
 * by a tips message and the log line written per request.
 */
#include <algorithm>

#include "devserver/RewardApi.h"
#include "tests/devserver/DevServerFixture.h"

namespace brimo::devserver::test {
namespace {

using nlohmann::json;

class RobustnessTest : public DevServerFixture {
  protected:
    void expectNothingStored() {
        EXPECT_TRUE(admin("/admin/players").empty());
        EXPECT_TRUE(admin("/admin/withdrawals").empty());
        EXPECT_TRUE(admin("/admin/events").empty());
    }
};

TEST_F(RobustnessTest, MalformedBodiesAreAnswered400AndNothingIsStored) {
    start();
    // Most rows are well-formed JSON with one field of the wrong type: "100001" is not taken as a
    // number, nor 1.5 as an integer. The others are broken text, an array, a missing userID, a
    // negative amount, an empty body and an unframed error report.
    const std::pair<const char*, const char*> cases[] = {
        {"/api/login/v2", "not json"},
        {"/api/login/v2", "[1, 2]"},
        {"/api/login/v2", R"({"device": "android"})"},  // no userID
        {"/api/login/v2", R"({"userID": "100001"})"},
        {"/api/login/v2", R"({"userID": 0, "appversion": 7})"},
        {"/api/login/v2", R"({"userID": 0, "deviceudid": {"a": 1}})"},
        {"/api/cash/v2", R"({"userID": 1.5})"},
        {"/api/look/ad/v2", R"({"userID": 0, "currentPassedID": "x"})"},
        {"/api/cash/trigger/v2", R"({"userID": 0, "cashNum": "100", "realName": "a"})"},
        {"/api/cash/trigger/v2", R"({"userID": 0, "cashNum": 100, "realName": 5})"},
        {"/api/cash/trigger/v2", R"({"userID": 0, "cashNum": -1})"},
        {"/api/gold/list", R"({"userID": 0, "useCount": 1.5})"},
        {"/api/gold/cash", R"({"userID": 0, "account": [1]})"},
        {"/api/bubble/receive", ""},
        {"/report/event", R"({"eventName": 1})"},
        {"/report/event", R"({"eventName": "a", "extendParams": {"k": {"n": 1}}})"},
        {"/report/event", R"({"eventName": "a", "clientTime": "now"})"},
        {"/report/login", R"({"playerId": 5})"},
        {"/MusicError", "no framing here"},
    };
    for (const auto& [path, body] : cases) {
        auto res = post(path, body);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 400) << path << " " << body;
    }
    expectNothingStored();
}

TEST_F(RobustnessTest, RequestsWithoutBothHeadersAre400AndNothingIsStored) {
    start();
    const std::pair<std::string, std::string> cases[] = {
        {"", "device-A"}, {kPackage, ""}, {"", ""}};
    // The paths come from RewardApi itself, so a path added there is tested here without a change.
    for (const auto& path : RewardApi::paths())
        for (const auto& [package, device] : cases) {
            auto res = post("/api/" + path, R"({"userID": 0})", device, package);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 400) << path << " package=" << package << " device=" << device;
        }
    expectNothingStored();
}

TEST_F(RobustnessTest, BodiesOver64KiBAreRefused) {
    start();
    // 65,537 spaces, one byte over the limit before the JSON even begins. The login body would be
    // valid otherwise, so 413 can only come from the size.
    const std::string big(64 * 1024 + 1, ' ');
    for (const char* path : {"/api/login/v2", "/report/event", "/MusicError"}) {
        auto res = post(path, big + R"({"userID": 0})");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 413) << path;
    }
    // Just under the limit is fine: a long error report.
    std::string report(60000, 'x');
    // Two zero bytes, four for the length, the text, and two more zeros: 60,008 bytes in all.
    report = std::string(2, '\0') + std::string(4, '\0') + report + std::string(2, '\0');
    const auto n = static_cast<std::uint32_t>(report.size());
    // Writes the length of the whole frame, itself included, highest byte first: 60,008 is 0xEA68,
    // so the bytes are 00 00 EA 68.
    for (int i = 0; i < 4; ++i) report[2 + i] = static_cast<char>((n >> (24 - 8 * i)) & 0xFF);
    EXPECT_EQ(post("/MusicError", report)->status, 200);
    EXPECT_TRUE(admin("/admin/players").empty());
}

TEST_F(RobustnessTest, TipsRepliesReplaceTheAnswerAndStoreNothing) {
    auto economy = generousEconomy();
    economy.tipsProbability = 1.0;
    economy.tipsMessage = "稍后再试";
    start(economy);
    for (const auto& path : RewardApi::paths()) {
        auto res = post("/api/" + path, R"({"userID": 0})");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        // The reply is plain text, and the message arrives unchanged in UTF-8.
        EXPECT_EQ(res->body, "TIPS:稍后再试") << path;
    }
    // Not even the login created a player, so the tips reply comes before anything is stored.
    expectNothingStored();
}

TEST_F(RobustnessTest, OneLogLinePerRequestWithThePlayer) {
    start();
    const auto id = login("device-A")["id"].get<std::int64_t>();
    // The body cannot be parsed, so the log shows "-" although the device is known.
    post("/api/cash/v2", "oops");
    get("/no/such/path?secret=1");
    // Stopping first lets the last lines be written before they are read.
    stop();
    // A line is written once its answer is out, so requests on different connections may
    // log in either order.
    auto lines = logLines();
    std::sort(lines.begin(), lines.end());
    // Listed in sorted order to match `lines`. The query is left out of the log, so "secret=1"
    // must not appear.
    const std::vector<std::string> expected = {
        "GET /no/such/path 404 player=-", "POST /api/cash/v2 400 player=-",
        "POST /api/login/v2 200 player=" + std::to_string(id)};
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace brimo::devserver::test
