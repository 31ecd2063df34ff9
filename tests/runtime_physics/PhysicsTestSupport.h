#pragma once

#include <memory>
#include <vector>

#include "runtime/app/Engine.h"
#include "runtime/physics/BoxCollider2D.h"
#include "runtime/physics/CircleCollider2D.h"
#include "runtime/physics/Collision2D.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/time/Time.h"

namespace physics_test {

/// Counts every physics hook it receives and remembers the details.
struct Recorder : rt::Component {
    int collisionEnter = 0, collisionExit = 0, triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    std::vector<rt::Collision2D> enters;
    std::vector<std::int64_t> stayFrames;
    void OnCollisionEnter2D(const rt::Collision2D& c) override {
        ++collisionEnter;
        enters.push_back(c);
    }
    void OnCollisionExit2D(const rt::Collision2D&) override { ++collisionExit; }
    void OnTriggerEnter2D(rt::Collider2D&) override { ++triggerEnter; }
    void OnTriggerStay2D(rt::Collider2D&) override {
        ++triggerStay;
        stayFrames.push_back(rt::Time::frameCount());
    }
    void OnTriggerExit2D(rt::Collider2D&) override { ++triggerExit; }
};

/// An engine with a physics world; with a 0.02 s frame every frame is exactly one step.
class World {
  public:
    World() : world(engine.AddSystem(std::make_unique<rt::PhysicsWorld>(engine.scene()))) {}

    rt::SceneObject* Ball(rt::Vec2 pos, float radius = 0.5f, float gravityScale = 1.0f) {
        rt::SceneObject* o = scene.CreateObject("ball");
        o->SetTag("Ball");
        o->transform().SetPosition({pos, 0});
        o->AddComponent<rt::Rigidbody2D>()->SetGravityScale(gravityScale);
        o->AddComponent<rt::CircleCollider2D>()->SetRadius(radius);
        return o;
    }
    /// A collider alone, without a Rigidbody2D: static.
    rt::SceneObject* Box(rt::Vec2 pos, rt::Vec2 size, bool trigger = false) {
        rt::SceneObject* o = scene.CreateObject(trigger ? "zone" : "ground");
        o->SetTag(trigger ? "GroundTop" : "Ground");
        o->transform().SetPosition({pos, 0});
        auto* box = o->AddComponent<rt::BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return o;
    }
    /// Floor with its top face at y = 0.
    rt::SceneObject* Floor() { return Box({0, -0.5f}, {40, 1}); }

    void Steps(int n) { engine.RunFrames(n); }

    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.02)};
    rt::Scene& scene = engine.scene();
    rt::PhysicsWorld& world;
};

inline rt::Rigidbody2D* Body(rt::SceneObject* o) {
    return o->GetComponent<rt::Rigidbody2D>();
}

}  // namespace physics_test
