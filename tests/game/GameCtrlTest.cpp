/*
 * Checks the beaten-player percentage at chosen scores: 6 at both 1 and 15, 7 at 16, and 99 at
 * 1500 and still at 10000.
 */
#include "tests/game/GameTestSupport.h"

namespace game_test {
namespace {

TEST(GameCtrlTest, BeatPlayerPercentageGrowsWithTheScoreAndStopsAtNinetyNine) {
    struct Case {
        float score, percent;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 6}, Case{750, 52}, Case{1500, 99}, Case{10000, 99},
                          Case{15, 6}, Case{16, 7}})
        EXPECT_FLOAT_EQ(GameCtrl::GetBeatPlayer(c.score), c.percent) << c.score;
}

}  // namespace
}  // namespace game_test
