/*
 * Logs devices in over HTTP against a server started before each test and checks which player each
 * reply belongs to. The device sent with a request decides the player, and an id in the body does
 * not override it. The tests show this by comparing replies with one another: repeated logins, a
 * claimed foreign id, a restart. The admin view gives the count of stored players and their raw
 * balances.
 */
#include "tests/devserver/DevServerFixture.h"

namespace brimo::devserver::test {
namespace {

using nlohmann::json;

class LoginTest : public DevServerFixture {
  protected:
    void SetUp() override { start(); }
};

TEST_F(LoginTest, FreshDeviceGetsAnIdAndTheFullLoginRecord) {
    const auto reply = login("device-A");
    // Only a lower bound, so the test does not fix which id the first player gets.
    EXPECT_GE(reply["id"].get<std::int64_t>(), 100001);
    EXPECT_EQ(reply["hasRedPacket"], false);
    EXPECT_EQ(reply["sumCash"].get<double>(), 0.0);
    EXPECT_EQ(reply["cashLimit"], 100);
    EXPECT_EQ(reply["currentGold"], 0);
    EXPECT_EQ(reply["surplusBubbleCount"], 10);
    EXPECT_TRUE(reply.contains("surplusTurntableNum"));
    // The client parses this text as an array of integers.
    ASSERT_TRUE(reply["goldList"].is_string());
    const auto list = json::parse(reply["goldList"].get<std::string>());
    ASSERT_TRUE(list.is_array());
    EXPECT_EQ(list.size(), 5u);
    for (const auto& v : list) EXPECT_TRUE(v.is_number_integer());
}

TEST_F(LoginTest, SameDeviceGetsTheSameIdWithOrWithoutItsStoredId) {
    const auto id = login("device-A")["id"].get<std::int64_t>();
    EXPECT_EQ(login("device-A")["id"], id);  // a reinstall sends 0
    EXPECT_EQ(login("device-A", id)["id"], id);
    const auto other = login("device-B")["id"].get<std::int64_t>();
    EXPECT_NE(other, id);
    // Four logins came from two devices, so two rows prove that the repeats created no player.
    EXPECT_EQ(admin("/admin/players").size(), 2u);
}

TEST_F(LoginTest, NamingAnotherPlayersIdFromAnotherDeviceDoesNotTouchThatPlayer) {
    const auto victim = login("device-A")["id"].get<std::int64_t>();
    // Gives A something to lose, so that a change made through B's requests would show in the
    // figures below.
    call("/api/look/ad/v2", {{"userID", victim}, {"currentPassedID", -1}}, "device-A");
    call("/api/cash/v2", {{"userID", victim}}, "device-A");
    // Taken after A's own requests and before B's first one; the later comparison depends on that
    // order.
    const auto before = login("device-A");

    // Device B claims A's id on every kind of request.
    const auto intruder = login("device-B", victim);
    EXPECT_NE(intruder["id"], victim);
    call("/api/look/ad/v2", {{"userID", victim}, {"currentPassedID", -1}}, "device-B");
    const auto paid = call("/api/cash/v2", {{"userID", victim}}, "device-B");
    call("/api/bubble/receive", {{"userID", victim}}, "device-B");

    const auto after = login("device-A", victim);
    EXPECT_EQ(after["id"], victim);
    EXPECT_EQ(after["sumCash"], before["sumCash"]);
    EXPECT_EQ(after["hasRedPacket"], before["hasRedPacket"]);
    EXPECT_EQ(after["currentGold"], before["currentGold"]);
    EXPECT_EQ(after["surplusBubbleCount"], before["surplusBubbleCount"]);
    // What B earned went to B.
    EXPECT_EQ(login("device-B")["sumCash"], paid["sumCash"]);
}

TEST_F(LoginTest, PlayersAndBalancesSurviveARestart) {
    const auto id = login("device-A")["id"];
    call("/api/look/ad/v2", {{"userID", id}, {"currentPassedID", -1}});
    const auto paid = call("/api/cash/v2", {{"userID", id}})["sumCash"];
    // A second start() within one test stands for the restart, so the checks below need the
    // players to be read back from storage.
    start();
    const auto again = login("device-A", id);
    EXPECT_EQ(again["id"], id);
    EXPECT_EQ(again["sumCash"], paid);
    // A new device must get a higher id than the stored player, so numbering does not begin again
    // after a restart.
    EXPECT_GT(login("device-C")["id"].get<std::int64_t>(), id.get<std::int64_t>());
}

// What a bot reads at the end of its session: its own player's balances, not everyone's.
TEST_F(LoginTest, TheAdminViewShowsOnePlayerWhenAskedForItsId) {
    const auto a = login("device-A")["id"].get<std::int64_t>();
    const auto b = login("device-B")["id"].get<std::int64_t>();
    EXPECT_EQ(admin("/admin/players").size(), 2u);
    for (const auto id : {a, b}) {
        const auto one = admin("/admin/players?id=" + std::to_string(id));
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0]["id"], id);
        EXPECT_EQ(one[0]["cents"], 0);
        EXPECT_EQ(one[0]["gold"], 0);
    }
    // Ids start at 100001 or above, so 1 cannot belong to a player.
    EXPECT_TRUE(admin("/admin/players?id=1").empty()) << "no such player";
}

TEST_F(LoginTest, ABaseUrlEndingInASlashReachesTheSameExchange) {
    // The client adds "/" after the base URL even when it already ends in one.
    auto res = post("/api//login/v2", R"({"userID": 0})");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const auto id = json::parse(res->body)["id"];
    EXPECT_EQ(login("device-A")["id"], id);
    // Set after the logins above, which would otherwise meet the fault. It names the path with one
    // slash, yet the request with two must hit it too.
    server_->faults().set(FaultSwitches::parse("/api/login/v2=http500:1"));
    EXPECT_EQ(post("/api//login/v2", R"({"userID": 0})")->status, 500);
}

}  // namespace
}  // namespace brimo::devserver::test
