#include "runtime/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <exception>
#include <string>

#include "runtime/app/Engine.h"
#include "runtime/log/Log.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Contact.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsBody.h"

// Box2D times every step, and every island of every step, through gettimeofday for its
// profile, which nothing here reads: about a twentieth of a headless frame. The program's
// definitions of its timer take precedence over the library's (it calls them through the
// dynamic linker), so the profile reads 0 and no step asks for the time.
b2Timer::b2Timer() : m_start_sec(0), m_start_usec(0) {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const {
    return 0.0f;
}

namespace rt {
namespace {

b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

// Dynamic leaves the switch by break, so the final return also covers a value outside the enum.
b2BodyType ToB2(BodyType t) {
    switch (t) {
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            return b2_staticBody;
        case BodyType::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

// Reads back the pointer CreateFixture stored. Detach destroys the fixture before it lets go of
// the collider, so contact callbacks still find a live one here.
Collider* ColliderOf(b2Fixture* f) {
    return reinterpret_cast<Collider*>(f->GetUserData().pointer);
}

// Hooks run like every other component hook: a throwing one is logged and delivery goes on.
template <class Fn>
void Guarded(const char* hook, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(e.what(), std::string("in ") + hook);
    }
}

// Asked again before each hook, because an earlier hook may have destroyed or deactivated the
// object.
bool Receives(const Ref<SceneObject>& obj) {
    SceneObject* o = obj.get();
    return o && !o->IsDestroyPending() && o->activeInTree();
}

}  // namespace

// Begin calls come from inside a step; end calls also come from disabling a body, changing its
// type or destroying a fixture, so ContactEnded can run outside OnFixedStep.
class PhysicsWorld::Listener : public b2ContactListener {
  public:
    explicit Listener(PhysicsWorld& world) : world_(world) {}
    void BeginContact(b2Contact* c) override { world_.ContactBegan(c); }
    void EndContact(b2Contact* c) override { world_.ContactEnded(c); }

  private:
    PhysicsWorld& world_;
};

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene),
      world_(std::make_unique<b2World>(ToB2(Physics::kDefaultGravity))),
      listener_(std::make_unique<Listener>(*this)) {
    world_->SetContactListener(listener_.get());
    scene_.AddObserver(this);
    // Bodies go before colliders, so fixtures are made on a body that already has its type. The
    // other way round, each body would start static and be switched afterwards.
    for (PhysicsBody* rb : scene_.FindAll<PhysicsBody>(true)) Attach(*rb);
    for (Collider* c : scene_.FindAll<Collider>(true)) Attach(*c);
}

PhysicsWorld::PhysicsWorld() : PhysicsWorld(*Scene::Current()) {}

// The components may outlive this world, so velocities are saved into them and their pointers
// cleared before the bodies go. A null world_ also lets another PhysicsWorld adopt them, as Attach
// skips a component that has one. Angular velocity is in rad/s on both sides and needs no
// conversion.
PhysicsWorld::~PhysicsWorld() {
    scene_.RemoveObserver(this);
    for (auto& e : entries_) {
        if (PhysicsBody* rb = e->physicsBody) {
            rb->velocity_ = FromB2(e->body->GetLinearVelocity());
            rb->angularVelocity_ = e->body->GetAngularVelocity();
            rb->world_ = nullptr;
            rb->body_ = nullptr;
        }
        for (Collider* c : e->colliders) {
            c->world_ = nullptr;
            c->fixture_ = nullptr;
        }
    }
    // b2World frees its bodies without calling the listener.
    world_.reset();
}

PhysicsWorld* PhysicsWorld::Current() {
    Engine* e = Engine::Current();
    return e ? e->physics() : nullptr;
}

Vec2 PhysicsWorld::gravity() const {
    return FromB2(world_->GetGravity());
}

void PhysicsWorld::SetGravity(Vec2 gravity) {
    world_->SetGravity(ToB2(gravity));
    // Box2D does not integrate sleeping bodies, so one at rest would ignore the new gravity until
    // something touched it.
    for (auto& e : entries_) e->body->SetAwake(true);
}

int PhysicsWorld::BodyCount() const {
    return world_->GetBodyCount();
}

// --- Bodies and fixtures ----------------------------------------------------------------------

PhysicsWorld::BodyEntry* PhysicsWorld::FindEntry(const SceneObject& obj) const {
    auto it = byObject_.find(&obj);
    return it == byObject_.end() ? nullptr : it->second;
}

// Finds the object's entry or makes one with a static, disabled body at the transform's place. The
// synced values start equal to the transform, so the new entry does not look moved. Degrees become
// radians for Box2D: 90 goes in as about 1.571.
PhysicsWorld::BodyEntry& PhysicsWorld::EntryFor(SceneObject& obj) {
    if (BodyEntry* e = FindEntry(obj)) return *e;
    auto entry = std::make_unique<BodyEntry>();
    BodyEntry& e = *entry;
    e.object = &obj;
    e.syncedPosition = obj.transform().position().xy();
    e.syncedRotation = obj.transform().rotation();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToB2(e.syncedPosition);
    def.angle = e.syncedRotation * kDegToRad;
    def.enabled = false;  // Refresh decides
    // The entry lives on the heap, so this address holds while entries_ grows or loses other
    // entries.
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&e);
    e.body = world_->CreateBody(&def);
    byObject_[&obj] = &e;
    entries_.push_back(std::move(entry));
    return e;
}

// An entry lives as long as it has a PhysicsBody or a collider. When this removes it, the caller's
// reference is dead, so it must be the caller's last use of the entry.
void PhysicsWorld::RemoveEntryIfEmpty(BodyEntry& entry) {
    if (entry.physicsBody || !entry.colliders.empty()) return;
    world_->DestroyBody(entry.body);  // ends what still touches it
    byObject_.erase(entry.object);
    std::erase_if(entries_, [&](const auto& p) { return p.get() == &entry; });
}

void PhysicsWorld::Attach(PhysicsBody& rb) {
    if (rb.world_) return;
    BodyEntry& e = EntryFor(rb.object());
    // The ignored body keeps a null world_, so Detach later returns early for it and leaves the
    // first body's entry alone.
    if (e.physicsBody && e.physicsBody != &rb) {
        Log::Warning("a second PhysicsBody on " + rb.name() + " is ignored");
        return;
    }
    e.physicsBody = &rb;
    rb.world_ = this;
    rb.body_ = e.body;
    // Refresh runs first, so ApplySettings meets a body whose type, fixtures and mass are already
    // set.
    Refresh(rb.object());
    rb.ApplySettings();
}

// A collider on an object without a PhysicsBody still gets an entry; ApplyState keeps that body
// static.
void PhysicsWorld::Attach(Collider& collider) {
    if (collider.world_) return;
    BodyEntry& e = EntryFor(collider.object());
    e.colliders.push_back(&collider);
    collider.world_ = this;
    Refresh(collider.object());
}

void PhysicsWorld::Refresh(SceneObject& obj) {
    ApplyState(obj);
    Flush();
}

// Safe to repeat: each part compares the wanted state with the present one and acts on a
// difference only. The order matters: disable, type, fixtures, mass, then enable, so a body
// rejoins the simulation complete.
void PhysicsWorld::ApplyState(SceneObject& obj) {
    BodyEntry* e = FindEntry(obj);
    if (!e) return;
    b2Body* body = e->body;
    // A PhysicsBody waiting for destruction counts as gone, so the colliders left behind turn
    // static.
    PhysicsBody* rb =
        e->physicsBody && !e->physicsBody->IsDestroyPending() ? e->physicsBody : nullptr;
    // Two levels of off: with simulated_ false the body is disabled but keeps its fixtures, while
    // an inactive or dying object loses its fixtures too.
    const bool live = obj.activeInTree() && !obj.IsDestroyPending();
    const bool on = live && (!rb || rb->simulated_);

    bool fixturesChanged = false;
    // Disabling first ends every contact once, through EndContact, sensors included.
    if (!on && body->IsEnabled()) body->SetEnabled(false);
    if (b2BodyType type = rb ? ToB2(rb->type_) : b2_staticBody; body->GetType() != type) {
        // Changing the type makes Box2D drop the body's contacts and recompute its mass from the
        // fixtures, so an explicit mass has to be put back by ApplyMass below.
        body->SetType(type);
        fixturesChanged = true;
    }
    for (std::size_t i = 0; i < e->colliders.size(); ++i) {
        Collider& c = *e->colliders[i];
        const bool want = live && c.enabled() && !c.IsDestroyPending();
        if (want && !c.fixture_) {
            CreateFixture(*e, c);
            fixturesChanged = true;
        } else if (!want && c.fixture_) {
            DestroyFixture(c);
            fixturesChanged = true;
        }
    }
    if (fixturesChanged) ApplyMass(*e);
    if (on && !body->IsEnabled()) {
        // Rejoin where the transform is now: it may have been moved (or scaled) meanwhile.
        SyncFromTransform(*e, true);
        SyncShapes(*e);
        SeeTransform(*e);
        body->SetEnabled(true);
        body->SetAwake(true);
    }
}

void PhysicsWorld::CreateFixture(BodyEntry& entry, Collider& collider) {
    const Vec2 scale = collider.transform().worldScale().xy();
    std::unique_ptr<b2Shape> shape = collider.MakeShape(scale);
    b2FixtureDef def;
    def.shape = shape.get();
    def.density = 1.0f;
    def.friction = collider.friction();
    def.restitution = collider.bounciness();
    def.isSensor = collider.overlapOnly_;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&collider);
    collider.fixture_ = entry.body->CreateFixture(&def);
    collider.appliedScale_ = scale;
}

void PhysicsWorld::DestroyFixture(Collider& collider) {
    b2Fixture* f = collider.fixture_;
    // Cleared first, because destroying the fixture calls EndContact at once and the pointer must
    // not dangle meanwhile.
    collider.fixture_ = nullptr;
    f->GetBody()->DestroyFixture(f);  // ends its touching contacts
}

// Ends the collider's contacts, and ApplyState makes a new fixture only if the collider still
// qualifies for one. Touching pairs therefore get an exit now and a new enter in a later step;
// Reshape avoids that.
void PhysicsWorld::RecreateFixture(Collider& collider) {
    if (collider.fixture_) DestroyFixture(collider);
    Refresh(collider.object());
}

// Edits the shape inside the live fixture, so contacts survive and a pair that still touches sees
// no exit and enter.
void PhysicsWorld::Reshape(Collider& collider) {
    if (!collider.fixture_) return;
    const Vec2 scale = collider.transform().worldScale().xy();
    collider.ReshapeInPlace(*collider.fixture_->GetShape(), scale);
    collider.appliedScale_ = scale;
    b2Body* body = collider.fixture_->GetBody();
    // Re-placing the body in place recomputes the fixture's broad-phase bounds.
    body->SetTransform(body->GetPosition(), body->GetAngle());
    body->SetAwake(true);
    // The area changed, so the derived mass does too; ApplyMass puts an explicit mass back.
    if (BodyEntry* e = FindEntry(collider.object())) ApplyMass(*e);
}

void PhysicsWorld::ApplyMass(BodyEntry& entry) {
    b2Body* body = entry.body;
    if (body->GetType() != b2_dynamicBody) return;
    // Starting from the fixtures' own mass keeps repeated calls from compounding the scaling
    // below.
    body->ResetMassData();
    PhysicsBody* rb = entry.physicsBody;
    if (!rb || !rb->explicitMass_) return;
    b2MassData md;
    body->GetMassData(&md);
    // Inertia scales with mass: if the fixtures give 4 kg and inertia 2, an explicit 10 kg scales
    // by 2.5 to inertia 5. A derived mass of 0 has no ratio, so inertia becomes 0 and the body
    // does not turn.
    md.I *= md.mass > 0 ? rb->mass_ / md.mass : 0.0f;
    md.mass = rb->mass_;
    body->SetMassData(&md);
}

// Exact float comparison works because the synced values are stored as the transform returned
// them. SetTransform leaves velocity alone, so a body moved by code keeps its speed. Force is for
// rejoining, when the body is placed whether or not the values differ.
void PhysicsWorld::SyncFromTransform(BodyEntry& entry, bool force) {
    const Transform& t = entry.object->transform();
    const Vec2 p = t.position().xy();
    const float r = t.rotation();
    if (!force && p == entry.syncedPosition && r == entry.syncedRotation) return;
    entry.body->SetTransform(ToB2(p), r * kDegToRad);
    entry.body->SetAwake(true);
    entry.syncedPosition = p;
    entry.syncedRotation = r;
}

// Every revision must match and the walk must end where it ended before. With two levels seen at
// revisions 7 and 3, a write to either fails the match, and a new grandparent leaves o non-null at
// the end. A seenDepth of 0 always answers false.
inline bool PhysicsWorld::TransformUnchanged(const BodyEntry& entry) {
    const SceneObject* o = entry.object;
    if (entry.seenDepth == 1)
        return o->transform().revision() == entry.seenRevisions[0] && !o->parent();
    for (int i = 0; i < entry.seenDepth; ++i, o = o->parent())
        if (!o || o->transform().revision() != entry.seenRevisions[i]) return false;
    return entry.seenDepth > 0 && !o;
}

void PhysicsWorld::SeeTransform(BodyEntry& entry) {
    int depth = 0;
    for (const SceneObject* o = entry.object; o; o = o->parent()) {
        // A chain of four objects fits; a fifth resets the depth to 0, so the entry is resynced in
        // every step.
        if (depth == BodyEntry::kSeenDepth) {
            entry.seenDepth = 0;
            return;
        }
        entry.seenRevisions[depth++] = o->transform().revision();
    }
    entry.seenDepth = depth;
}

// World scale depends on the parents as well, so it is compared here instead of relying on the
// object's own transform being written.
void PhysicsWorld::SyncShapes(BodyEntry& entry) {
    for (Collider* c : entry.colliders)
        if (c->fixture_ && c->transform().worldScale().xy() != c->appliedScale_) Reshape(*c);
}

// A revision can move without the values changing, so SyncFromTransform still compares before it
// wakes the body. The revisions are recorded last, once place and shapes agree with them.
void PhysicsWorld::Resync(BodyEntry& entry) {
    SyncFromTransform(entry, false);
    SyncShapes(entry);
    SeeTransform(entry);
}

const PhysicsBody* PhysicsWorld::OwnBody(BodyEntry& entry, const Collider& collider) const {
    // The lookup's answer changes only with the object's components, which move the revision.
    if (entry.ownBodyRevision != scene_.hierarchyRevision()) {
        entry.ownBody = collider.attachedBody();
        entry.ownBodyRevision = scene_.hierarchyRevision();
    }
    // One cached answer serves every collider of the entry, since they all sit on the same object.
    return entry.ownBody;
}

inline void PhysicsWorld::ApplyMaterials(BodyEntry& entry) {
    const PhysicsBody* const rb = entry.physicsBody;
    for (Collider* c : entry.colliders) {
        b2Fixture* f = c->fixture_;
        if (!f) continue;
        // The collider's own material, else its body's: the entry's, not looked up again for
        // every collider of every step. Else what Collider::friction() falls back to.
        const PhysicsMaterial* m = c->material_.get();
        if (!m && rb) m = rb->material().get();
        if (!m)
            if (const PhysicsBody* own = OwnBody(entry, *c)) m = own->material().get();
        if (!m) m = &PhysicsMaterial::kDefault;
        if (f->GetFriction() == m->friction && f->GetRestitution() == m->bounciness) continue;
        f->SetFriction(m->friction);
        f->SetRestitution(m->bounciness);
        RemixContacts(*f);
    }
}

void PhysicsWorld::RemixContacts(b2Fixture& fixture) {
    // A contact mixes its fixtures' materials once, when made; an edit reaches the pairs
    // already there through a new mix. Box2D's mixes are the ones we want: restitution is the
    // maximum, friction the geometric mean.
    for (b2ContactEdge* edge = fixture.GetBody()->GetContactList(); edge; edge = edge->next) {
        b2Contact* c = edge->contact;
        // The contact list belongs to the whole body, so pairs of its other fixtures are passed
        // over.
        if (c->GetFixtureA() != &fixture && c->GetFixtureB() != &fixture) continue;
        // For example, frictions 0.4 and 0.9 mix to 0.6, and bounciness 0 and 0.5 to 0.5.
        c->ResetFriction();
        c->ResetRestitution();
    }
}

// Needs an entry with a PhysicsBody, which the caller checks. The request is cleared at once, so
// one MovePosition acts in one step.
void PhysicsWorld::BeginMove(BodyEntry& entry, float dt) {
    PhysicsBody* rb = entry.physicsBody;
    rb->hasMove_ = false;
    b2Body* body = entry.body;
    if (body->GetType() == b2_kinematicBody && dt > 0) {
        // Travel rather than jump, so what is in the way gets pushed.
        entry.moving = true;
        entry.velocityBeforeMove = FromB2(body->GetLinearVelocity());
        // Speed that covers the distance in exactly one step: 1 m away with a dt of 0.02 s gives
        // 50 m/s. OnFixedStep restores the earlier velocity afterwards.
        body->SetLinearVelocity(ToB2((rb->moveTarget_ - FromB2(body->GetPosition())) / dt));
    } else {
        body->SetTransform(ToB2(rb->moveTarget_), body->GetAngle());
        // WriteBack skips sleeping bodies, so a dynamic one must be awake for its new place to
        // reach the transform.
        body->SetAwake(true);
    }
}

inline void PhysicsWorld::WriteBack(BodyEntry& entry) {
    const b2Body* body = entry.body;
    const Vec2 p = FromB2(body->GetPosition());
    const float r = body->GetAngle() / kDegToRad;
    if (entry.object->parent()) {
        WriteBackUnder(entry, p, r);
        return;
    }
    // At the root the world values are the local ones: what is written reads back as is.
    Transform& t = entry.object->transform();
    // Box2D knows only x and y, so the transform's z is carried over.
    t.SetLocalPosition({p, t.localPosition().z});
    t.SetLocalRotation(r);
    entry.syncedPosition = p;
    entry.syncedRotation = r;
    // Read after both writes, so the next step does not take this write for a move made by game
    // code.
    entry.seenRevisions[0] = t.revision();
    entry.seenDepth = 1;
}

// World values pass through the parents' transforms, so they may read back slightly different from
// what was set, while SyncFromTransform compares exactly.
void PhysicsWorld::WriteBackUnder(BodyEntry& entry, Vec2 position, float rotation) {
    Transform& t = entry.object->transform();
    t.SetPosition({position, t.position().z});
    t.SetRotation(rotation);
    // Read back, so the next step sees an untouched transform as untouched.
    entry.syncedPosition = t.position().xy();
    entry.syncedRotation = t.rotation();
    SeeTransform(entry);
}

// --- The step -----------------------------------------------------------------------------

void PhysicsWorld::OnFixedStep(float fixedDelta) {
    // No game code runs from here to the delivery, so the entry list is stable.
    for (auto& p : entries_) {
        BodyEntry& e = *p;
        if (!e.body->IsEnabled()) continue;
        // An untouched chain has the world place and scale Box2D was last given or gave:
        // a sleeping body stays as Box2D left it without the world-space math.
        if (!TransformUnchanged(e)) Resync(e);
        if (e.physicsBody && e.physicsBody->hasMove_) BeginMove(e, fixedDelta);
        ApplyMaterials(e);
    }
    stepping_ = true;
    world_->Step(fixedDelta, kVelocityIterations, kPositionIterations);
    stepping_ = false;
    for (auto& p : entries_) {
        BodyEntry& e = *p;
        b2Body* body = e.body;
        if (e.moving) {
            e.moving = false;
            body->SetLinearVelocity(ToB2(e.velocityBeforeMove));
        }
        // What Box2D moved: sleeping and static bodies stay as they are.
        if (body->IsEnabled() && body->GetType() != b2_staticBody && body->IsAwake()) WriteBack(e);
    }

    delivering_ = true;
    DeliverQueue();
    // Stay for the pairs overlapping now; a pair ended by an earlier callback is skipped.
    if (!triggerPairs_.empty()) {
        const std::vector<TriggerPair> pairs = triggerPairs_;
        for (const TriggerPair& p : pairs) {
            auto still =
                std::find_if(triggerPairs_.begin(), triggerPairs_.end(), [&](const TriggerPair& q) {
                    return q.contact == p.contact && q.a == p.a && q.b == p.b;
                });
            if (still != triggerPairs_.end())
                Dispatch({EventKind::OverlapStay, p.a, p.b, {}, {}, {}});
        }
        DeliverQueue();
    }
    delivering_ = false;
}

void PhysicsWorld::ContactBegan(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider* a = ColliderOf(fa);
    Collider* b = ColliderOf(fb);
    if (!a || !b) return;
    if (fa->IsSensor() || fb->IsSensor()) {
        triggerPairs_.push_back({contact, a, b});
        queue_.push_back({EventKind::OverlapBegin, a, b, {}, {}, {}});
        return;
    }
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    const int n = contact->GetManifold()->pointCount;
    b2Vec2 p(0, 0);
    for (int i = 0; i < n; ++i) p += wm.points[i];
    if (n > 0) p *= 1.0f / static_cast<float>(n);
    queue_.push_back({EventKind::ContactBegin, a, b,
                      FromB2(fa->GetBody()->GetLinearVelocityFromWorldPoint(p)),
                      FromB2(fb->GetBody()->GetLinearVelocityFromWorldPoint(p)), FromB2(p)});
}

void PhysicsWorld::ContactEnded(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider* a = ColliderOf(fa);
    Collider* b = ColliderOf(fb);
    if (!a || !b) return;
    auto pair = std::find_if(triggerPairs_.begin(), triggerPairs_.end(),
                             [&](const TriggerPair& q) { return q.contact == contact; });
    if (pair != triggerPairs_.end()) {
        triggerPairs_.erase(pair);
        queue_.push_back({EventKind::OverlapEnd, a, b, {}, {}, {}});
        return;
    }
    queue_.push_back({EventKind::ContactEnd,
                      a,
                      b,
                      FromB2(fa->GetBody()->GetLinearVelocity()),
                      FromB2(fb->GetBody()->GetLinearVelocity()),
                      {}});
}

// --- Delivery -----------------------------------------------------------------------------

void PhysicsWorld::Flush() {
    // Events stay queued in that case; the step or delivery under way sends them.
    if (stepping_ || delivering_) return;
    delivering_ = true;
    DeliverQueue();
    delivering_ = false;
}

void PhysicsWorld::DeliverQueue() {
    // Callbacks may append (an exit caused by switching simulation off); those run too.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        // A copy, because hooks can append to queue_ and move its storage.
        const Event e = queue_[i];
        Dispatch(e);
    }
    queue_.clear();
}

// Side a hears first. The Refs are read again for b, since a's hooks may have destroyed either
// collider.
void PhysicsWorld::Dispatch(const Event& e) {
    if (Collider* a = e.a.get(); a && e.b) DeliverTo(*a, *e.b, e, true);
    if (Collider* b = e.b.get(); b && e.a) DeliverTo(*b, *e.a, e, false);
}

void PhysicsWorld::DeliverTo(Collider& self, Collider& other, const Event& e, bool selfIsA) {
    Ref<SceneObject> obj(&self.object());
    Ref<Collider> otherRef(&other);
    if (!Receives(obj)) return;
    Contact collision;
    if (e.kind == EventKind::ContactBegin || e.kind == EventKind::ContactEnd) {
        collision.collider = &other;
        collision.otherCollider = &self;
        collision.physicsBody = other.attachedBody();
        collision.object = &other.object();
        collision.relativeVelocity =
            selfIsA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
        collision.point = e.point;
    }
    // Every component of the object gets the hook; one that destroys or deactivates the
    // object (or the other collider) ends the delivery to the rest.
    for (std::size_t i = 0; i < obj->components().size(); ++i) {
        if (!Receives(obj) || !otherRef) return;
        Component& c = *obj->components()[i];
        if (c.IsDestroyPending()) continue;
        switch (e.kind) {
            case EventKind::ContactBegin:
                Guarded("OnContactBegin", [&] { c.OnContactBegin(collision); });
                break;
            case EventKind::ContactEnd:
                Guarded("OnContactEnd", [&] { c.OnContactEnd(collision); });
                break;
            case EventKind::OverlapBegin:
                Guarded("OnOverlapBegin", [&] { c.OnOverlapBegin(other); });
                break;
            case EventKind::OverlapStay:
                Guarded("OnOverlapStay", [&] { c.OnOverlapStay(other); });
                break;
            case EventKind::OverlapEnd:
                Guarded("OnOverlapEnd", [&] { c.OnOverlapEnd(other); });
                break;
        }
    }
}

// --- Scene observer -----------------------------------------------------------------------

void PhysicsWorld::OnComponentDestroyed(Component& c) {
    Detach(c, true);
}

void PhysicsWorld::Detach(Component& c, bool deliver) {
    // Every destroyed component passes here: the type test is a table read, not a cast.
    if (c.Is<PhysicsBody>()) {
        auto* rb = c.As<PhysicsBody>();
        if (rb->world_ != this) return;
        rb->world_ = nullptr;
        rb->body_ = nullptr;
        BodyEntry* e = FindEntry(rb->object());
        if (!e || e->physicsBody != rb) return;
        e->physicsBody = nullptr;
        // ApplyState is used instead of Refresh because Refresh could run hooks here, and those
        // might remove the entry still needed on the next line.
        ApplyState(*e->object);  // what colliders remain turn static
        RemoveEntryIfEmpty(*e);
    } else if (c.Is<Collider>()) {
        auto* col = c.As<Collider>();
        if (col->world_ != this) return;
        // Goes first, while the collider is still whole, because the EndContact calls this causes
        // read it through the fixture.
        if (col->fixture_) DestroyFixture(*col);
        col->world_ = nullptr;
        BodyEntry* e = FindEntry(col->object());
        if (!e) return;
        std::erase(e->colliders, col);
        // Destroying the fixture made Box2D derive the mass anew, which would lose an explicit
        // one.
        ApplyMass(*e);
        RemoveEntryIfEmpty(*e);
    } else {
        return;
    }
    // Runs last, when no entry is held any more, since hooks may attach or destroy components.
    if (deliver) Flush();
}

void PhysicsWorld::OnObjectDeactivated(SceneObject& obj) {
    // An object that is inactive fails Receives, so in each pair this ends only the other side
    // hears of it.
    Refresh(obj);
}

// Tests shapes where Box2D last had them, so a transform moved since then counts only after the
// next step. Triggers are hit as well; null means nothing contains the point.
Collider* PhysicsWorld::OverlapPoint(Vec2 point) const {
    for (const auto& e : entries_) {
        if (!e->body->IsEnabled()) continue;
        for (Collider* c : e->colliders)
            if (c->fixture_ && c->fixture_->TestPoint(ToB2(point))) return c;
    }
    return nullptr;
}

}  // namespace rt
