#include <gtest/gtest.h>

#include <numeric>

#include "devserver/Economy.h"

namespace brimo::devserver::test {
namespace {

constexpr std::int64_t kDayMs = 86'400'000;

Player opened(std::int64_t cents) {
    Player p;
    p.cents = cents;
    p.packetsOpened = 1;
    p.hasRedPacket = true;
    return p;
}

TEST(EconomyTest, FirstPacketIsGenerousAndLaterOnesShrinkTowardsTheLimit) {
    EconomyConfig c;
    c.packetJitter = 0;
    Economy e(c, 1);
    for (int i = 0; i < 50; ++i) {
        Player fresh;
        const auto first = e.packetCents(fresh);
        EXPECT_GE(first, 30);
        EXPECT_LE(first, 50);
    }
    const auto pay = [&](std::int64_t cents) {
        auto p = opened(cents);
        return e.packetCents(p);
    };
    const auto early = pay(100);
    const auto middle = pay(5000);
    const auto late = pay(9500);
    EXPECT_GT(early, middle);
    EXPECT_GT(middle, late);
    EXPECT_EQ(pay(9999), 1);   // one cent short: exactly that cent
    EXPECT_EQ(pay(10000), 1);  // at the limit packets still pay the minimum
}

TEST(EconomyTest, TheLimitIsReachedSlowlyButSurelyAndExactly) {
    EconomyConfig c;  // the built-in economy
    Economy e(c, 7);
    Player p;
    std::vector<std::int64_t> amounts;
    while (p.cents < c.cashLimit * 100 && amounts.size() < 100000) {
        p.hasRedPacket = true;
        amounts.push_back(e.openRedPacket(p));
    }
    EXPECT_EQ(p.cents, c.cashLimit * 100);  // reached, never overshot
    EXPECT_GT(amounts.size(), 500u);        // slowly: hundreds of packets, not a few
    EXPECT_LT(amounts.size(), 5000u);
    const auto firstTen = std::accumulate(amounts.begin(), amounts.begin() + 10, std::int64_t{0});
    const auto lastTen = std::accumulate(amounts.end() - 10, amounts.end(), std::int64_t{0});
    EXPECT_GT(firstTen, lastTen);
}

TEST(EconomyTest, BubblesCountPerUtcDayAndPayWithinTheirRange) {
    EconomyConfig c;
    c.bubblesPerDay = 3;
    c.bubbleGoldMin = 100;
    c.bubbleGoldMax = 200;
    Economy e(c, 3);
    Player p;
    const std::int64_t lateInDay = 20 * kDayMs - 1;
    std::int64_t paid = 0;
    for (int i = 0; i < 3; ++i) {
        const auto gold = e.receiveBubble(p, lateInDay);
        EXPECT_GE(gold, 100);
        EXPECT_LE(gold, 200);
        paid += gold;
    }
    EXPECT_EQ(e.receiveBubble(p, lateInDay), 0);
    EXPECT_EQ(p.bubblesLeft, 0);
    EXPECT_EQ(p.gold, paid);
    e.refreshBubbles(p, lateInDay + 1);  // midnight UTC
    EXPECT_EQ(p.bubblesLeft, 3);
}

TEST(EconomyTest, GoldListCreditsOnlyTheUsedAmountsOfTheListHandedOut) {
    EconomyConfig c;
    c.goldListLength = 4;
    c.goldAmounts = {10};
    c.goldIntervalMs = 0;
    Economy e(c, 5);
    Player p;
    EXPECT_EQ(e.handOutGoldList(p, 0).size(), 4u);
    EXPECT_EQ(e.settleGoldList(p, 3, 0), 30);
    EXPECT_EQ(e.settleGoldList(p, 3, 0), 0);  // the same list cannot be claimed twice
    e.handOutGoldList(p, 0);
    EXPECT_EQ(e.settleGoldList(p, 99, 0), 40);  // never more than the list held
    e.handOutGoldList(p, 0);
    EXPECT_EQ(e.settleGoldList(p, -2, 0), 0);
    EXPECT_EQ(p.gold, 70);
}

TEST(EconomyTest, GoldIsCreditedAtMostOneAmountPerIntervalAndOneAhead) {
    EconomyConfig c;
    c.goldListLength = 5;
    c.goldAmounts = {10};
    c.goldIntervalMs = 3000;
    Economy e(c, 5);
    Player p;
    struct Step {
        std::int64_t atMs;  ///< when the list is reported; the next one is handed out then
        std::int64_t useCount;
        std::int64_t credited;
    };
    // The first list arrives at 0. A device pays an amount at once, then one every 3 s.
    const Step steps[] = {
        {12'000, 5, 50},  // paid at 0, 3, 6, 9, 12 s: all five
        {12'000, 5, 10},  // at once again: only the one a device may run ahead
        {15'000, 5, 10},  // then one per interval
        {18'000, 5, 10},
        {60'000, 5, 50},  // a long pause earns no more than the list held ...
        {60'001, 5, 20},  // ... and is not banked: one due at the list's arrival, one ahead
    };
    e.handOutGoldList(p, 0);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.atMs);
        EXPECT_EQ(e.settleGoldList(p, s.useCount, s.atMs), s.credited);
        e.handOutGoldList(p, s.atMs);
    }
}

TEST(EconomyTest, TipsFollowTheirProbability) {
    EconomyConfig c;
    for (const double p : {0.0, 0.3, 1.0}) {
        c.tipsProbability = p;
        const Economy e(c, 1);
        int tips = 0;
        for (int i = 0; i < 2000; ++i) tips += e.drawTips("device-A", i) ? 1 : 0;
        EXPECT_NEAR(tips / 2000.0, p, 0.04) << p;
    }
}

TEST(EconomyConfigTest, FileKeysOverrideDefaultsAndMistakesAreNamed) {
    const auto c = EconomyConfig::fromJson(R"({"cashLimit": 5, "goldAmounts": [1, 2]})");
    EXPECT_EQ(c.cashLimit, 5);
    EXPECT_EQ(c.goldAmounts, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(c.goldCashLimit, 1000000);
    EXPECT_EQ(EconomyConfig::fromJson(c.toJson()).toJson(), c.toJson());

    for (const char* bad :
         {R"({"cashLimt": 5})", R"({"cashLimit": "5"})", R"({"grantProbability": 2})",
          R"({"variant": "moon"})", R"({"firstPacketMinCents": 90, "firstPacketMaxCents": 10})",
          R"({"goldAmounts": [5, 9223372036854775807]})",
          R"({"goldAmounts": [18446744073709551615]})", R"({"goldAmounts": [-1]})",
          R"({"bubbleGoldMax": 9223372036854775807})", "[1]", "not json"}) {
        EXPECT_THROW(EconomyConfig::fromJson(bad), std::invalid_argument) << bad;
    }
}

}  // namespace
}  // namespace brimo::devserver::test
