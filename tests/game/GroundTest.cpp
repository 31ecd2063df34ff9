/*
 * Checks the five boxes that the ground manager builds around the board: their places, sizes and
 * tags, their rebuilding, and that the two zones let a ball through. Every test begins with
 * SmallScreen, whose round numbers allow the expected positions to be worked out by hand.
 */
#include "game/Ground.h"
#include "runtime/physics/BoxCollider.h"
#include "tests/game/GameTestSupport.h"

namespace game_test {
namespace {

class GroundTest : public GameTest {
  protected:
    // A 600 × 1000 screen under a camera of half-height 5: the top-right corner is (3, 5).
    void SmallScreen() {
        rt::Screen::SetSize(600, 1000);
        MakeBoard(false);
        // MakeBoard has just set a half-height of 9.6. Camera and heights must both be changed
        // before InitGround, which builds the boxes from them.
        rt::Camera::main()->SetHalfHeight(5);
        GlobalSetting::Ground_Bottom = -4;
        GlobalSetting::Ground_Top = 3;
        ground->InitGround();
    }
};

TEST_F(GroundTest, WallsAreBuiltFromTheScreenAndTheMeasuredHeights) {
    SmallScreen();
    EXPECT_FLOAT_EQ(ground->GetScreenWidth(), 3);
    EXPECT_FLOAT_EQ(ground->GetScreenHeight(), 5);
    struct Wall {
        rt::BoxCollider* box;
        rt::Vec2 centre, size;
        const char *tag, *name;
        bool trigger;
    };
    // Boxes are 10 thick and touch the board with their inner face, so a centre lies 5 beyond its
    // edge: left -3 - 5 = -8, bottom -4 - 5 = -9, top 3 + 5 = 8. The thin check zone lies 1.2
    // below the top line, at 1.8.
    const Wall walls[] = {
        {ground->left.get(), {-8, 0}, {10, 10}, "SideGround", "left", false},
        {ground->right.get(), {8, 0}, {10, 10}, "SideGround", "right", false},
        {ground->bottom.get(), {0, -9}, {6, 10}, "Ground", "bottom", false},
        {ground->top.get(), {0, 8}, {6, 10}, "GroundTop", "Top", true},
        {ground->topCheck.get(), {0, 1.8f}, {6, 0.1f}, "GroundCheck", "TopCheck", true},
    };
    for (const Wall& w : walls) {
        ASSERT_NE(w.box, nullptr) << w.name;
        const rt::SceneObject& o = w.box->object();
        EXPECT_EQ(o.name(), w.name);
        EXPECT_EQ(o.tag(), w.tag) << w.name;
        EXPECT_NEAR(o.transform().position().x, w.centre.x, 1e-5) << w.name;
        EXPECT_NEAR(o.transform().position().y, w.centre.y, 1e-5) << w.name;
        EXPECT_NEAR(w.box->size().x, w.size.x, 1e-5) << w.name;
        EXPECT_NEAR(w.box->size().y, w.size.y, 1e-5) << w.name;
        EXPECT_EQ(w.box->overlapOnly(), w.trigger) << w.name;
        EXPECT_NE(o.GetComponent<Ground>(), nullptr) << w.name;
        EXPECT_EQ(o.parent(), ground->GroundParent.get()) << w.name;
    }

    // A ball of radius 0.5 may sit between x = -2.5 and 2.5.
    BallBase* ball = balls->GetLevelBall(2);
    ball->GetComponent<rt::CircleCollider>()->SetRadius(0.5f);
    EXPECT_FLOAT_EQ(ball->ClampX(10), 2.5f);
    EXPECT_FLOAT_EQ(ball->ClampX(-10), -2.5f);
    EXPECT_FLOAT_EQ(ball->ClampX(1), 1);
}

TEST_F(GroundTest, RebuildingLeavesFiveWallsOnceTheOldOnesAreGone) {
    SmallScreen();
    rt::SceneObject* parent = ground->GroundParent.get();
    ground->InitGround();
    EXPECT_EQ(ground->GroundParent.get(), parent) << "made once";
    // The replaced boxes leave their parent only with this frame, so the count has to wait for it.
    engine.Frame();
    EXPECT_EQ(parent->children().size(), 5u);
}

TEST_F(GroundTest, TheZonesReportOverlapsButPushNothing) {
    SmallScreen();
    // The end zone reaches from y = 3 up to 13, so a ball at 4.5 starts within it.
    BallBase* ball = PlaceBall(1, {0, 4.5f});  // inside the end zone
    int stays = 0;
    struct Probe : rt::Component {
        int* n;
        void OnOverlapStay(rt::Collider& other) override {
            if (other.object().HasTag("GroundTop")) ++*n;
        }
    };
    // The counter is attached before any frame runs, since the overlap callback writes through it.
    ball->object().AddComponent<Probe>()->n = &stays;
    Seconds(0.1f);
    EXPECT_GT(stays, 0);
    // A height below -3 lies under both zones and still above the floor at -4, so the ball must
    // have passed through the two.
    ASSERT_TRUE(RunUntil([&] { return ball->transform().position().y < -3; }, 3))
        << "fell through the end zone and the warning line";
}

}  // namespace
}  // namespace game_test
