/*
 * Plays the ball board inside a running engine and checks how balls are chosen, dropped, merged,
 * pooled and cleared. Each test builds the board first, places or drops balls, lets simulated time
 * pass, and then reads the live list, the pool, the score and the merge count. Merges and grow-ins
 * take several frames, so the length of each wait is part of what is tested. The later tests cover
 * what interrupts play: a red packet, the interface, a game over and a restart.
 */
#include <map>

#include "red_packet/GoldListManager.h"
#include "red_packet/RedEnvelopeManager.h"
#include "runtime/log/Log.h"
#include "tests/game/GameTestSupport.h"

namespace game_test {
namespace {

using BallManagerTest = GameTest;

// Up to a highest level of 6 the next ball is fixed by that level; the two higher values tried, 7
// and 10, give random draws.
TEST_F(BallManagerTest, NextLevelFollowsTheTableThenDrawsOneToFiveEvenly) {
    MakeBoard();
    // The index is the highest level reached so far: a highest level of 3 gives a 2 next, and 6
    // gives a 4.
    const int table[] = {1, 1, 1, 2, 3, 3, 4};
    for (int max = 0; max <= 6; ++max) {
        balls->currMaxLevelBall = max;
        EXPECT_EQ(balls->GetNextBall(), table[max]) << "highest level so far " << max;
    }
    for (int max : {7, 10}) {
        balls->currMaxLevelBall = max;
        std::map<int, int> seen;
        constexpr int kDraws = 5000;
        for (int i = 0; i < kDraws; ++i) ++seen[balls->GetNextBall()];
        // Five distinct levels, together with the bounds of 1 and 5 below, mean that each level
        // from 1 to 5 was drawn.
        EXPECT_EQ(seen.size(), 5u);
        for (auto [level, n] : seen) {
            EXPECT_GE(level, 1);
            EXPECT_LE(level, 5);
            // Each level is expected 1000 times, give or take 250. The spread of an even draw is
            // about 28, so chance alone will practically not fail this.
            EXPECT_NEAR(n, kDraws / 5, kDraws / 20) << "level " << level;
        }
    }
    // This switch wins over the table: with a highest level of 0 the table would give a 1, yet a
    // 10 comes out.
    GameSeams::isCreateBrimo = [] { return true; };
    balls->currMaxLevelBall = 0;
    EXPECT_EQ(balls->GetNextBall(), 10);
}

TEST_F(BallManagerTest, TheOpeningDropsLevelOneUntilAMergeRaisesTheMaximum) {
    MakeBoard();
    balls->Init();
    // Lets the new ball finish growing in. currBall stays empty until then, so a shorter wait
    // would find no ball to check.
    Seconds(0.4f);
    ASSERT_TRUE(balls->currBall);
    EXPECT_EQ(balls->currBall->Level(), 1);
    EXPECT_EQ(balls->currMaxLevelBall, 1);
    EXPECT_EQ(balls->currBall->transform().position(), GlobalSetting::BallShootPos);
}

TEST_F(BallManagerTest, TwoTouchingEqualBallsMergeOnceIntoTheNextLevel) {
    MakeBoard();
    int scoreEvents = 0;
    auto token = GlobalSetting::ScoreChange.Subscribe(
        vexa::uiframework::Handler<>::Lambda(&scoreEvents, [&] { ++scoreEvents; }));
    // The centres are 0.9 apart just above the floor, close enough for two level 2 balls to touch.
    BallBase* a = PlaceBall(2, {-0.45f, kFloorY + 0.48f});
    BallBase* b = PlaceBall(2, {0.45f, kFloorY + 0.48f});
    Seconds(0.5f);
    // The handler writes to a local variable, so the subscription has to end before the test
    // returns.
    token->Release();

    EXPECT_EQ(LiveBalls(), 1);
    ASSERT_EQ(LiveBalls(3), 1);
    // Two level 2 balls score 3 points together. The counts of one below would show it if both
    // partners acted on the same contact.
    EXPECT_EQ(balls->CurrScore(), 3);
    EXPECT_EQ(scoreEvents, 1);
    EXPECT_EQ(GameCtrl::MergeCount, 1);
    EXPECT_EQ(balls->currMaxLevelBall, 3);
    EXPECT_FALSE(a->object().activeOwn());
    EXPECT_FALSE(b->object().activeOwn());
    // The pool is keyed by level, so both used-up balls are looked for under 2, not under the 3
    // they became.
    ASSERT_TRUE(balls->allIdleBalls);
    EXPECT_EQ((*balls->allIdleBalls)[2].size(), 2u) << "each merged ball pooled once";
}

// The origin at 0.11 above the other lies outside the 0.1 band and moves although the other has a
// speed of 5. At 0.09 the speed decides, taken without its direction, so a fall at 2 beats a rise
// at 1. When height and speed are both equal, the destination moves.
TEST_F(BallManagerTest, TheHigherOrTheFasterBallMovesOntoTheOther) {
    struct Case {
        const char* what;
        float originY, destY;
        rt::Vec2 originV, destV;
        bool originMoves;
    };
    // Within 0.1 of height the speed decides even against the height; past it the height.
    const Case cases[] = {
        {"origin higher", 1.0f, 0.0f, {0, 0}, {0, 5}, true},
        {"dest higher", 0.0f, 0.5f, {0, 5}, {0, 0}, false},
        {"just outside the band, dest faster", 0.11f, 0.0f, {0, 0}, {0, 5}, true},
        {"same height, lower origin faster", 0.0f, 0.05f, {3, 0}, {1, 0}, true},
        {"same height, lower dest faster", 0.09f, 0.0f, {0, 1}, {0, -2}, false},
        {"same height, same speed", 0.0f, 0.0f, {1, 0}, {0, 1}, false},
    };
    MakeBoard(false);
    // A reward layer with gold on and no pacing: every merge takes one amount of the list,
    // paid at once as no gold counter lives, from the merge point.
    auto* rewards = scene().CreateObject("RedPacketLayer")->AddComponent<vexa::RedEnvelopeManager>();
    vexa::RedPacketConfig goldOn;
    goldOn.abroad_GoldInterval = 0;
    rewards->redPacketConfig = goldOn;
    rewards->isInit = true;
    rewards->playerId = 1;  // logged in: gold waits for the login
    vexa::GoldListManager& gold = vexa::GoldListManager::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BallBase* origin = PlaceBall(4, {-2.0f, c.originY});
        BallBase* dest = PlaceBall(4, {2.0f, c.destY});
        // Without gravity both balls keep the heights of the table through the next frame, so a
        // gap of 0.11 or 0.09 is still what the merge compares.
        origin->SetGravity(0);
        dest->SetGravity(0);
        engine.Frame();
        // The velocities are set after the frame, so they have not yet moved the balls when the
        // positions are saved below.
        origin->body()->SetVelocity(c.originV);
        dest->body()->SetVelocity(c.destV);
        BallBase* anchor = c.originMoves ? dest : origin;
        BallBase* mover = c.originMoves ? origin : dest;
        const rt::Vec3 anchorAt = anchor->transform().position();
        const rt::Vec3 moverAt = mover->transform().position();

        // The gold manager is shared by the cases, so its list and count start afresh each time.
        // The far-off end point of 99 cannot be mistaken for a merge point if no offer is made.
        gold.remainList = {5};
        gold.useCount = 0;
        gold.endPos = {99, 99, 0};
        // The merge is started directly and not by a contact, so the test itself marks the origin
        // as taken.
        origin->CanMerge = false;
        balls->CreateMergeBall(origin, dest);
        // After 0.05 s the move is still under way, which tells the mover from the anchor. Another
        // 0.1 s is enough for the merged ball to appear.
        Seconds(0.05f);
        EXPECT_EQ(anchor->transform().position(), anchorAt) << "the anchor stays";
        EXPECT_NE(mover->transform().position(), moverAt) << "the mover moves";
        Seconds(0.1f);
        ASSERT_EQ(LiveBalls(5), 1);
        // The pooled mover keeps where its move ended: three quarters of the way.
        const rt::Vec3 moved = mover->transform().position();
        // In the first case the mover starts at (-2, 1) and the anchor is at (2, 0), so the move
        // ends at x = -2 + 0.75 * 4 = 1 and y = 1 - 0.75 = 0.25.
        EXPECT_NEAR(moved.x, moverAt.x + 0.75f * (anchorAt.x - moverAt.x), 1e-4);
        EXPECT_NEAR(moved.y, moverAt.y + 0.75f * (anchorAt.y - moverAt.y), 1e-4);
        BallBase* merged = nullptr;
        for (auto& r : balls->allLiveBall)
            if (r && r->Level() == 5) merged = r.get();
        EXPECT_FLOAT_EQ(merged->transform().position().x, anchorAt.x) << "at the anchor";
        ASSERT_EQ(gold.useCount, 1) << "one offer of gold per merge";
        EXPECT_FLOAT_EQ(gold.endPos.x, anchorAt.x) << "gold is offered at the merge point";
        EXPECT_FLOAT_EQ(gold.endPos.y, anchorAt.y);
        // The burst is of the merged balls' level, at the merge point; its ring stays put.
        rt::SceneObject* ring = scene().FindRoot("BallEffect034");
        ASSERT_NE(ring, nullptr);
        EXPECT_FLOAT_EQ(ring->transform().position().x, anchorAt.x);
        EXPECT_FLOAT_EQ(ring->transform().position().y, anchorAt.y);
        EXPECT_EQ(scene().FindRoot("BallEffect035"), nullptr);
        // Taken off the board so that the next case again counts exactly one level 5 ball.
        merged->DestroyBall();
        Seconds(0.7f);  // the burst is gone before the next case
    }
}

// The count includes the merge just made. With a threshold of 3, two earlier merges become three
// and the packet is asked for; one earlier merge becomes two and it is not. A threshold of 0 asks
// at any count.
TEST_F(BallManagerTest, ARedPacketIsAskedForFromTheConfiguredMergeCountOn) {
    struct Case {
        int threshold, mergesBefore;
        bool asked;
    };
    MakeBoard();
    // A layer holding a packet whose reminder is far off: a check only logs that it ran.
    auto* layer = scene().CreateObject("RedPacketLayer")->AddComponent<vexa::RedEnvelopeManager>();
    layer->redPacketConfig.emplace();
    layer->redPacketConfig->debugOn = true;
    layer->redPacketConfig->getRedPacketWaitInterval = 1e9f;
    layer->isInit = true;
    layer->isHaveRedCash = true;
    int asked = 0;
    // The listener counts into a local variable, so it is removed at the end of the test, before
    // that variable is gone.
    const int listener =
        rt::Log::AddListener([&asked](const std::string& message, const std::string&, rt::LogType) {
            if (message == "CheckRedEnvelope") ++asked;
        });
    for (const Case& c :
         {Case{1, 0, true}, Case{3, 1, false}, Case{3, 2, true}, Case{0, 5, true}}) {
        SCOPED_TRACE(testing::Message() << "from " << c.threshold << " after " << c.mergesBefore);
        GameCtrl::MergeCount = c.mergesBefore;
        GameSeams::startMergeCountShowRed = [&] { return c.threshold; };
        asked = 0;
        PlaceBall(2, {-0.45f, kFloorY + 0.48f});
        PlaceBall(2, {0.45f, kFloorY + 0.48f});
        // Stops at the frame in which the count goes up, so the log is read right after the single
        // merge of this round.
        ASSERT_TRUE(RunUntil([&] { return GameCtrl::MergeCount == c.mergesBefore + 1; }, 1.0f));
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        // Clears the merged ball away for the next pair. Init leaves the merge count as it is,
        // which is why each round sets it again.
        balls->Init();
    }
    rt::Log::RemoveListener(listener);
}

TEST_F(BallManagerTest, TheMergedBallIsLightAndDeadUntilItHasGrown) {
    MakeBoard();
    PlaceBall(3, {-0.55f, kFloorY + 0.6f});
    PlaceBall(3, {0.55f, kFloorY + 0.6f});
    // Stops as soon as the level 4 ball exists; a fixed wait could miss the short time in which it
    // is still light.
    ASSERT_TRUE(RunUntil([&] { return LiveBalls(4) == 1; }, 1.0f));
    BallBase* merged = balls->allLiveBall.back().get();
    EXPECT_EQ(merged->shootState(), ShootState::End);
    EXPECT_TRUE(merged->body()->simulated());
    // A hundredth of the final mass: 0.04 while growing, 4 once grown. With no bounce either, the
    // ball hardly pushes its neighbours while it swells.
    EXPECT_FLOAT_EQ(merged->body()->mass(), 4 * 0.01f);
    EXPECT_FLOAT_EQ(merged->PhysicMaterial()->bounciness, 0.0f);
    EXPECT_LT(merged->transform().localScale().x, 0.2f) << "it grows in";
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(merged->body()->mass(), 4.0f);
    // For level 4 this is 0.2 + 0.3 * 4 / 11, about 0.309, the same rule as for a ball that did
    // not come from a merge.
    EXPECT_NEAR(merged->PhysicMaterial()->bounciness, 0.2f + 0.3f * 4 / 11, 1e-6);
    EXPECT_FLOAT_EQ(merged->transform().localScale().x, 1.0f);
}

// There is no level above 11 to merge into, so both balls must stay in play and neither the score
// nor the merge count may move.
TEST_F(BallManagerTest, TopLevelBallsNeverMerge) {
    MakeBoard();
    PlaceBall(11, {-2.0f, kFloorY + 1.9f});
    PlaceBall(11, {2.0f, kFloorY + 1.9f});
    Seconds(1.5f);
    EXPECT_EQ(LiveBalls(11), 2);
    EXPECT_EQ(GameCtrl::MergeCount, 0);
    EXPECT_EQ(balls->CurrScore(), 0);
}

TEST_F(BallManagerTest, AThirdBallTouchingAMergingPairIsLeftAlone) {
    // Three equal balls in a row touch at once: one pair merges, the third stays whole and
    // no ball reaches the pool twice.
    MakeBoard();
    // The centres are 0.95 apart, so the middle ball touches both neighbours and either of them
    // could become its partner.
    for (float x : {-0.95f, 0.0f, 0.95f}) PlaceBall(2, {x, kFloorY + 0.48f});
    // Long enough for one merge, which is complete within 0.15 s when started directly.
    Seconds(0.2f);
    EXPECT_EQ(GameCtrl::MergeCount, 1);
    EXPECT_EQ(LiveBalls(3), 1);
    EXPECT_EQ(LiveBalls(2), 1);
    ASSERT_TRUE(balls->allIdleBalls);
    EXPECT_EQ((*balls->allIdleBalls)[2].size(), 2u);
}

TEST_F(BallManagerTest, ADropThatTouchesNothingStillBringsTheNextBall) {
    MakeBoard(false);  // no floor: the ball falls for ever
    balls->Init();
    // Taken right after Init makes the ball, since the two-second wait is measured from here and
    // not from the drop.
    const float created = rt::Time::time();
    ASSERT_TRUE(RunUntil([&] { return bool(balls->currBall); }, 1));
    Drop(0);
    // The drop gives up the current ball at once, so a second release has nothing to drop until
    // the next one has grown.
    EXPECT_FALSE(balls->currBall);
    // The wait counts from the moment the previous ball was made, its grow-in included.
    ASSERT_TRUE(RunUntil([&] { return LiveBalls() == 2; }, 3));
    // With no floor there is no contact to bring the next ball, so only the two-second wait can
    // have made it.
    EXPECT_NEAR(rt::Time::time() - created, 2.0f, 0.05f);
    EXPECT_FALSE(balls->currBall);
    Seconds(0.4f);
    EXPECT_TRUE(balls->currBall) << "ready once grown";
}

TEST_F(BallManagerTest, ADropOnTheFloorBringsTheNextBallAtFirstContact) {
    MakeBoard();
    balls->Init();
    Seconds(0.4f);
    BallBase* first = balls->currBall.get();
    Drop(2.0f);
    ASSERT_TRUE(RunUntil([&] { return first->shootState() == ShootState::End; }, 3.0f));
    EXPECT_EQ(LiveBalls(), 2) << "made in the same step as the contact";
    // Below two seconds, so the contact brought the ball and not the wait that serves drops
    // without one.
    EXPECT_LT(balls->nullBallCount, 2.0f);
}

TEST_F(BallManagerTest, ADropLandsWithTheBallsEdgeAtTheWall) {
    MakeBoard();
    balls->Init();
    Seconds(0.4f);
    BallBase* ball = balls->currBall.get();
    // The target lies far outside the board. The ball stops where its edge meets the wall, one
    // radius short of the half-width.
    Drop(100.0f);
    Seconds(0.3f);
    EXPECT_NEAR(ball->transform().position().x, kHalfWidth - ball->radius(), 1e-3);
}

// The two obstacles are tested one at a time, each removed before the next step, so every refused
// drop has a single cause. The last drop succeeds, which shows that the earlier ones were refused
// by the obstacles and not by a broken setup.
TEST_F(BallManagerTest, InputIsIgnoredOverTheInterfaceAndWhileARedPacketShows) {
    MakeBoard();
    balls->Init();
    Seconds(0.4f);
    ASSERT_TRUE(balls->currBall);

    // The red-packet layer counts as showing while its mask is up.
    auto* layer = scene().CreateObject("RedPacketLayer")->AddComponent<vexa::RedEnvelopeManager>();
    rt::SceneObject* mask = scene().CreateObject("mask", &layer->object());
    layer->mask = mask;
    Drop(0);
    EXPECT_TRUE(balls->currBall) << "a red packet is shown";
    mask->SetActive(false);

    // A full-screen control under the pointer.
    rt::SceneObject* canvasObj = scene().CreateObject("Canvas");
    canvasObj->AddComponent<rt::UiRect>();
    canvasObj->AddComponent<rt::Canvas>();
    rt::SceneObject* panel = scene().CreateObject("Panel", canvasObj);
    auto* rect = panel->AddComponent<rt::UiRect>();
    // Anchors at opposite corners with no extra size stretch the panel over the whole canvas, so
    // the pointer is above it wherever the drop is released.
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSize({0, 0});
    panel->AddComponent<rt::Image>();
    engine.Frame();
    Drop(0);
    EXPECT_TRUE(balls->currBall) << "released over the interface";

    panel->SetActive(false);
    Drop(0);
    EXPECT_FALSE(balls->currBall);
}

TEST_F(BallManagerTest, KeySMakesABallAtOnce) {
    MakeBoard();
    balls->Init();
    Seconds(0.4f);
    input->Next([] {
        rt::Input::KeyDown(rt::KeyCode::S);
        rt::Input::KeyUp(rt::KeyCode::S);
    });
    engine.Frame();
    // The first ball is still waiting undropped, so the count of two means that the key made one
    // without waiting for a drop.
    EXPECT_EQ(LiveBalls(), 2);
}

TEST_F(BallManagerTest, ClearingGoesFromTheTopEveryQuarterSecondThenRunsTheEndAction) {
    MakeBoard();
    std::vector<BallBase*> placed;
    // The heights are out of order on purpose: clearing in the order of placing would start with
    // -2 and not with 3.
    for (float y : {-2.0f, 3.0f, -6.0f, 1.0f}) {
        BallBase* b = PlaceBall(1, {0, y});
        // Held still, since falling balls would change places before their turn came.
        b->SetSimulate(false);
        placed.push_back(b);
    }
    std::vector<std::pair<float, float>> vanished;  // (time, height)
    float endAt = -1;
    std::map<BallBase*, float> heights;
    for (BallBase* b : placed) heights[b] = b->transform().position().y;
    const float start = rt::Time::time();
    balls->DestroyRemainBall([&] { endAt = rt::Time::time() - start; });
    // The live list is emptied at once, while the balls themselves vanish one after another. That
    // is why the loop below watches the objects and not the list.
    EXPECT_TRUE(balls->allLiveBall.empty());
    // Stops at the end action, or after 120 frames (two seconds) if it does not come.
    for (int f = 0; f < 120 && endAt < 0; ++f) {
        for (BallBase* b : placed)
            if (heights.count(b) && !b->object().activeOwn()) {
                vanished.emplace_back(rt::Time::time() - start, heights[b]);
                // Forgetting the ball here keeps it from being recorded again on later frames.
                heights.erase(b);
            }
        engine.Frame();
    }
    ASSERT_EQ(vanished.size(), 4u);
    const float order[] = {3.0f, 1.0f, -2.0f, -6.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(vanished[i].second, order[i]);
        // The highest ball goes at once and the others follow at 0.25, 0.5 and 0.75 s. The end
        // action comes one more wait later, at 1 s.
        EXPECT_NEAR(vanished[i].first, 0.25f * i, 0.02f);
    }
    EXPECT_NEAR(endAt, 1.0f, 0.02f) << "after the last ball's wait";
    EXPECT_FALSE(balls->currBall);
}

TEST_F(BallManagerTest, AGameOverWhileAMergeMovesAbandonsIt) {
    MakeBoard();
    BallBase* a = PlaceBall(2, {-0.45f, kFloorY + 0.48f});
    BallBase* b = PlaceBall(2, {0.45f, kFloorY + 0.48f});
    // A ball loses CanMerge when it is taken into a merge, so this stops while the pair is still
    // moving together.
    ASSERT_TRUE(RunUntil([&] { return !a->CanMerge || !b->CanMerge; }, 0.5f));
    ctrl->isGameOver = true;
    // Twice the time a merge needs, so an unfinished one is abandoned and not just late.
    Seconds(0.3f);
    EXPECT_EQ(LiveBalls(2), 2) << "the frozen pair stays";
    EXPECT_EQ(GameCtrl::MergeCount, 0);
    EXPECT_FALSE(a->body()->simulated());
}

TEST_F(BallManagerTest, InitEmptiesTheBoardAndKeepsTheMergeCount) {
    MakeBoard();
    PlaceBall(1, {-0.35f, kFloorY + 0.36f});
    PlaceBall(1, {0.35f, kFloorY + 0.36f});
    // A level 5 ball well away from the pair, so that Init also has a ball to remove that took no
    // part in the merge.
    PlaceBall(5, {3.0f, kFloorY + 0.86f});
    ASSERT_TRUE(RunUntil([&] { return GameCtrl::MergeCount == 1; }, 1.0f));
    balls->currMaxLevelBall = 5;
    balls->Init();
    EXPECT_EQ(balls->CurrScore(), 0);
    // The maximum was set to 5 above; a 1 here shows that it was cleared before the new level 1
    // ball raised it.
    EXPECT_EQ(balls->currMaxLevelBall, 1) << "reset, then raised by the new ball";
    // The new ball counts as live although it has not finished growing.
    EXPECT_EQ(LiveBalls(), 1);
    EXPECT_EQ(GameCtrl::MergeCount, 1);
}

TEST_F(BallManagerTest, APooledBallComesBackResetAndGrowsInFromNothing) {
    MakeBoard();
    BallBase* ball = PlaceBall(3, {0, 0});
    // Spoils two fields that a fresh ball has at their defaults, so the checks below can tell
    // whether reuse resets them.
    ball->CanMerge = false;
    ball->gameEndCount = 1.5f;
    ball->DestroyBall();
    ball->DestroyBall();
    ASSERT_TRUE(balls->allIdleBalls);
    EXPECT_EQ((*balls->allIdleBalls)[3].size(), 1u) << "never pooled twice";

    BallBase* again = balls->GetLevelBall(3);
    // The same pointer shows that the ball came out of the pool and was not cloned anew.
    EXPECT_EQ(again, ball);
    EXPECT_TRUE(again->object().activeOwn());
    EXPECT_TRUE(again->CanMerge);
    EXPECT_EQ(again->gameEndCount, 0);
    EXPECT_EQ(again->shootState(), ShootState::Ready);
    EXPECT_FLOAT_EQ(again->body()->gravityFactor(), 2.0f);
    EXPECT_FLOAT_EQ(again->body()->mass(), 3.0f);
    EXPECT_NE(balls->GetLevelBall(3), ball) << "the pool is empty again: a fresh clone";
}

}  // namespace
}  // namespace game_test
