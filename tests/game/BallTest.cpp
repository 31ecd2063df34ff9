/*
 * Checks how a single ball behaves: its material and picture, its path from ready through shooting
 * to landed, and the timers that warn of or end the game. Balls come from the board's manager and
 * are then placed, shot or given a speed by hand. Time is stepped forward until a contact or a
 * timer shows its effect. Since destroyed balls return to a pool, several checks also depend on
 * what a reset restores.
 */
#include <algorithm>
#include <functional>
#include <cmath>

#include "game/SoundManager.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/CircleCollider.h"
#include "runtime/render/DrawGroup.h"
#include "runtime/render/SpriteRenderer.h"
#include "tests/game/GameTestSupport.h"

namespace game_test {
namespace {

using BallTest = GameTest;

TEST_F(BallTest, BouncinessRisesWithTheLevel) {
    MakeBoard();
    for (int level : {1, 6, 11}) {
        BallBase* b = balls->GetLevelBall(level);
        // Level 1 gives about 0.227, level 6 about 0.364 and level 11 exactly 0.5.
        EXPECT_NEAR(b->PhysicMaterial()->bounciness, 0.2f + 0.3f * level / 11.0f, 1e-6);
        // Body and collider share one material object, so a change made through PhysicMaterial
        // reaches both.
        EXPECT_EQ(b->body()->material(), b->PhysicMaterial());
        EXPECT_EQ(b->GetComponent<rt::CircleCollider>()->material(), b->PhysicMaterial());
        EXPECT_EQ(b->sprite()->order(), 10);
        EXPECT_TRUE(b->object().HasTag("Ball"));
    }
}

TEST_F(BallTest, TemplatesGrowWithTheLevelAndCarryTheirLevel) {
    MakeBoard();
    float previous = 0;
    for (int level = 1; level <= GlobalSetting::MaxBallLevel; ++level) {
        BallBase* b = balls->GetLevelBall(level);
        ASSERT_NE(b, nullptr) << "Ball/" << level;
        EXPECT_EQ(b->Level(), level);
        // Starting from 0, this demands a positive radius that grows strictly from each level to
        // the next.
        EXPECT_GT(b->radius(), previous);
        ASSERT_NE(b->sprite()->sprite(), nullptr);
        EXPECT_NEAR(b->sprite()->sprite()->worldSize().x, 2 * b->radius(), 0.03f)
            << "the picture fits the collider";
        // The body and what lies on it draw as one unit, so another ball covers them all.
        const rt::DrawGroup* unit = rt::DrawGroup::Of(b->object());
        ASSERT_NE(unit, nullptr) << "Ball/" << level;
        // Walks the whole tree below the ball. Sprites ordered behind the body's are not checked,
        // so a part drawn behind it may lie outside the group.
        std::function<void(const rt::SceneObject&)> check = [&](const rt::SceneObject& o) {
            for (auto* r : o.GetComponents<rt::SpriteRenderer>())
                if (r->order() >= b->sprite()->order())
                    EXPECT_EQ(r->drawGroup(), unit) << "Ball/" << level << " " << o.name();
            for (const rt::SceneObject* child : o.children()) check(*child);
        };
        check(b->object());
        previous = b->radius();
    }
    // After the loop this holds the radius of the top level, so its full width is less than the
    // board's.
    EXPECT_LT(previous, kHalfWidth) << "the top level fits the board";
}

TEST_F(BallTest, TheFloorSoundPlaysOnceAfterEachReset) {
    MakeBoard();
    SoundManager& sound = SoundManager::Instance();
    // The sound manager is shared and its count may not start at zero, so the checks compare
    // differences.
    const int before = sound.PlayedCount(SoundManager::collisionGround);
    BallBase* ball = PlaceBall(5, {0, kFloorY + 3});
    ball->PhysicMaterial()->bounciness = 0.8f;  // several floor contacts
    int contacts = 0;
    // Counts floor contacts independently of the sound. Without it, a ball that landed only once
    // would pass the test too.
    struct Counter : rt::Component {
        int* n;
        void OnContactBegin(const rt::Contact& c) override {
            if (c.object->HasTag("Ground")) ++*n;
        }
    };
    ball->object().AddComponent<Counter>()->n = &contacts;
    Seconds(4);
    EXPECT_GE(contacts, 2);
    EXPECT_EQ(sound.PlayedCount(SoundManager::collisionGround) - before, 1);

    // Returning the ball to the pool and taking one of the same level again resets it, so its next
    // landing may sound once more.
    ball->DestroyBall();
    ball = PlaceBall(5, {0, kFloorY + 3});
    Seconds(2);
    EXPECT_EQ(sound.PlayedCount(SoundManager::collisionGround) - before, 2);
}

TEST_F(BallTest, ShootingEndsOnTheFloorOrABallButNotOnASideWall) {
    MakeBoard();
    int firstContacts = 0;
    auto token =
        GlobalSetting::BallCollisionEvent.Subscribe(vexa::uiframework::Handler<BallBase*>::Lambda(
            &firstContacts, [&](BallBase*) { ++firstContacts; }));
    // A ball thrown against the right wall, high above the floor.
    BallBase* ball = balls->GetLevelBall(2);
    // Close to the wall and far above the floor, so the wall is the first thing it meets.
    ball->transform().SetPosition({kHalfWidth - 0.6f, 0, 0});
    // Puts the ball into the shooting state by hand, because a real shot would let it fall and not
    // fly sideways.
    ball->SetStat(ShootState::Shooting);
    ball->SetSimulate(true);
    engine.Frame();
    ball->body()->SetVelocity({20, 0});
    ASSERT_TRUE(RunUntil([&] { return ball->body()->velocity().x < 0; }, 0.5f))
        << "it bounced off the wall";
    EXPECT_EQ(ball->shootState(), ShootState::Shooting);
    ASSERT_TRUE(RunUntil([&] { return ball->shootState() == ShootState::End; }, 3));
    // The wall was hit first, so a count of one means that only the landing raised the event.
    EXPECT_EQ(firstContacts, 1);
    token->Release();
}

// A slide over no distance takes no time, so a single frame is enough to reach the shooting state
// and switch the physics on.
TEST_F(BallTest, ADropAtTheBallsOwnXFallsAtOnce) {
    MakeBoard();
    BallBase* ball = balls->GetLevelBall(1);
    ball->transform().SetPosition({1.0f, kDropY, 0});
    ball->Shoot({1.0f, -50, 0});
    engine.Frame();
    EXPECT_EQ(ball->shootState(), ShootState::Shooting);
    EXPECT_TRUE(ball->body()->simulated());
}

// Slide time is the base time multiplied by the distance over the half-width, capped at 1. Half
// the half-width as a move takes 0.05 s, a quarter of it as a drop 0.0625 s, and a slide across
// the board no more than the base.
TEST_F(BallTest, MovesAndDropsSlideToTheClampedXInATimeScaledByDistance) {
    struct Case {
        const char* what;
        bool drop;
        float from, to;  // world x; far targets stop at the wall
        float base;      // the time of a slide of the half-width or more
    };
    const Case cases[] = {
        {"move across", false, -100, 100, 0.1f},
        {"move half-way", false, 0, kHalfWidth / 2, 0.1f},
        {"drop across", true, 100, -100, 0.25f},
        {"drop a quarter of the way", true, 0, kHalfWidth / 4, 0.25f},
    };
    MakeBoard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BallBase* ball = balls->GetLevelBall(4);
        // The ball's centre can get no nearer to the wall than its own radius, so starts and
        // targets beyond that are pulled back to it.
        const float limit = kHalfWidth - ball->radius();
        const float from = std::clamp(c.from, -limit, limit);
        const float to = std::clamp(c.to, -limit, limit);
        ball->transform().SetPosition({from, kDropY, 0});
        const float start = rt::Time::time();
        if (c.drop)
            ball->Shoot({c.to, 0, 0});
        else
            ball->Move({c.to, 0, 0});
        ASSERT_TRUE(RunUntil(
            [&] { return std::fabs(ball->transform().position().x - to) < 1e-4f; }, 1));
        // The finish is only seen between frames, hence the allowance of one and a half frames.
        EXPECT_NEAR(rt::Time::time() - start,
                    c.base * std::min(1.0f, std::fabs(to - from) / kHalfWidth), 1.5f / 60);
        EXPECT_EQ(ball->shootState(), c.drop ? ShootState::Shooting : ShootState::Ready)
            << "only a drop falls, once it has slid";
        EXPECT_EQ(ball->body()->simulated(), c.drop);
        // Back to the pool, so the next case gets a ball that is reset to ready.
        ball->DestroyBall();
    }
}

// A static shelf whose top face is at `top`, to hold a ball in a zone.
rt::SceneObject* Shelf(rt::Scene& scene, float top) {
    rt::SceneObject* o = scene.CreateObject("shelf");
    o->SetTag("Ground");
    // The box is 1 high and placed by its centre, so half a unit below `top` puts its upper face
    // exactly there.
    o->transform().SetPosition({0, top - 0.5f, 0});
    o->AddComponent<rt::BoxCollider>()->SetSize({4, 1});
    return o;
}

TEST_F(BallTest, ABallRestingAboveTheEndLineEndsTheGameAfterTwoSeconds) {
    MakeBoard();
    Shelf(scene(), kEndLineY + 0.5f);
    // Set down just above the shelf, so it settles at once and stays in the zone.
    BallBase* ball = PlaceBall(1, {0, kEndLineY + 0.5f + 0.36f});
    engine.Frame();
    int checks = 0;
    auto token = GlobalSetting::TriggerGroundCheck.Subscribe(
        vexa::uiframework::Handler<>::Lambda(&checks, [&] { ++checks; }));
    Seconds(1.9f);
    EXPECT_FALSE(ctrl->isGameOver);
    // The two waits straddle the limit: 1.9 s must not end the game, 2.1 s must.
    Seconds(0.2f);
    EXPECT_TRUE(ctrl->isGameOver);
    EXPECT_EQ(checks, 0) << "the warning line lies lower";
    EXPECT_GT(ball->gameEndCount, 2.0f);
    token->Release();
}

TEST_F(BallTest, ABallOnTheWarningLineRaisesTheWarningEveryStepAfterOneAndAHalfSeconds) {
    MakeBoard();
    const float line = kEndLineY - 1.2f;
    // The shelf lies 0.2 below the line and the ball's centre 0.16 above it, so the resting ball
    // crosses the line without reaching the end zone.
    Shelf(scene(), line - 0.2f);
    PlaceBall(1, {0, line - 0.2f + 0.36f});
    engine.Frame();
    int checks = 0;
    auto token = GlobalSetting::TriggerGroundCheck.Subscribe(
        vexa::uiframework::Handler<>::Lambda(&checks, [&] { ++checks; }));
    Seconds(1.45f);
    EXPECT_EQ(checks, 0);
    Seconds(0.5f);
    // After 1.95 s the limit of 1.5 s is passed by 0.45 s, which makes 22 or 23 steps of 0.02 s.
    // The bounds leave room for a few steps either way.
    EXPECT_GE(checks, 20) << "once per 0.02 s step";
    EXPECT_LE(checks, 26);
    EXPECT_FALSE(ctrl->isGameOver);
    token->Release();
}

TEST_F(BallTest, AFallThroughTheEndZoneDoesNotEndTheGame) {
    MakeBoard();
    balls->Init();
    Seconds(0.4f);
    BallBase* ball = balls->currBall.get();
    Drop(0);
    Seconds(4);
    EXPECT_FALSE(ctrl->isGameOver);
    EXPECT_EQ(ball->gameEndCount, 0) << "left the zone downward";
}

// The overlap ends are called by hand, so the sign of the vertical speed is all that differs
// between the two halves. Each zone clears its own count only: leaving the end zone downward
// leaves the warning count at 1.
TEST_F(BallTest, LeavingAZoneUpwardKeepsTheCountDownwardResetsIt) {
    MakeBoard();
    BallBase* ball = PlaceBall(1, {0, 0});
    // Gravity would bend the chosen speeds and could turn the upward exit into a downward one.
    ball->SetGravity(0);
    rt::Collider& endZone = *ground->top;
    rt::Collider& checkLine = *ground->topCheck;
    engine.Frame();
    ball->gameEndCount = 1.0f;
    ball->gameCheckCount = 1.0f;
    ball->body()->SetVelocity({0, 3});
    ball->OnOverlapEnd(endZone);
    ball->OnOverlapEnd(checkLine);
    EXPECT_EQ(ball->gameEndCount, 1.0f);
    EXPECT_EQ(ball->gameCheckCount, 1.0f);
    ball->body()->SetVelocity({0, -3});
    ball->OnOverlapEnd(endZone);
    EXPECT_EQ(ball->gameEndCount, 0.0f);
    EXPECT_EQ(ball->gameCheckCount, 1.0f);
    ball->OnOverlapEnd(checkLine);
    EXPECT_EQ(ball->gameCheckCount, 0.0f);
}

// Each fade, down or up, takes 0.2 s: the opacity is 0.2 after 0.2 s and full again after 0.4 s.
// Eight of them fill 1.6 s, and as the number is even the ball ends opaque.
TEST_F(BallTest, TheFlashFadesToAFifthAndBackEightTimesInOnePointSixSeconds) {
    MakeBoard();
    BallBase* ball = PlaceBall(8, {0, 0});
    ball->SetSimulate(false);
    bool done = false;
    ball->DoFlashAnim().OnDone([&] { done = true; });
    Seconds(0.2f);
    EXPECT_NEAR(ball->sprite()->color().a, 0.2f, 0.02f);
    rt::SpriteRenderer* bead = ball->object().children()[0]->GetComponent<rt::SpriteRenderer>();
    EXPECT_LT(bead->color().a, 0.3f) << "decorations fade along";
    Seconds(0.2f);
    EXPECT_NEAR(ball->sprite()->color().a, 1.0f, 0.02f);
    // Brings the time to 1.5 s, just short of the end; the 0.15 s that follow carry it past 1.6 s.
    Seconds(1.1f);
    EXPECT_FALSE(done);
    Seconds(0.15f);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(ball->sprite()->color().a, 1.0f);
}

}  // namespace
}  // namespace game_test
