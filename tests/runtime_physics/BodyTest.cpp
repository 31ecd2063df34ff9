/*
 * Checks how bodies and colliders follow their transforms and properties: scaling, mass, gravity,
 * switching simulation off, kinematic travel and set-up from a template. The fixture's tests build
 * objects with the helpers inherited from World, change something, advance time with Steps and
 * compare positions, velocities or the counts of a Recorder. A step is 0.02 s, which the expected
 * distances rest on. The last test builds an engine of its own, because there the components must
 * exist before the physics world does.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"
#include "runtime/core/Template.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsComponents.h"

namespace {

using namespace physics_test;

// GoogleTest makes a new fixture object for each test, so each starts with its own World.
class BodyTest : public ::testing::Test, public World {};

TEST_F(BodyTest, GrowingCircleColliderPushesItsNeighbourAsideGradually) {
    rt::SceneObject* grower = Ball({0, 0}, 0.5f, 0.0f);
    grower->transform().SetLocalScale({0, 0, 1});
    // Far heavier than the neighbour, whose mass from its area is about 0.79, so it is the
    // neighbour that gives way.
    Body(grower)->SetMass(50);
    // At full size the two circles need 0.5 + 0.5 = 1.0 between centres but start 0.8 apart. The
    // grower reaches the neighbour at scale 0.6, as 0.6 * 0.5 = 0.3, so contact begins around step
    // 11 of 18.
    rt::SceneObject* neighbour = Ball({0.8f, 0}, 0.5f, 0.0f);
    auto* rec = neighbour->AddComponent<Recorder>();

    Steps(3);
    EXPECT_EQ(rec->contactBegin, 0) << "a zero-scale collider touches nothing";
    float lastX = neighbour->transform().position().x;
    float largestJump = 0;
    for (int i = 1; i <= 18; ++i) {  // 0.36 s from scale 0 to 1
        float s = static_cast<float>(i) / 18.0f;
        grower->transform().SetLocalScale({s, s, 1});
        Steps(1);
        float x = neighbour->transform().position().x;
        largestJump = std::max(largestJump, x - lastX);
        lastX = x;
    }
    // Gives the solver time to push out the overlap left when the growth ends.
    Steps(30);
    const float gap = neighbour->transform().position().x - grower->transform().position().x;
    EXPECT_GT(gap, 0.97f) << "pushed out to touching distance";
    EXPECT_LT(largestJump, 0.25f) << "gradually, not in one jump";
    EXPECT_EQ(rec->contactBegin, 1) << "growing does not re-begin the touching contact";
    EXPECT_EQ(rec->contactEnd, 0);
    EXPECT_FLOAT_EQ(grower->GetComponent<rt::CircleCollider>()->radius(), 0.5f)
        << "the property stays the unscaled radius";
}

TEST_F(BodyTest, MassSetDirectlyOverridesTheAreaAndSurvivesRescaling) {
    rt::SceneObject* ball = Ball({0, 0}, 0.5f, 0.0f);
    auto* rb = Body(ball);
    // Pi * 0.5 * 0.5 is about 0.785.
    EXPECT_NEAR(rb->mass(), 3.14159f * 0.25f, 1e-3f) << "by default from the area, density 1";
    rb->SetMass(5);
    EXPECT_FLOAT_EQ(rb->mass(), 5);
    // Doubling the scale makes the area four times as large, so a mass still taken from the area
    // would change here instead of staying 5.
    ball->transform().SetLocalScale({2, 2, 1});
    Steps(1);
    EXPECT_FLOAT_EQ(rb->mass(), 5);
    rb->AddForce({10, 0}, rt::ForceMode::Impulse);
    // An impulse of 10 on a mass of 5 gives 2 m/s, and it shows in the velocity without another
    // step.
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f);
}

TEST_F(BodyTest, GravityFactorScalesTheFallAndZeroKeepsABodyStill) {
    rt::SceneObject* still = Ball({-3, 10}, 0.5f, 0.0f);
    rt::SceneObject* normal = Ball({0, 10}, 0.5f, 1.0f);
    rt::SceneObject* heavy = Ball({3, 10}, 0.5f, 2.0f);
    // 25 steps are 0.5 s, in which normal gravity gives a fall of about 0.5 * 9.81 * 0.25 = 1.2 m.
    // The balls stand 3 apart, so they don't touch each other.
    Steps(25);
    EXPECT_EQ(still->transform().position(), rt::Vec3(-3, 10, 0));
    EXPECT_EQ(Body(still)->velocity(), rt::Vec2(0, 0));
    const float fallNormal = 10 - normal->transform().position().y;
    const float fallHeavy = 10 - heavy->transform().position().y;
    EXPECT_GT(fallNormal, 1.0f);
    // Comparing the two falls cancels the error of stepwise integration, which affects both alike.
    EXPECT_NEAR(fallHeavy / fallNormal, 2.0f, 1e-3f);
}

TEST_F(BodyTest, TransformMovedWhileSimulationIsOffIsWhereTheBodyRejoins) {
    auto* zoneRec = Box({0, 3}, {2, 2}, true)->AddComponent<Recorder>();
    rt::SceneObject* ball = Ball({0, 6}, 0.5f, 1.0f);
    Body(ball)->SetSimulated(false);
    Steps(10);
    EXPECT_EQ(ball->transform().position(), rt::Vec3(0, 6, 0))
        << "no gravity out of the simulation";
    for (int i = 1; i <= 20; ++i) {  // a tween carries it down through the zone and aside
        ball->transform().SetPosition(
            {0.25f * static_cast<float>(i), 6.0f - 0.25f * static_cast<float>(i), 0});
        Steps(1);
    }
    EXPECT_EQ(zoneRec->overlapBegin, 0)
        << "passing through a trigger with simulation off reports nothing";
    Body(ball)->SetSimulated(true);
    // Read before any step: switching on must itself take over the transform, which the 20 moves
    // of 0.25 left at x = 5, y = 6 - 5 = 1.
    EXPECT_EQ(Body(ball)->position(), rt::Vec2(5, 1));
    Steps(1);
    const rt::Vec3 p = ball->transform().position();
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    // One step of falling is about 9.81 * 0.02 * 0.02 = 0.004 m, well inside the tolerance.
    EXPECT_NEAR(p.y, 1.0f, 0.01f) << "one step of falling from where the transform was";
}

TEST_F(BodyTest, KinematicTravelToMovesAndPushes) {
    rt::SceneObject* pusher = scene.CreateObject("pusher");
    auto* rb = pusher->AddComponent<rt::PhysicsBody>();
    rb->SetBodyType(rt::BodyType::Kinematic);
    pusher->AddComponent<rt::BoxCollider>()->SetSize({1, 1});
    // The box reaches 0.5 to the right and the ball 0.5 to the left, so a gap of 0.1 lies between
    // them at the start.
    rt::SceneObject* ball = Ball({1.1f, 0}, 0.5f, 0.0f);
    for (int i = 1; i <= 10; ++i) {
        // A new target is given before each step, 0.1 further on. At the end the box's right side
        // is at 1.5, so the ball's centre belongs near 2.0; the check below leaves a little slack.
        rb->TravelTo({0.1f * static_cast<float>(i), 0});
        Steps(1);
    }
    EXPECT_NEAR(pusher->transform().position().x, 1.0f, 1e-4f);
    EXPECT_EQ(rb->velocity(), rt::Vec2(0, 0)) << "the travel velocity lasts one step";
    EXPECT_GT(ball->transform().position().x, 1.9f) << "what is in the way is pushed";
}

TEST_F(BodyTest, GravityIsSettable) {
    rt::SceneObject* ball = Ball({0, 0});
    rt::Physics::SetGravity({0, 0});
    Steps(10);
    EXPECT_EQ(ball->transform().position().y, 0.0f);
    rt::Physics::SetGravity({0, 9.81f});
    Steps(10);
    // Upward gravity for 0.2 s lifts the ball by about 0.5 * 9.81 * 0.04 = 0.2 m.
    EXPECT_GT(ball->transform().position().y, 0.1f);
    // Gravity is set through a static call, so the default is put back rather than left changed.
    rt::Physics::SetGravity(rt::Physics::kDefaultGravity);
    EXPECT_EQ(world.gravity(), rt::Vec2(0, -9.81f));
}

TEST_F(BodyTest, TemplatesConfigureBodiesAndColliders) {
    // Makes the component type names used in the template known.
    rt::RegisterPhysicsComponents();
    auto tpl = rt::Template::Parse(R"({
        "name": "Ball", "tag": "Ball", "position": [1, 2, 0],
        "components": [
            {"type": "PhysicsBody", "bodyType": "Kinematic", "gravityFactor": 2, "mass": 3,
             "drag": 0.5, "simulated": false, "fixedRotation": true},
            {"type": "CircleCollider", "radius": 0.7, "offset": [0.1, 0], "overlapOnly": true,
             "bounciness": 0.3, "friction": 0.2},
            {"type": "BoxCollider", "size": [2, 1]}
        ]})",
                                   "Ball");
    ASSERT_TRUE(tpl);
    rt::SceneObject* obj = scene.Clone(*tpl);
    auto* rb = obj->GetComponent<rt::PhysicsBody>();
    auto* circle = obj->GetComponent<rt::CircleCollider>();
    auto* box = obj->GetComponent<rt::BoxCollider>();
    // The checks below use all three pointers, so the test has to stop here if one is null.
    ASSERT_TRUE(rb && circle && box);
    EXPECT_EQ(rb->bodyType(), rt::BodyType::Kinematic);
    EXPECT_FLOAT_EQ(rb->gravityFactor(), 2);
    // The mass from the template holds although two colliders with areas of their own are listed
    // after the body.
    EXPECT_FLOAT_EQ(rb->mass(), 3);
    EXPECT_FLOAT_EQ(rb->drag(), 0.5f);
    EXPECT_FALSE(rb->simulated());
    EXPECT_TRUE(rb->fixedRotation());
    EXPECT_FLOAT_EQ(circle->radius(), 0.7f);
    EXPECT_EQ(circle->offset(), rt::Vec2(0.1f, 0));
    EXPECT_TRUE(circle->overlapOnly());
    EXPECT_FLOAT_EQ(circle->bounciness(), 0.3f);
    EXPECT_EQ(box->size(), rt::Vec2(2, 1));
    EXPECT_FALSE(circle->OverlapPoint({1.1f, 2})) << "out of the simulation";
    rb->SetSimulated(true);
    // The circle's centre is at 1 + 0.1 = 1.1 and its radius is 0.7, so its right edge is at 1.8:
    // 1.75 lies inside and 1.85 outside. The box ends at 2, but only the circle is asked.
    EXPECT_TRUE(circle->OverlapPoint({1.75f, 2}));
    EXPECT_FALSE(circle->OverlapPoint({1.85f, 2}));
}

// A plain TEST, as the fixture would already bring a physics world with it.
TEST(PhysicsWorldTest, AdoptsComponentsMadeBeforeIt) {
    rt::Engine engine2{std::make_unique<rt::SimulatedClock>(0.02)};
    rt::SceneObject* ball = engine2.scene().CreateObject("early");
    ball->AddComponent<rt::PhysicsBody>();
    ball->AddComponent<rt::CircleCollider>();
    auto& w2 = engine2.AddSystem(std::make_unique<rt::PhysicsWorld>(engine2.scene()));
    // Counted before any frame has run, so the world must pick up existing components in its
    // constructor.
    EXPECT_EQ(w2.BodyCount(), 1);
    engine2.RunFrames(10);
    // Ten frames of 0.02 s give a fall of about 0.2 m, which proves that the adopted body is
    // really simulated.
    EXPECT_LT(ball->transform().position().y, -0.1f);
}

}  // namespace
