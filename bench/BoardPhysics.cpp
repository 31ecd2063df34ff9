/*
 * Measures what a physics step costs through the engine's own layer and through bare Box2D, on the
 * same board. FullBoardSnapshot plays the game and keeps the moment with the most live balls as
 * plain specs. Both step functions rebuild a scene from these specs with Build; StepRawBox2D then
 * also copies the resulting Box2D world with Copy and steps the copy. Each round starts from a
 * fresh engine, because stepping moves the bodies.
 */
#include "bench/BoardPhysics.h"

#include <box2d/box2d.h>

#include <chrono>
#include <functional>
#include <memory>

#include "bench/FullBoardGame.h"
#include "game/BallManager.h"
#include "runtime/app/Engine.h"
#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/CircleCollider.h"
#include "runtime/physics/PhysicsMaterial.h"
#include "runtime/physics/PhysicsWorld.h"

namespace bench {
namespace {

// Six seconds of fixed steps from the fullest board, the pile settling, ten times over.
constexpr int kSteps = 300;
constexpr int kRounds = 10;
constexpr float kStep = 0.02f;

// Visits parents before children. An inactive or dying object cuts off its whole subtree, not just
// itself.
void Walk(const rt::SceneObject& o, const std::function<void(const rt::SceneObject&)>& fn) {
    if (!o.activeInTree() || o.IsDestroyPending()) return;
    fn(o);
    for (const rt::SceneObject* c : o.children()) Walk(*c, fn);
}

// Flattens the tree into a list: each object with at least one usable collider becomes one spec,
// with no link to its parent.
std::vector<BodySpec> Snapshot(const rt::Scene& scene) {
    std::vector<BodySpec> out;
    auto take = [&](const rt::SceneObject& o) {
        const std::vector<rt::Collider*> colliders = o.GetComponents<rt::Collider>();
        // A body without colliders is dropped as well, since it has nothing to collide with.
        if (colliders.empty()) return;
        BodySpec b;
        b.position = o.transform().position();
        b.rotation = o.transform().rotation();
        // The world scale, because Build makes objects without parents and sets this as their
        // local scale.
        b.scale = o.transform().worldScale();
        if (const auto* rb = o.GetComponent<rt::PhysicsBody>()) {
            b.hasBody = true;
            b.type = rb->bodyType();
            b.simulated = rb->simulated();
            b.fixedRotation = rb->fixedRotation();
            b.gravityFactor = rb->gravityFactor();
            b.mass = rb->mass();
            b.drag = rb->drag();
            b.spinDrag = rb->spinDrag();
            b.velocity = rb->velocity();
            b.angularVelocity = rb->angularVelocity();
        }
        for (const rt::Collider* c : colliders) {
            if (!c->enabled()) continue;
            ShapeSpec s;
            if (const auto* circle = dynamic_cast<const rt::CircleCollider*>(c)) {
                s.radius = circle->radius();
            } else if (const auto* box = dynamic_cast<const rt::BoxCollider*>(c)) {
                // Only boxes write this flag; circles rely on the default in ShapeSpec, which
                // Build reads to choose the collider.
                s.circle = false;
                s.size = box->size();
            } else {
                // Colliders that are neither circle nor box are left out of the measurement on
                // both sides.
                continue;
            }
            s.offset = c->offset();
            s.trigger = c->overlapOnly();
            s.bounciness = c->bounciness();
            s.friction = c->friction();
            b.shapes.push_back(s);
        }
        if (!b.shapes.empty()) out.push_back(std::move(b));
    };
    for (const rt::SceneObject* root : scene.roots()) Walk(*root, take);
    return out;
}

// Recreates the specs as parentless objects. The body comes first, then its colliders, and mass
// and velocities last.
void Build(rt::Scene& scene, const std::vector<BodySpec>& board) {
    for (const BodySpec& b : board) {
        rt::SceneObject* o = scene.CreateObject("Body");
        o->transform().SetPosition(b.position);
        o->transform().SetRotation(b.rotation);
        o->transform().SetLocalScale(b.scale);
        if (b.hasBody) {
            auto* rb = o->AddComponent<rt::PhysicsBody>();
            rb->SetBodyType(b.type);
            rb->SetGravityFactor(b.gravityFactor);
            rb->SetDrag(b.drag);
            rb->SetSpinDrag(b.spinDrag);
            rb->SetFixedRotation(b.fixedRotation);
            rb->SetSimulated(b.simulated);
        }
        for (const ShapeSpec& s : b.shapes) {
            rt::Collider* c = nullptr;
            if (s.circle) {
                auto* circle = o->AddComponent<rt::CircleCollider>();
                circle->SetRadius(s.radius);
                c = circle;
            } else {
                auto* box = o->AddComponent<rt::BoxCollider>();
                box->SetSize(s.size);
                c = box;
            }
            c->SetOffset(s.offset);
            c->SetOverlapOnly(s.trigger);
            c->SetMaterial(rt::PhysicsMaterial::Make(s.bounciness, s.friction));
        }
        // Box2D works a body's mass out again when a fixture with density is added, so the
        // recorded mass goes in after the colliders. A mass of 0 is not applied, and specs without
        // a body skip this block.
        if (auto* rb = o->GetComponent<rt::PhysicsBody>()) {
            if (b.mass > 0) rb->SetMass(b.mass);
            rb->SetVelocity(b.velocity);
            rb->SetAngularVelocity(b.angularVelocity);
        }
    }
}

// Static and kinematic bodies are left out, so the number tells how much of the pile is still
// moving or settling.
int AwakeBodies(const b2World& world) {
    int n = 0;
    for (const b2Body* b = world.GetBodyList(); b; b = b->GetNext())
        n += b->GetType() == b2_dynamicBody && b->IsEnabled() && b->IsAwake();
    return n;
}

// Body for body, fixture for fixture, with the masses as our layer set them.
void Copy(const b2World& from, b2World& to) {
    // These switches change how much work a step does, so they must match for the timings to
    // compare. Gravity isn't set here; the caller gives it to the constructor of the target world.
    to.SetAllowSleeping(from.GetAllowSleeping());
    to.SetWarmStarting(from.GetWarmStarting());
    to.SetContinuousPhysics(from.GetContinuousPhysics());
    to.SetSubStepping(from.GetSubStepping());
    // Box2D lists bodies newest first; copy oldest first so both worlds solve in one order.
    std::vector<const b2Body*> bodies;
    // Inserting at the front reverses the list: C, B, A becomes A, B, C.
    for (const b2Body* b = from.GetBodyList(); b; b = b->GetNext()) bodies.insert(bodies.begin(), b);
    for (const b2Body* b : bodies) {
        b2BodyDef def;
        def.type = b->GetType();
        def.position = b->GetPosition();
        def.angle = b->GetAngle();
        def.linearVelocity = b->GetLinearVelocity();
        def.angularVelocity = b->GetAngularVelocity();
        def.linearDamping = b->GetLinearDamping();
        def.angularDamping = b->GetAngularDamping();
        def.allowSleep = b->IsSleepingAllowed();
        def.awake = b->IsAwake();
        def.fixedRotation = b->IsFixedRotation();
        def.bullet = b->IsBullet();
        def.enabled = b->IsEnabled();
        b2Body* copy = to.CreateBody(&def);
        copy->SetGravityScale(b->GetGravityScale());
        // Box2D lists fixtures newest first too, so they are reversed in the same way.
        std::vector<const b2Fixture*> fixtures;
        for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            fixtures.insert(fixtures.begin(), f);
        for (const b2Fixture* f : fixtures) {
            b2FixtureDef fd;
            // The shape still belongs to the source world; CreateFixture clones it, so the copy
            // doesn't depend on that world afterwards.
            fd.shape = f->GetShape();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.restitutionThreshold = f->GetRestitutionThreshold();
            fd.density = f->GetDensity();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            copy->CreateFixture(&fd);
        }
        // Must follow the fixtures, as CreateFixture may recompute the mass from their densities
        // and would discard the copied values. Box2D ignores SetMassData on bodies that aren't
        // dynamic.
        if (def.type == b2_dynamicBody) {
            b2MassData md;
            b->GetMassData(&md);
            copy->SetMassData(&md);
        }
    }
}

// Times the whole loop and divides by the step count, so reading the clock adds next to nothing to
// each step. Setup belongs outside `step`, or it would be counted.
double MicrosecondsPerStep(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) step();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    return took.count() / kSteps;
}

}  // namespace

std::vector<BodySpec> FullBoardSnapshot() {
    std::vector<BodySpec> board;
    std::size_t fullest = 0;
    PlayFullBoard(false, [&](rt::Engine& engine, int) {
        BallManager* balls = BallManager::Instance();
        // Equal counts don't replace the snapshot: with 40, 52, 52 and 47 live balls, the first 52
        // is kept. If no ball is ever seen, the result stays empty.
        if (!balls || balls->allLiveBall.size() <= fullest) return;
        fullest = balls->allLiveBall.size();
        board = Snapshot(engine.scene());
    });
    return board;
}

// Times OnFixedStep, so the figure includes whatever the layer does around the Box2D step.
StepTimes StepOurLayer(const std::vector<BodySpec>& board) {
    StepTimes t;
    for (int round = 0; round < kRounds; ++round) {
        rt::Engine engine;
        auto& physics = engine.AddSystem(std::make_unique<rt::PhysicsWorld>(engine.scene()));
        Build(engine.scene(), board);
        // Adding a tenth of each round's mean gives the average over the ten rounds.
        t.microsecondsPerStep += MicrosecondsPerStep([&] { physics.OnFixedStep(kStep); }) / kRounds;
        // Overwritten in each round, so the last round's count is returned.
        t.awakeAtEnd = AwakeBodies(physics.box2d());
    }
    return t;
}

// The layer's world serves only as the source of the copy and isn't stepped here. The bare world
// gets the same step length and the layer's iteration counts, which leaves the layer's own work as
// the main difference from StepOurLayer.
StepTimes StepRawBox2D(const std::vector<BodySpec>& board) {
    StepTimes t;
    for (int round = 0; round < kRounds; ++round) {
        rt::Engine engine;
        auto& physics = engine.AddSystem(std::make_unique<rt::PhysicsWorld>(engine.scene()));
        Build(engine.scene(), board);
        b2World world(physics.box2d().GetGravity());
        // Copied before any step, so there are no solved contacts to carry over; the new world
        // finds its own contacts at its first step.
        Copy(physics.box2d(), world);
        t.microsecondsPerStep += MicrosecondsPerStep([&] {
            world.Step(kStep, rt::PhysicsWorld::kVelocityIterations,
                       rt::PhysicsWorld::kPositionIterations);
        }) / kRounds;
        t.awakeAtEnd = AwakeBodies(world);
    }
    return t;
}

}  // namespace bench
