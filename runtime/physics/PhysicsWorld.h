#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/app/EngineSystem.h"
#include "runtime/core/Math.h"
#include "runtime/core/Ref.h"
#include "runtime/core/Scene.h"

class b2World;
class b2Body;
class b2Contact;
class b2Fixture;

namespace rt {

class Collider;
class PhysicsBody;

/// The 2D physics world of a run (Box2D; metres, y up). Each fixed step it places bodies whose
/// transforms were moved by code, steps Box2D, writes moving bodies back to their
/// transforms, then delivers the collision and trigger callbacks gathered during the step
/// and OnOverlapStay for every overlapping pair. Nothing reaches game code inside the
/// Box2D step, so callbacks may destroy objects, switch simulation or move bodies freely.
///
/// Changes made outside a step (simulation off, deactivation, destruction) that end
/// contacts deliver the exit callbacks at once; made during a delivery, they join it.
/// Must not outlive its scene.
class PhysicsWorld : public EngineSystem, public Scene::Observer {
  public:
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    /// Adopts the physics components already in the scene.
    explicit PhysicsWorld(Scene& scene);
    /// On the current engine's scene.
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world added to the current engine (Engine::Current()), or null.
    static PhysicsWorld* Current();

    Scene& scene() const { return scene_; }
    Vec2 gravity() const;
    void SetGravity(Vec2 gravity);

    void OnFixedStep(float fixedDelta) override;

    /// The first collider (in creation order of bodies) whose simulated shape contains the point.
    Collider* OverlapPoint(Vec2 point) const;
    /// Box2D bodies alive, enabled or not (for tests and diagnostics).
    int BodyCount() const;
    /// The Box2D world underneath, for benchmarks that measure the layer against it.
    const b2World& box2d() const { return *world_; }

    void OnComponentDestroyed(Component& c) override;
    void OnObjectDeactivated(SceneObject& obj) override;

  private:
    friend class PhysicsBody;
    friend class Collider;
    class Listener;

    struct BodyEntry {
        SceneObject* object = nullptr;
        b2Body* body = nullptr;
        PhysicsBody* physicsBody = nullptr;
        std::vector<Collider*> colliders;
        Vec2 syncedPosition;  // the transform as last read or written
        float syncedRotation = 0;
        // The transform revisions up the parent chain (own first) when the synced values and
        // the fixtures' scales were last brought in line with the transform; none while
        // unknown or deeper than kSeenDepth, which makes every step look.
        static constexpr int kSeenDepth = 4;
        std::array<std::uint64_t, kSeenDepth> seenRevisions{};
        int seenDepth = 0;
        // For colliders with no material of their own nor through the entry's body: the
        // object's own PhysicsBody lookup, kept while the scene's hierarchy revision holds.
        const PhysicsBody* ownBody = nullptr;
        std::uint64_t ownBodyRevision = 0;
        bool moving = false;  // a kinematic TravelTo is under way this step
        Vec2 velocityBeforeMove;
    };

    enum class EventKind : std::uint8_t {
        ContactBegin,
        ContactEnd,
        OverlapBegin,
        OverlapEnd,
        OverlapStay
    };
    struct Event {
        EventKind kind;
        Ref<Collider> a, b;
        Vec2 velocityA, velocityB, point;
    };
    struct TriggerPair {
        b2Contact* contact;
        Ref<Collider> a, b;
    };

    // Component side.
    void Attach(PhysicsBody& rb);
    void Attach(Collider& collider);
    /// Brings the body and fixtures in line with the components and the object's state,
    /// then delivers the exits that caused.
    void Refresh(SceneObject& obj);
    void ApplyState(SceneObject& obj);
    void Detach(Component& c, bool deliver);
    void RecreateFixture(Collider& collider);
    void Reshape(Collider& collider);
    void ApplyMass(BodyEntry& entry);

    BodyEntry& EntryFor(SceneObject& obj);
    BodyEntry* FindEntry(const SceneObject& obj) const;
    void RemoveEntryIfEmpty(BodyEntry& entry);
    void CreateFixture(BodyEntry& entry, Collider& collider);
    void DestroyFixture(Collider& collider);
    void SyncFromTransform(BodyEntry& entry, bool force);
    /// Whether no transform up the entry's chain was written since it was last seen.
    static bool TransformUnchanged(const BodyEntry& entry);
    static void SeeTransform(BodyEntry& entry);
    void Resync(BodyEntry& entry);
    const PhysicsBody* OwnBody(BodyEntry& entry, const Collider& collider) const;
    void SyncShapes(BodyEntry& entry);
    void ApplyMaterials(BodyEntry& entry);
    static void RemixContacts(b2Fixture& fixture);
    void BeginMove(BodyEntry& entry, float dt);
    /// Gives a body Box2D moved (awake, not static) to its transform.
    void WriteBack(BodyEntry& entry);
    void WriteBackUnder(BodyEntry& entry, Vec2 position, float rotation);

    // Contact side; called from the Box2D listener, possibly inside Step.
    void ContactBegan(b2Contact* contact);
    void ContactEnded(b2Contact* contact);

    /// Delivers queued callbacks unless a step or a delivery is already under way.
    void Flush();
    void DeliverQueue();
    void Dispatch(const Event& e);
    void DeliverTo(Collider& self, Collider& other, const Event& e, bool selfIsA);

    Scene& scene_;
    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    std::vector<std::unique_ptr<BodyEntry>> entries_;  // creation order, for determinism
    std::unordered_map<const SceneObject*, BodyEntry*> byObject_;
    std::vector<Event> queue_;
    std::vector<TriggerPair> triggerPairs_;
    float lastStep_ = 0.02f;
    bool stepping_ = false;
    bool delivering_ = false;
};

}  // namespace rt
