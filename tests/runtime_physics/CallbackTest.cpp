/*
 * Checks which overlap and contact callbacks objects receive, how often and in which step, also
 * when objects are switched off, deactivated or destroyed, some from inside a callback. Scenes are
 * built from a zone or a floor plus balls; Recorder components on both sides count the begin, stay
 * and end calls while Steps advances the simulation. The order in which components are added
 * matters in several tests, since a component that destroys or switches off its object must get
 * its call before the one that watches the effect. Counts run on through a test, so later
 * expectations include earlier ones.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"
#include "runtime/core/Ref.h"
#include "runtime/physics/Physics.h"

namespace {

using namespace physics_test;

class CallbackTest : public ::testing::Test, public World {};

TEST_F(CallbackTest, BodyOutOfSimulationHasNoTriggerOverlapsAndRejoinsWithEnter) {
    auto* zoneRec = Box({0, 0}, {4, 4}, true)->AddComponent<Recorder>();
    rt::SceneObject* ball = Ball({0, 0}, 0.5f, 0.0f);
    auto* ballRec = ball->AddComponent<Recorder>();
    // Switched off before the first step, so no overlap has begun that would owe an exit.
    Body(ball)->SetSimulated(false);

    Steps(5);
    EXPECT_EQ(
        zoneRec->overlapBegin + zoneRec->overlapStay + ballRec->overlapBegin + ballRec->overlapStay,
        0)
        << "a ball resting inside a trigger with simulation off gets nothing";

    Body(ball)->SetSimulated(true);
    Steps(1);
    EXPECT_EQ(zoneRec->overlapBegin, 1);
    EXPECT_EQ(ballRec->overlapBegin, 1);
    EXPECT_EQ(ballRec->overlapStay, 1) << "stay runs on the step the overlap began too";
    Steps(3);
    // One stay from the step of the enter plus three more makes 4.
    EXPECT_EQ(zoneRec->overlapStay, 4);
    EXPECT_EQ(ballRec->overlapStay, 4);

    Body(ball)->SetSimulated(false);
    // No step lies between the switch and this check: the exit is delivered within the
    // SetSimulated call itself.
    EXPECT_EQ(zoneRec->overlapEnd, 1) << "switching off while overlapping delivers the exit";
    EXPECT_EQ(ballRec->overlapEnd, 1);
    Steps(3);
    EXPECT_EQ(zoneRec->overlapStay, 4);
    EXPECT_EQ(zoneRec->overlapEnd, 1);

    Body(ball)->SetSimulated(true);
    Steps(1);
    // The ball did not move while it was off, so this second begin comes from rejoining alone.
    EXPECT_EQ(zoneRec->overlapBegin, 2) << "back on, the overlap begins again";
    EXPECT_EQ(ballRec->overlapBegin, 2);
}

TEST_F(CallbackTest, TriggerStaysEveryStepWhileOverlappingThenExitsOnce) {
    auto* zoneRec = Box({0, 0}, {1, 1}, true)->AddComponent<Recorder>();
    // With the zone's half width of 0.5 and this radius of 0.25, the two overlap while x is
    // between -0.75 and 0.75.
    rt::SceneObject* ball = Ball({-3, 0}, 0.25f, 0.0f);
    Body(ball)->SetVelocity({5, 0});  // 0.1 m per step, through the zone and out
    std::int64_t enterFrame = -1, exitFrame = -1;
    // 80 steps of 0.1 m carry the ball from -3 to about 5, well past the zone, so the exit is sure
    // to fall inside the loop.
    for (int i = 0; i < 80; ++i) {
        Steps(1);
        if (zoneRec->overlapBegin == 1 && enterFrame < 0) enterFrame = rt::Time::frameNumber();
        if (zoneRec->overlapEnd == 1 && exitFrame < 0) exitFrame = rt::Time::frameNumber();
        if (zoneRec->overlapBegin == 1 && zoneRec->overlapEnd == 0) {
            // 0.11 allows for one step of travel, 0.1 m, beyond the exact overlap distance.
            EXPECT_LT(std::fabs(ball->transform().position().x), 0.75f + 0.11f)
                << "stays only while overlapping";
        }
    }
    ASSERT_GT(enterFrame, 0);
    ASSERT_GT(exitFrame, enterFrame);
    EXPECT_EQ(zoneRec->overlapBegin, 1);
    EXPECT_EQ(zoneRec->overlapEnd, 1);
    // The frame of the enter has a stay and the frame of the exit has none: an enter in frame 24
    // and an exit in frame 39 would mean 15 stays, in frames 24 to 38.
    ASSERT_EQ(zoneRec->stayFrames.size(), static_cast<std::size_t>(exitFrame - enterFrame));
    for (std::size_t i = 0; i < zoneRec->stayFrames.size(); ++i)
        EXPECT_EQ(zoneRec->stayFrames[i], enterFrame + static_cast<std::int64_t>(i))
            << "one stay per step";
    EXPECT_GT(zoneRec->stayFrames.size(), 10u);  // 1.5 m of overlap at 0.1 m a step
}

TEST_F(CallbackTest, ContactBeginReachesEveryComponentOfBothObjectsOncePerTouch) {
    rt::SceneObject* floor = Floor();
    auto* floorRec = floor->AddComponent<Recorder>();
    rt::SceneObject* ball = Ball({0, 2});
    auto* recA = ball->AddComponent<Recorder>();
    // Two recorders on one object show that a callback goes to all its components and not just to
    // the first.
    auto* recB = ball->AddComponent<Recorder>();

    Steps(100);  // falls, lands, settles without bouncing (bounciness 0)
    for (Recorder* r : {floorRec, recA, recB}) {
        EXPECT_EQ(r->contactBegin, 1);
        EXPECT_EQ(r->contactEnd, 0);
    }
    ASSERT_EQ(recA->enters.size(), 1u);
    const rt::Contact& seenByBall = recA->enters[0];
    EXPECT_EQ(seenByBall.object, floor) << "object is the other object";
    EXPECT_EQ(seenByBall.collider, floor->GetComponent<rt::Collider>());
    // The names are seen from the receiver: collider belongs to the other object, otherCollider to
    // the receiver itself.
    EXPECT_EQ(seenByBall.otherCollider, ball->GetComponent<rt::Collider>());
    EXPECT_EQ(seenByBall.physicsBody, nullptr) << "the floor is a collider without a body";
    // The ball falls about 1.5 m before touching and arrives at some 5.4 m/s. The velocity is the
    // other object's minus the receiver's, so the ball sees 0 - (-5.4), a positive value, and the
    // floor sees the negative one below.
    EXPECT_GT(seenByBall.relativeVelocity.y, 4.0f) << "the floor comes up at the falling ball";
    EXPECT_NEAR(seenByBall.point.y, 0.0f, 0.05f);
    const rt::Contact& seenByFloor = floorRec->enters.at(0);
    EXPECT_EQ(seenByFloor.object, ball);
    EXPECT_EQ(seenByFloor.physicsBody, Body(ball));
    EXPECT_LT(seenByFloor.relativeVelocity.y, -4.0f);

    ball->transform().SetPosition({0, 3, 0});  // code lifts it: a teleport
    Steps(1);
    // Unlike switching simulation off, moving the transform ends the contact in the next step,
    // which is why one step comes first.
    for (Recorder* r : {floorRec, recA, recB}) EXPECT_EQ(r->contactEnd, 1);
    Steps(100);
    for (Recorder* r : {floorRec, recA, recB})
        EXPECT_EQ(r->contactBegin, 2) << "a second touch, a second enter";
}

// Destroys the other object on contact.
struct DestroyOther : rt::Component {
    // The destruction takes effect at the end of the frame, so the object still exists while the
    // remaining callbacks are handed out.
    void OnContactBegin(const rt::Contact& c) override { rt::Destroy(c.object); }
};
// Destroys its own object on contact.
struct DestroySelf : rt::Component {
    void OnContactBegin(const rt::Contact&) override { rt::Destroy(&object()); }
};

TEST_F(CallbackTest, DestroyingObjectsFromInsideContactBeginIsSafe) {
    rt::SceneObject* floor = Floor();
    // Added before the floor's Recorder, which must still hear all three enters even though each
    // ball has been marked for destruction by then.
    floor->AddComponent<DestroyOther>();
    auto* floorRec = floor->AddComponent<Recorder>();
    struct CountEnters : rt::Component {
        int* count = nullptr;
        void OnContactBegin(const rt::Contact&) override { ++*count; }
    };
    int heardAfterDestroy = 0;
    // A Ref turns false once its object is gone; a plain pointer could not be asked that
    // afterwards.
    std::vector<rt::Ref<rt::SceneObject>> balls;
    for (float x : {-2.0f, 0.0f, 2.0f}) {
        rt::SceneObject* b = Ball({x, 1});  // all land in the same step
        b->AddComponent<DestroySelf>();
        // Comes after DestroySelf on the same object, so by its turn the ball is already marked
        // and the call must be skipped. The pointer must be set, as the callback writes through it
        // unchecked.
        b->AddComponent<CountEnters>()->count = &heardAfterDestroy;
        balls.emplace_back(b);
    }
    // Three balls and the floor, which counts although it has a collider only.
    EXPECT_EQ(world.BodyCount(), 4);
    Steps(60);
    EXPECT_EQ(floorRec->contactBegin, 3);
    EXPECT_EQ(heardAfterDestroy, 0)
        << "hooks of an object destroyed earlier in the delivery are skipped";
    for (const auto& b : balls) EXPECT_FALSE(b) << "destroyed at the end of the frame";
    EXPECT_EQ(world.BodyCount(), 1) << "destroyed components free their bodies";
    EXPECT_EQ(floorRec->contactEnd, 3) << "the floor hears the destroyed balls leave";
    Steps(5);  // nothing dangles
}

TEST_F(CallbackTest, SimulationSwitchedOffInsideACallbackDeliversItsExitInTheSameDelivery) {
    struct SwitchOff : rt::Component {
        void OnContactBegin(const rt::Contact&) override {
            object().GetComponent<rt::PhysicsBody>()->SetSimulated(false);
        }
    };
    auto* floorRec = Floor()->AddComponent<Recorder>();
    rt::SceneObject* ball = Ball({0, 1});
    // Added before the ball's Recorder, so the switch happens between the two components' enter
    // calls.
    ball->AddComponent<SwitchOff>();
    auto* ballRec = ball->AddComponent<Recorder>();
    // Caps the wait at 100 steps, so a ball that misses the floor fails the checks instead of
    // looping forever.
    int frames = 0;
    while (floorRec->contactBegin == 0 && frames++ < 100) Steps(1);
    EXPECT_EQ(ballRec->contactBegin, 1)
        << "the rest of the object's components still hear the enter";
    // The loop stopped after the step with the enter and no other step has run, so both exits came
    // in that same step.
    EXPECT_EQ(floorRec->contactEnd, 1);
    EXPECT_EQ(ballRec->contactEnd, 1);
    const float y = ball->transform().position().y;
    Steps(20);
    // Exact equality is meant: a body outside the simulation is not moved at all, not even by
    // rounding.
    EXPECT_EQ(ball->transform().position().y, y) << "out of the simulation it stays put";
    EXPECT_EQ(floorRec->contactBegin, 1);
}

TEST_F(CallbackTest, DeactivatingAnObjectRemovesItFromTheSimulationWithExits) {
    rt::SceneObject* zone = Box({0, 0}, {4, 4}, true);
    auto* zoneRec = zone->AddComponent<Recorder>();
    rt::SceneObject* ball = Ball({0, 0}, 0.5f, 0.0f);
    auto* ballRec = ball->AddComponent<Recorder>();
    Steps(2);
    ASSERT_EQ(zoneRec->overlapBegin, 1);

    ball->SetActive(false);
    // Checked without a step in between, so deactivating delivers the exit at once to the side
    // that is still active.
    EXPECT_EQ(zoneRec->overlapEnd, 1);
    EXPECT_EQ(ballRec->overlapEnd, 0) << "an inactive object hears nothing";
    ball->transform().SetPosition({1, 1, 0});
    Steps(3);
    // Both stays come from the two steps before the deactivation; the three steps since have added
    // none.
    EXPECT_EQ(zoneRec->overlapStay, 2);
    EXPECT_FALSE(ball->GetComponent<rt::Collider>()->OverlapPoint({1, 1}));
    // The point lies inside the zone and at the ball's new centre, so getting the zone's collider
    // shows that queries ignore the inactive ball.
    EXPECT_EQ(rt::Physics::OverlapPoint({1, 1}), zone->GetComponent<rt::Collider>());

    ball->SetActive(true);
    Steps(1);
    EXPECT_EQ(zoneRec->overlapBegin, 2) << "reactivated, it takes part again";
    EXPECT_TRUE(ball->GetComponent<rt::Collider>()->OverlapPoint({1, 1}))
        << "where its transform was moved";

    rt::Destroy(ball);
    // Destruction waits for the end of the frame, so a step has to run before its exit and the
    // freed body can be seen.
    Steps(1);
    EXPECT_EQ(zoneRec->overlapEnd, 2) << "destruction ends the overlap too";
    EXPECT_EQ(world.BodyCount(), 1);
}

}  // namespace
