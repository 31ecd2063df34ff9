/*
 * Tests how a group chooses a configuration for a device: a stored label that matches wins
 * outright, otherwise a random draw is measured against the running sum of the ratios. The tests
 * predict each draw by seeding the independent generator, recording its numbers and seeding it
 * again. That makes both the choice and the count of numbers consumed checkable.
 */
#include "config/GameConfigGroup.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "config/BrimoConfig.h"
#include "runtime/core/Random.h"

namespace {

using VexaGames::Config::GameConfigGroup;

GameConfigGroup<BrimoConfig> Group(const std::vector<std::pair<std::string, int>>& labels) {
    GameConfigGroup<BrimoConfig> g;
    for (auto& [label, ratio] : labels) {
        BrimoConfig c;
        c.userLabel = label;
        c.labelRatio = ratio;
        g.configs.push_back(c);
    }
    return g;
}

// Replays the generator: the draws GetConfigByLabel will make after Seed(seed).
std::vector<int> Draws(std::uint64_t seed, int n) {
    // This leaves the generator n draws further on, so a caller has to seed again before the call
    // under test.
    rt::IndependentRandom::Seed(seed);
    std::vector<int> r;
    for (int i = 0; i < n; ++i) r.push_back(rt::IndependentRandom::Range(0, 100));
    return r;
}

TEST(GameConfigGroupTest, AMatchingLabelIsChosenWithoutADraw) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> labels;
        std::string stored;
        std::size_t expected;
    };
    // The expected entry has ratio 0 and the other 100, so a draw could not land on it; only the
    // label match leads to index 1.
    const std::vector<Case> cases = {
        {"stored B", {{"A", 100}, {"B", 0}}, "B", 1},
        {"empty label for devices without one", {{"X", 100}, {"", 0}}, "", 1},
        {"exact, case-sensitive", {{"b", 100}, {"B", 0}}, "B", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto group = Group(c.labels);
        const int next = Draws(7, 1)[0];
        rt::IndependentRandom::Seed(7);
        EXPECT_EQ(group.GetConfigByLabel(c.stored), &group.configs[c.expected]);
        // Had the lookup consumed a number, this would return the second number after the seed
        // instead of the first.
        EXPECT_EQ(rt::IndependentRandom::Range(0, 100), next) << "no number was drawn";
    }
}

TEST(GameConfigGroupTest, WithoutAMatchTheDrawWalksTheRatiosElseTakesTheFirst) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> labels;
        // The index expected for a draw r.
        std::size_t (*pick)(int r);
    };
    // For 20 / 30, a draw of 19 gives the first, 20 to 49 the second, and 50 or more the first
    // again. In the last row the true sum stays negative, so no draw falls below it. In wrapped
    // 32-bit arithmetic, the two minimums would add up to 0 and the third entry would win.
    const std::vector<Case> cases = {
        {"30 / 70", {{"A", 30}, {"B", 70}}, [](int r) -> std::size_t { return r < 30 ? 0 : 1; }},
        {"under 100: a draw above the sum takes the first",
         {{"A", 20}, {"B", 30}},
         [](int r) -> std::size_t { return r < 20 ? 0 : (r < 50 ? 1 : 0); }},
        {"all zero", {{"A", 0}, {"B", 0}}, [](int) -> std::size_t { return 0; }},
        {"sums beyond the integer range",
         {{"A", std::numeric_limits<int>::min()}, {"B", std::numeric_limits<int>::min()},
          {"C", std::numeric_limits<int>::max()}},
         [](int) -> std::size_t { return 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto group = Group(c.labels);
        const std::vector<int> draws = Draws(42, 2000);
        rt::IndependentRandom::Seed(42);
        // Each call must use exactly one number; one more or less would put the group out of step
        // with the recorded draws.
        for (int r : draws) {
            ASSERT_EQ(group.GetConfigByLabel("stale label"), &group.configs[c.pick(r)])
                << "r=" << r;
        }
    }
}

TEST(GameConfigGroupTest, ThirtySeventyOverManyNewDevices) {
    auto group = Group({{"A", 30}, {"B", 70}});
    rt::IndependentRandom::Seed(2024);
    int first = 0;
    const int devices = 20000;
    for (int i = 0; i < devices; ++i)
        if (group.GetConfigByLabel("")->userLabel == "A") ++first;
    // The standard deviation for 20000 devices is about 0.003, so 0.015 leaves more than four of
    // them.
    EXPECT_NEAR(static_cast<double>(first) / devices, 0.30, 0.015);
}

TEST(GameConfigGroupTest, TheDrawLeavesTheGamesSequenceAlone) {
    auto group = Group({{"A", 50}, {"B", 50}});
    rt::Random::Seed(9);
    const int first = rt::Random::Range(0, 1000000);
    rt::Random::Seed(9);
    // The label matches nothing, which forces a draw; it must come from the independent generator
    // and not from rt::Random.
    group.GetConfigByLabel("no such label");
    EXPECT_EQ(rt::Random::Range(0, 1000000), first);
}

TEST(GameConfigGroupTest, AnEmptyGroupHasNoConfiguration) {
    GameConfigGroup<BrimoConfig> group;
    EXPECT_EQ(group.GetConfigByLabel("UserA"), nullptr);
}

}  // namespace
