/*
 * Gives the physics tests a small world driven by simulated time, with helpers that build balls,
 * boxes and a floor. A test creates its objects, calls Steps to run engine frames, then reads the
 * bodies or a Recorder attached to an object. The engine owns the physics world, and World only
 * keeps references to it and to the scene, so neither may be used after the World is gone.
 */
#pragma once

#include <memory>
#include <vector>

#include "runtime/app/Engine.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/CircleCollider.h"
#include "runtime/physics/Contact.h"
#include "runtime/physics/PhysicsBody.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/time/Time.h"

namespace physics_test {

/// Counts every physics hook it receives and remembers the details.
struct Recorder : rt::Component {
    int contactBegin = 0, contactEnd = 0, overlapBegin = 0, overlapStay = 0, overlapEnd = 0;
    // Holds copies, since the reference passed to the hook need not outlive the call.
    std::vector<rt::Contact> enters;
    // One frame number per stay call, so a test can tell a repeated call within a frame from calls
    // in successive frames.
    std::vector<std::int64_t> stayFrames;
    void OnContactBegin(const rt::Contact& c) override {
        ++contactBegin;
        enters.push_back(c);
    }
    void OnContactEnd(const rt::Contact&) override { ++contactEnd; }
    void OnOverlapBegin(rt::Collider&) override { ++overlapBegin; }
    void OnOverlapStay(rt::Collider&) override {
        ++overlapStay;
        stayFrames.push_back(rt::Time::frameNumber());
    }
    void OnOverlapEnd(rt::Collider&) override { ++overlapEnd; }
};

/// An engine with a physics world; with a 0.02 s frame every frame is exactly one step.
class World {
  public:
    // The initializer relies on declaration order: engine comes before scene and world below, so
    // it is already built when AddSystem runs. Moving world above engine would use an engine that
    // does not exist yet.
    World() : world(engine.AddSystem(std::make_unique<rt::PhysicsWorld>(engine.scene()))) {}

    rt::SceneObject* Ball(rt::Vec2 pos, float radius = 0.5f, float gravityFactor = 1.0f) {
        rt::SceneObject* o = scene.CreateObject("ball");
        o->SetTag("Ball");
        o->transform().SetPosition({pos, 0});
        o->AddComponent<rt::PhysicsBody>()->SetGravityFactor(gravityFactor);
        o->AddComponent<rt::CircleCollider>()->SetRadius(radius);
        return o;
    }
    /// A collider alone, without a PhysicsBody: static.
    rt::SceneObject* Box(rt::Vec2 pos, rt::Vec2 size, bool trigger = false) {
        rt::SceneObject* o = scene.CreateObject(trigger ? "zone" : "ground");
        o->SetTag(trigger ? "GroundTop" : "Ground");
        o->transform().SetPosition({pos, 0});
        auto* box = o->AddComponent<rt::BoxCollider>();
        box->SetSize(size);
        box->SetOverlapOnly(trigger);
        return o;
    }
    /// Floor with its top face at y = 0.
    rt::SceneObject* Floor() { return Box({0, -0.5f}, {40, 1}); }

    void Steps(int n) { engine.RunFrames(n); }

    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.02)};
    rt::Scene& scene = engine.scene();
    rt::PhysicsWorld& world;
};

inline rt::PhysicsBody* Body(rt::SceneObject* o) {
    return o->GetComponent<rt::PhysicsBody>();
}

}  // namespace physics_test
