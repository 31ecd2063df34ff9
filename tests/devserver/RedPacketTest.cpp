/*
 * Follows a red packet from the request that may grant it, through its being held, to the opening
 * that pays it into the balance. ask() must come before open(), because an opening without a held
 * packet pays nothing. The tests narrow the economy settings until the outcome is certain and move
 * the fixture's clock with advance() instead of waiting. Balances are checked in the replies and
 * in the stored row.
 */
#include "tests/devserver/DevServerFixture.h"

namespace brimo::devserver::test {
namespace {

using nlohmann::json;

class RedPacketTest : public DevServerFixture {
  protected:
    std::int64_t join(const std::string& device = "device-A") {
        return login(device)["id"].get<std::int64_t>();
    }
    json ask(std::int64_t id, const std::string& device = "device-A") {
        return call("/api/look/ad/v2", {{"userID", id}, {"currentPassedID", -1}}, device);
    }
    json open(std::int64_t id, const std::string& device = "device-A") {
        return call("/api/cash/v2", {{"userID", id}}, device);
    }
};

TEST_F(RedPacketTest, PacketAskedGrantedOpenedAndPaidIntoTheStoredBalance) {
    start();
    const auto id = join();
    EXPECT_EQ(ask(id)["hasRedPacket"], true);
    EXPECT_EQ(login("device-A", id)["hasRedPacket"], true);  // held across a restart of the app

    const auto paid = open(id);
    const double first = paid["redMoney"].get<double>();
    EXPECT_GE(first, 0.30);  // a new player's first packet is generous
    EXPECT_LE(first, 0.50);
    EXPECT_DOUBLE_EQ(paid["sumCash"].get<double>(), first);
    EXPECT_EQ(paid["hasRedPacket"], false);
    EXPECT_TRUE(paid.contains("isIndulge"));

    EXPECT_EQ(ask(id)["hasRedPacket"], true);
    const auto second = open(id);
    // The amounts are doubles, so their sum may differ in the last bits.
    EXPECT_NEAR(second["sumCash"].get<double>(), first + second["redMoney"].get<double>(), 1e-9);

    const auto row = admin("/admin/players")[0];
    // The row holds whole cents. Rounding matters: 0.57 * 100 is slightly under 57 as a double,
    // and cutting it off would give 56.
    EXPECT_EQ(row["cents"], std::llround(second["sumCash"].get<double>() * 100));
    EXPECT_EQ(row["packetsOpened"], 2);
    EXPECT_EQ(login("device-A", id)["sumCash"], second["sumCash"]);
}

TEST_F(RedPacketTest, OpeningWithoutAHeldPacketPaysNothing) {
    start();
    const auto id = join();
    const auto paid = open(id);
    EXPECT_EQ(paid["redMoney"].get<double>(), 0.0);
    EXPECT_EQ(paid["sumCash"].get<double>(), 0.0);
    // The empty opening is not counted either.
    EXPECT_EQ(admin("/admin/players")[0]["packetsOpened"], 0);
}

TEST_F(RedPacketTest, GrantsArePacedAndAHeldPacketStaysHeld) {
    auto economy = generousEconomy();
    // The interval runs from the grant, not from the opening. The packet granted at 0 s is opened
    // at 1 s, a request at 2 s is refused, and one at 10 s succeeds, 9 s after the opening.
    economy.minGrantIntervalMs = 10000;
    start(economy);
    const auto id = join();
    EXPECT_EQ(ask(id)["hasRedPacket"], true);
    advance(1000);
    EXPECT_EQ(ask(id)["hasRedPacket"], true);  // not opened yet: still the same packet
    open(id);
    advance(1000);
    EXPECT_EQ(ask(id)["hasRedPacket"], false);  // 2 s after the grant
    advance(8000);
    EXPECT_EQ(ask(id)["hasRedPacket"], true);  // 10 s after the grant
}

TEST_F(RedPacketTest, GrantProbabilityIsAppliedAndNewPlayersHaveTheirOwn) {
    auto economy = generousEconomy();
    // With 0 and 1 there is no chance left: a grant shows that the new player's probability was
    // used, a refusal that the general one was.
    economy.grantProbability = 0.0;
    economy.newPlayerGrantProbability = 1.0;
    economy.newPlayerCents = 50;
    // Equal bounds fix the first packet at 60 cents, which lifts the balance past the 50 that
    // count as new.
    economy.firstPacketMinCents = economy.firstPacketMaxCents = 60;
    start(economy);
    const auto id = join();
    EXPECT_EQ(ask(id)["hasRedPacket"], true);  // balance 0: a new player
    open(id);                                  // balance 0.60: no longer new
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ask(id)["hasRedPacket"], false);
}

TEST_F(RedPacketTest, TheSameSeedReplaysTheSameAmounts) {
    const auto run = [&](std::uint64_t seed) {
        // Wiped each time, so that stored balances and draw counts cannot carry over into the next
        // run.
        stop();
        std::filesystem::remove_all(dir_ / "data");
        start(generousEconomy(), seed);
        const auto id = join();
        std::vector<double> amounts;
        for (int i = 0; i < 6; ++i) {
            ask(id);
            amounts.push_back(open(id)["redMoney"].get<double>());
        }
        return amounts;
    };
    const auto a = run(42);
    EXPECT_EQ(a, run(42));
    // Guards against amounts that ignore the seed, which would pass the check above too.
    EXPECT_NE(a, run(43));
}

}  // namespace
}  // namespace brimo::devserver::test
