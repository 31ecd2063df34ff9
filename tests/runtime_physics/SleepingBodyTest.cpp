/*
 * Each case lets a ball fall asleep on the floor, changes one thing from code, runs a step and
 * checks the result. Board builds the scene and steps it until the ball sleeps; a table then pairs
 * each change with one of the Expect helpers. Position, mass and waking are read through the
 * physics body, while materials and the presence of a shape are read from the Box2D fixture
 * itself. Two further tests cover the opposite case, where nothing really changes and the ball
 * must sleep on, and a body carried along by a falling parent.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <functional>
#include <vector>

#include "PhysicsTestSupport.h"
#include "runtime/physics/PhysicsMaterial.h"

// The world skips the transform of a body nothing has written since it last looked. These
// cases change something on a body Box2D has put to sleep, between two steps, and read what
// Box2D holds after the next step.

namespace {

using namespace physics_test;

/// The fixture Box2D holds for the collider, found through Box2D's own lists; null if none.
const b2Fixture* FixtureOf(const rt::PhysicsWorld& world, const rt::Collider* collider) {
    // A fixture carries the address of its collider as user data, so comparing that number
    // identifies it. The search covers every body in the world and needs no knowledge of which
    // body the collider was attached to.
    for (const b2Body* b = world.box2d().GetBodyList(); b; b = b->GetNext())
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            // Box2D 2.4 reads user data through a non-const accessor only.
            if (const_cast<b2Fixture*>(f)->GetUserData().pointer ==
                reinterpret_cast<std::uintptr_t>(collider))
                return f;
    // Null is an expected answer too: the case that disables the collider checks for it.
    return nullptr;
}

struct Board : World {
    rt::SceneObject* ball = nullptr;
    // parents[0] is the ball's direct parent and back() the topmost one; with depth 0 the list is
    // empty and neither may be used.
    std::vector<rt::SceneObject*> parents;  // nearest first
    // Mass once the stepping has ended, the base against which ExpectScaled compares.
    float restingMass = 0;

    /// A ball of radius 0.5 resting on the floor at (0, 0.5), under `depth` plain parent
    /// objects (all at the ball's place, so the ball's local values are zero), asleep.
    explicit Board(int depth) {
        Floor();
        rt::SceneObject* above = nullptr;
        // Builds from the top down. Only the first object made gets a position; the later ones
        // hang below it with zero local values and so land on the same spot. Inserting at the
        // front turns the creation order into nearest first.
        for (int i = 0; i < depth; ++i) {
            rt::SceneObject* p = scene.CreateObject("holder");
            if (above) p->SetParent(above, false);
            if (!above) p->transform().SetPosition({0, 0.5f, 0});
            parents.insert(parents.begin(), p);
            above = p;
        }
        ball = scene.CreateObject("ball");
        if (above)
            ball->SetParent(above, false);
        else
            ball->transform().SetPosition({0, 0.5f, 0});
        auto* rb = ball->AddComponent<rt::PhysicsBody>();
        rb->SetMaterial(rt::PhysicsMaterial::Make(0.1f, 0.3f));
        ball->AddComponent<rt::CircleCollider>()->SetRadius(0.5f);
        // Stops at the first step that finds the ball asleep, and gives up after 200 steps, or 4
        // s. The loop can therefore end with the ball awake, which is why the tests assert sleep
        // before they go on.
        for (int i = 0; i < 200 && rb->IsAwake(); ++i) Steps(1);
        restingMass = rb->mass();
    }
    rt::PhysicsBody* body() const { return Body(ball); }
    rt::CircleCollider* collider() const { return ball->GetComponent<rt::CircleCollider>(); }
    const b2Fixture* fixture() const { return FixtureOf(world, collider()); }
};

struct ChangeCase {
    const char* name;
    int depth;  // parent objects above the ball
    std::function<void(Board&)> change;
    std::function<void(Board&)> check;  // after one step
};

// Rotation is in degrees. The moved ball still stands over the floor, which reaches from x = -20
// to 20, so a single step hardly shifts it.
void ExpectAt(const Board& b, float x, float rotation) {
    EXPECT_NEAR(b.body()->position().x, x, 1e-3f);
    EXPECT_NEAR(b.body()->rotation(), rotation, 0.5f);
    EXPECT_TRUE(b.body()->IsAwake()) << "moved by code, the body wakes";
}

void ExpectScaled(const Board& b, float scale) {
    // Mass grows with the area of the circle: at scale 2 the radius goes from 0.5 to 1 and the
    // mass becomes four times the resting one.
    EXPECT_NEAR(b.body()->mass(), b.restingMass * scale * scale, 1e-3f)
        << "the shape in Box2D follows the world scale";
    EXPECT_TRUE(b.body()->IsAwake());
}

void ExpectMaterial(const Board& b, float bounciness, float friction) {
    const b2Fixture* f = b.fixture();
    // ASSERT leaves this helper only, which is enough to keep the lines below from reading through
    // a null fixture.
    ASSERT_NE(f, nullptr);
    EXPECT_FLOAT_EQ(f->GetRestitution(), bounciness);
    EXPECT_FLOAT_EQ(f->GetFriction(), friction);
}

TEST(SleepingBodyTest, WhatCodeChangesBetweenStepsReachesBox2D) {
    // Each change runs while the ball sleeps, and its check runs after exactly one further step. A
    // change that needed two steps to arrive would fail here.
    const ChangeCase cases[] = {
        {"position", 0,
         [](Board& b) {
             b.ball->transform().SetPosition({3, 0.5f, 0});
         },
         [](Board& b) { ExpectAt(b, 3, 0); }},
        {"rotation", 0, [](Board& b) { b.ball->transform().SetRotation(90); },
         [](Board& b) { ExpectAt(b, 0, 90); }},
        {"scale", 0,
         [](Board& b) {
             b.ball->transform().SetLocalScale({2, 2, 1});
         },
         [](Board& b) { ExpectScaled(b, 2); }},
        {"parent moved", 1,
         [](Board& b) {
             b.parents[0]->transform().SetPosition({3, 0.5f, 0});
         },
         [](Board& b) { ExpectAt(b, 3, 0); }},
        {"parent rotated", 1, [](Board& b) { b.parents[0]->transform().SetRotation(90); },
         [](Board& b) { ExpectAt(b, 0, 90); }},
        {"parent rescaled", 1,
         [](Board& b) {
             b.parents[0]->transform().SetLocalScale({2, 2, 1});
         },
         [](Board& b) { ExpectScaled(b, 2); }},
        {"topmost of six parents moved", 6,
         [](Board& b) {
             // The write lands six levels above the ball. Neither the ball's own local values nor
             // those of its direct parent change, so looking at those alone would miss the move.
             b.parents.back()->transform().SetPosition({3, 0.5f, 0});
         },
         [](Board& b) { ExpectAt(b, 3, 0); }},
        {"topmost of two parents rescaled", 2,
         [](Board& b) {
             b.parents.back()->transform().SetLocalScale({2, 2, 1});
         },
         [](Board& b) { ExpectScaled(b, 2); }},
        {"re-parented elsewhere, local values kept", 1,
         [](Board& b) {
             rt::SceneObject* other = b.scene.CreateObject("elsewhere");
             other->transform().SetPosition({3, 0.5f, 0});
             // Passing false keeps the ball's local values, which are zero, so it takes the new
             // parent's place at x = 3. The ball's own transform values are the same before and
             // after; only the parent differs.
             b.ball->SetParent(other, false);
         },
         [](Board& b) { ExpectAt(b, 3, 0); }},
        {"collider material swapped", 0,
         [](Board& b) { b.collider()->SetMaterial(rt::PhysicsMaterial::Make(0.7f, 0.9f)); },
         [](Board& b) { ExpectMaterial(b, 0.7f, 0.9f); }},
        {"body material swapped", 0,
         [](Board& b) { b.body()->SetMaterial(rt::PhysicsMaterial::Make(0.6f, 0.2f)); },
         [](Board& b) { ExpectMaterial(b, 0.6f, 0.2f); }},
        {"material field edited", 0,
         [](Board& b) {
             // The body keeps pointing at the same material object, so comparing pointers would
             // show no difference. The values themselves have to be compared.
             b.body()->material()->bounciness = 0.8f;
             b.body()->material()->friction = 0.05f;
         },
         [](Board& b) { ExpectMaterial(b, 0.8f, 0.05f); }},
        {"material taken away", 0, [](Board& b) { b.body()->SetMaterial(nullptr); },
         [](Board& b) { ExpectMaterial(b, 0.0f, 0.4f); }},
        {"material taken away, then a second body with one takes over", 0,
         [](Board& b) {
             b.body()->SetMaterial(nullptr);
             // This step lets the defaults take hold first, so the values expected at the end can
             // only come from the second body's material.
             b.Steps(1);
             rt::PhysicsBody* first = b.body();
             // The world keeps to the first body; the collider's values follow the object's.
             b.ball->AddComponent<rt::PhysicsBody>()->SetMaterial(
                 rt::PhysicsMaterial::Make(0.5f, 0.6f));
             // The body the world was using goes away, and the collider has to end up on the
             // remaining one with 0.5 and 0.6.
             b.scene.Destroy(first);
         },
         [](Board& b) { ExpectMaterial(b, 0.5f, 0.6f); }},
        {"radius changed", 0, [](Board& b) { b.collider()->SetRadius(1.0f); },
         [](Board& b) { ExpectScaled(b, 2); }},
        {"collider disabled", 0, [](Board& b) { b.collider()->SetEnabled(false); },
         [](Board& b) { EXPECT_EQ(b.fixture(), nullptr); }},
        {"collider disabled, rescaled, enabled", 0,
         [](Board& b) {
             b.collider()->SetEnabled(false);
             // After this step the collider has no fixture, so the rescale below happens with no
             // shape to update. Enabling must then build the shape at the new scale.
             b.Steps(1);
             b.ball->transform().SetLocalScale({2, 2, 1});
             b.collider()->SetEnabled(true);
         },
         [](Board& b) { ExpectScaled(b, 2); }},
        {"simulation off, moved, on", 0,
         [](Board& b) {
             b.body()->SetSimulated(false);
             // The step lets the world see the body switched off. The move then falls in a period
             // without simulation and must still count when simulation returns.
             b.Steps(1);
             b.ball->transform().SetPosition({3, 0.5f, 0});
             b.Steps(1);
             b.body()->SetSimulated(true);
         },
         [](Board& b) { ExpectAt(b, 3, 0); }},
        {"simulation off, parent moved, on", 1,
         [](Board& b) {
             // Off and on again with no step between them: at the next step the flag reads as it
             // did before, yet the parent's move must not get lost.
             b.body()->SetSimulated(false);
             b.parents[0]->transform().SetPosition({3, 0.5f, 0});
             b.body()->SetSimulated(true);
         },
         [](Board& b) { ExpectAt(b, 3, 0); }},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case, so no change leaks into the next one.
        Board b(c.depth);
        // With an awake ball the case would say nothing about sleeping bodies, so it stops here.
        ASSERT_FALSE(b.body()->IsAwake()) << "the ball must have fallen asleep first";
        c.change(b);
        b.Steps(1);
        c.check(b);
    }
}

TEST(SleepingBodyTest, LeftAloneItStaysWhereBox2DPutItAsleep) {
    for (int depth : {0, 1}) {
        SCOPED_TRACE(testing::Message() << depth << " parents");
        Board b(depth);
        ASSERT_FALSE(b.body()->IsAwake());
        const rt::Vec3 resting = b.ball->transform().position();
        const float rotation = b.ball->transform().rotation();
        // Written with the values it already has: nothing to give Box2D, nothing to wake.
        b.ball->transform().SetPosition(resting);
        b.ball->transform().SetRotation(rotation);
        // Scale 1 is what the parent already has, so this write too must leave the ball asleep.
        if (depth > 0) b.parents[0]->transform().SetLocalScale({1, 1, 1});
        b.Steps(20);
        EXPECT_FALSE(b.body()->IsAwake());
        // Compared exactly, without a tolerance: over 20 steps even a tiny rewrite of the
        // transform would show.
        EXPECT_EQ(b.ball->transform().position(), resting);
        EXPECT_EQ(b.ball->transform().rotation(), rotation);
    }
}

TEST(SleepingBodyTest, ABodyUnderAFallingBodyIsPlacedWhereItWasCarried) {
    // The rider's entry comes first, so the carrier's write-back moves the rider in the world
    // after the rider was seen; the next step must still give Box2D the carried place.
    World w;
    w.Floor();
    rt::SceneObject* carrier = w.scene.CreateObject("carrier");
    carrier->transform().SetPosition({0, 5, 0});
    rt::SceneObject* rider = w.scene.CreateObject("rider");
    rider->SetParent(carrier, false);
    rider->transform().SetLocalPosition({4, 0, 0});
    // This body must be added before the carrier's, because that order is what puts the rider's
    // entry first.
    auto* riderBody = rider->AddComponent<rt::PhysicsBody>();
    // Kinematic, so gravity does not pull it: the rider comes down only because its parent does.
    riderBody->SetBodyType(rt::BodyType::Kinematic);
    rider->AddComponent<rt::CircleCollider>()->SetRadius(0.25f);
    carrier->AddComponent<rt::PhysicsBody>();
    carrier->AddComponent<rt::CircleCollider>()->SetRadius(0.5f);
    for (int i = 0; i < 60; ++i) {
        w.Steps(1);
        // At most one step of falling behind: the carrier's write-back lands after the step.
        EXPECT_NEAR(riderBody->position().y, carrier->transform().position().y, 0.25f)
            << "step " << i;
    }
    // Guards against a carrier that never fell, in which case the comparison above would hold
    // trivially. At rest its centre is at 0.5.
    EXPECT_LT(carrier->transform().position().y, 1.0f) << "the carrier has landed";
    EXPECT_NEAR(riderBody->position().x, 4.0f, 1e-4f);
}

}  // namespace
