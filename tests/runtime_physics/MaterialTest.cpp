/*
 * Material values are measured through motion: one helper fires a ball at the floor, the other
 * slides a box along it, and each turns the change of speed back into a coefficient. Every case
 * runs in a fresh world. Both helpers can also edit the material once a contact exists, which
 * shows whether the values in force follow the edit. The last test skips the motion and asks the
 * collider which values apply to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "PhysicsTestSupport.h"
#include "runtime/physics/PhysicsMaterial.h"

namespace {

using namespace physics_test;
using rt::PhysicsMaterial;

struct BounceCase {
    const char* name;
    // An empty optional means SetMaterial is not called at all, which is a different case from a
    // material with bounciness 0.
    std::optional<float> ballBody, ballCollider, floor;
    float expected;
    bool changedAfterCreation = false;
};

// A ball shot down at 10 m/s without gravity onto the floor; the rebound speed over the
// impact speed is the restitution in force.
float MeasureBounce(const BounceCase& c) {
    World w;
    rt::SceneObject* floor = w.Floor();
    rt::SceneObject* ball = w.Ball({0, 2}, 0.5f, 0.0f);
    auto bodyMaterial =
        PhysicsMaterial::Make(c.changedAfterCreation ? 0.0f : c.ballBody.value_or(0));
    if (c.ballBody) Body(ball)->SetMaterial(bodyMaterial);
    if (c.ballCollider)
        ball->GetComponent<rt::Collider>()->SetMaterial(PhysicsMaterial::Make(*c.ballCollider));
    if (c.floor) floor->GetComponent<rt::Collider>()->SetMaterial(PhysicsMaterial::Make(*c.floor));
    Body(ball)->SetVelocity({0, -10});
    w.Steps(6);  // 0.3 m above the floor: the contact exists, not yet touching
    // Only the field changes, with no new SetMaterial call. At 0.2 m a step the ball is still
    // clear of the floor after one more step and meets it in the second.
    if (c.changedAfterCreation) bodyMaterial->bounciness = c.ballBody.value_or(0);
    float rebound = 0;
    for (int i = 0; i < 30; ++i) {
        w.Steps(1);
        // Falling counts as negative, so a dead ball leaves the maximum at 0.
        rebound = std::max(rebound, Body(ball)->velocity().y);
    }
    return rebound / 10.0f;
}

TEST(MaterialTest, BouncinessCombinesAsTheMaximumOfTheTwoColliders) {
    // In the fifth case the pair gives max(0.2, 0) = 0.2; if the body's 0.9 took part, the result
    // would be 0.9.
    const BounceCase cases[] = {
        {"no material anywhere", {}, {}, {}, 0.0f},
        {"ball body bouncy, floor dead", 0.8f, {}, 0.0f, 0.8f},
        {"floor bouncy, ball dead", 0.0f, {}, 0.6f, 0.6f},
        {"both bouncy: the larger wins", 0.3f, {}, 0.7f, 0.7f},
        {"collider's own material beats the body's", 0.9f, 0.2f, 0.0f, 0.2f},
        {"material edited while the contact exists", 0.5f, {}, 0.0f, 0.5f, true},
    };
    for (const BounceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(MeasureBounce(c), c.expected, 0.02f);
    }
}

struct FrictionCase {
    float box, floor, expected;
    bool editedWhileTouching = false;  // the box rests on the floor with friction 0.1 first
};

// A box sliding on the floor decelerates at friction × g.
float MeasureFriction(const FrictionCase& c) {
    World w;
    rt::SceneObject* floor = w.Floor();
    floor->GetComponent<rt::Collider>()->SetMaterial(PhysicsMaterial::Make(0, c.floor));
    rt::SceneObject* box = w.scene.CreateObject("box");
    box->transform().SetPosition({0, 0.5f, 0});
    auto* rb = box->AddComponent<rt::PhysicsBody>();
    // Friction acts at the bottom edge and would otherwise tip the box, so that it no longer
    // slides flat.
    rb->SetFixedRotation(true);
    auto material = PhysicsMaterial::Make(0, c.editedWhileTouching ? 0.1f : c.box);
    rb->SetMaterial(material);
    box->AddComponent<rt::BoxCollider>()->SetSize({1, 1});
    w.Steps(10);  // settle on the floor
    if (c.editedWhileTouching) material->friction = c.box;
    rb->SetVelocity({4, 0});
    w.Steps(10);
    // Ten steps last 0.2 s. Friction 0.6 takes off 0.6 × 9.81 × 0.2 = 1.18 m/s, and dividing
    // undoes that. The box must still be sliding at the end, which limits this to values below
    // about 2.
    return (4.0f - rb->velocity().x) / 0.2f / 9.81f;
}

TEST(MaterialTest, FrictionCombinesAsTheGeometricMean) {
    // sqrt(0.4 × 0.9) = 0.6 and sqrt(1 × 0.25) = 0.5. In the edited case a stale 0.1 would show up
    // as sqrt(0.1 × 0.25) = 0.16.
    const FrictionCase cases[] = {
        {0.4f, 0.9f, 0.6f},
        {1.0f, 0.25f, 0.5f},
        {0.64f, 0.64f, 0.64f},
        {0.0f, 1.0f, 0.0f},
        {1.0f, 0.25f, 0.5f, true},
    };
    for (const FrictionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "box " << c.box << ", floor " << c.floor
                                        << (c.editedWhileTouching ? ", edited while touching" : ""));
        EXPECT_NEAR(MeasureFriction(c), c.expected, 0.03f);
    }
}

TEST(MaterialTest, ColliderReportsTheMaterialInForce) {
    World w;
    rt::SceneObject* ball = w.Ball({0, 0});
    auto* col = ball->GetComponent<rt::Collider>();
    // With no material on either body or collider, the defaults are bounciness 0 and friction 0.4.
    EXPECT_FLOAT_EQ(col->bounciness(), 0.0f);
    EXPECT_FLOAT_EQ(col->friction(), 0.4f);
    auto shared = PhysicsMaterial::Make(0.3f, 0.1f);
    Body(ball)->SetMaterial(shared);
    col->SetMaterial(shared);  // one material shared by body and collider
    shared->bounciness = 0.45f;
    EXPECT_FLOAT_EQ(col->bounciness(), 0.45f);
    col->SetMaterial(nullptr);
    EXPECT_FLOAT_EQ(col->friction(), 0.1f) << "falls back to the body's material";
}

}  // namespace
