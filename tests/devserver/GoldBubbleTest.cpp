/*
 * Drives the gold endpoints of a running server: reported gold use, bubble rewards and the
 * withdrawal of gold. Each test adjusts an economy, starts the server with it, logs in to get a
 * player id and passes that id to the player calls that follow. The economy must be complete
 * before the start, since the server is given it there. Balances are read from the replies and
 * then from a second login under the same device and id, which shows that they were kept. Where
 * time matters the tests move it with advance instead of waiting.
 */
#include "tests/devserver/DevServerFixture.h"

namespace brimo::devserver::test {
namespace {

using nlohmann::json;

class GoldBubbleTest : public DevServerFixture {
  protected:
    json bubble(std::int64_t id) { return call("/api/bubble/receive", {{"userID", id}}); }
    json goldCash(std::int64_t id, const std::string& name = "李四") {
        return call("/api/gold/cash", {{"userID", id},
                                       {"cashId", 1},
                                       {"account", "lisi@example.com"},
                                       {"phoneNumber", "00000000"},
                                       {"realName", name}});
    }
};

TEST_F(GoldBubbleTest, GoldListCreditsTheUsedAmountsAndHandsOutANewList) {
    auto economy = generousEconomy();
    economy.goldListLength = 3;
    // With one amount to choose from, each entry of the list is 10, so two uses must credit
    // exactly 20.
    economy.goldAmounts = {10};
    start(economy);
    const auto first = login("device-A");
    const auto id = first["id"].get<std::int64_t>();
    EXPECT_EQ(first["goldList"], "[10,10,10]");

    const auto reply =
        call("/api/gold/list", {{"userID", id}, {"currentGold", 999999}, {"useCount", 2}});
    EXPECT_EQ(reply["currentGold"], 20);        // the server's count, not the device's claim
    ASSERT_TRUE(reply["goldList"].is_array());  // a real array here, unlike the login's text
    EXPECT_EQ(reply["goldList"], json::parse("[10,10,10]"));
    EXPECT_EQ(login("device-A", id)["currentGold"], 20);
}

TEST_F(GoldBubbleTest, GoldIsCreditedNoFasterThanTheGameEarnsIt) {
    auto economy = generousEconomy();
    economy.goldListLength = 5;
    economy.goldAmounts = {50};
    economy.goldIntervalMs = 3000;
    start(economy);
    const auto id = login("device-A")["id"].get<std::int64_t>();
    const auto report = [&](std::int64_t useCount) {
        return call("/api/gold/list", {{"userID", id}, {"currentGold", 999999}, {"useCount", useCount}})
            ["currentGold"].get<std::int64_t>();
    };
    // A flood of reports that claim every amount at once: one due, one ahead, the rest refused.
    std::int64_t gold = 0;
    // Each reply replaces the last, so the check below sees the balance after all 300 reports: 50
    // due plus 50 ahead.
    for (int i = 0; i < 300; ++i) gold = report(1000);
    EXPECT_EQ(gold, 100);
    // A game merging as fast as it pays gold, one amount every 3 s, is credited in full.
    for (int list = 0; list < 4; ++list) {
        // Five intervals make five amounts due, just what the next report claims. Each round adds
        // 5 * 50 = 250, so four rounds end at 1100.
        advance(5 * 3000);
        gold = report(5);
    }
    EXPECT_EQ(gold, 100 + 4 * 5 * 50);
    EXPECT_EQ(login("device-A", id)["currentGold"], gold);
}

TEST_F(GoldBubbleTest, BubblesHaveADailyCountAndPayGold) {
    auto economy = generousEconomy();
    economy.bubblesPerDay = 2;
    // Equal bounds fix the reward at 60.
    economy.bubbleGoldMin = economy.bubbleGoldMax = 60;
    start(economy);
    const auto id = login("device-A")["id"].get<std::int64_t>();

    auto reply = bubble(id);
    EXPECT_EQ(reply["gold"], 60);
    EXPECT_EQ(reply["surplusBubbleCount"], 1);
    EXPECT_EQ(reply["currentGold"], 60);
    reply = bubble(id);
    EXPECT_EQ(reply["surplusBubbleCount"], 0);
    EXPECT_EQ(reply["currentGold"], 120);
    // A third bubble is past the daily two: it is still answered, but pays nothing, and the count
    // stays at 0.
    reply = bubble(id);
    EXPECT_EQ(reply["gold"], 0);
    EXPECT_EQ(reply["surplusBubbleCount"], 0);
    EXPECT_EQ(login("device-A", id)["surplusBubbleCount"], 0);

    // One whole day in milliseconds brings the count back to 2, while the gold stays: 120 + 60 =
    // 180.
    advance(86'400'000);
    EXPECT_EQ(login("device-A", id)["surplusBubbleCount"], 2);
    EXPECT_EQ(bubble(id)["currentGold"], 180);
}

TEST_F(GoldBubbleTest, GoldWithdrawalTakesAMillionGold) {
    auto economy = generousEconomy();
    // Two bubbles reach the million exactly, so the first attempt falls short and the later ones
    // meet the threshold.
    economy.bubbleGoldMin = economy.bubbleGoldMax = 500000;
    start(economy);
    const auto id = login("device-A")["id"].get<std::int64_t>();

    bubble(id);
    auto reply = goldCash(id);
    EXPECT_EQ(reply["result"], false);
    EXPECT_EQ(reply["currentGold"], 500000);
    EXPECT_EQ(reply["TIP"], "金币达到1000000才可提现");

    bubble(id);
    // An empty name, a lone UTF-8 byte order mark and plain whitespace all count as no name. The
    // refusal must leave the gold untouched for the valid request below.
    for (const char* blank : {"", "\xEF\xBB\xBF", " \n "}) {
        SCOPED_TRACE(blank);
        reply = goldCash(id, blank);
        EXPECT_EQ(reply["result"], false);
        EXPECT_EQ(reply["TIP"], "请输入真实姓名");
        EXPECT_EQ(reply["currentGold"], 1000000);
    }

    reply = goldCash(id);
    EXPECT_EQ(reply["result"], true);
    EXPECT_EQ(reply["TIP"], "");
    EXPECT_EQ(reply["currentGold"], 0);
    EXPECT_EQ(reply["uuid"].get<std::string>().size(), 36u);
    EXPECT_EQ(login("device-A", id)["currentGold"], 0);

    const auto orders = admin("/admin/withdrawals");
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]["kind"], "gold");
    EXPECT_EQ(orders[0]["amount"], 1000000);
    // A gold order is no money withdrawal: the cash record stays empty.
    EXPECT_EQ(post("/api/cash/record/v2", json{{"userID", id}}.dump())->body, "");
}

}  // namespace
}  // namespace brimo::devserver::test
