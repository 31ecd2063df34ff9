/*
 * Owns a scene's objects, drives their components through the lifecycle and frees what was
 * destroyed. Registration files a component under the hooks its class overrides; activation runs
 * OnCreate and OnEnable, the start pass OnStart, and the later passes call only started
 * components. Destroy merely marks and queues, and the flush then runs OnDisable and OnDestroy,
 * tells the observers and frees the memory. List slots are nulled first and compacted later, so
 * index walks stay valid. Structural changes move revision counters that caches compare.
 */
#include "runtime/core/Scene.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <exception>

#include "runtime/app/Engine.h"
#include "runtime/core/EraseNewest.h"
#include "runtime/log/Log.h"

namespace rt {
namespace {

// A failing hook is logged and the frame goes on, as with every other component.
template <class Fn>
void Guarded(const char* hook, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(e.what(), std::string("in ") + hook);
    }
}

std::atomic<bool (*)(const Component&)> interfaceTest{nullptr};
std::atomic<std::uint8_t (*)(const SceneObject&)> moveTest{nullptr};

// Bits combined in a component's hooks_. All four together make 15, which leaves 16 free as the
// marker OverriddenHooks adds.
enum Hook : std::uint8_t { kStart = 1, kFixedStep = 2, kFrame = 4, kLateFrame = 8 };

// Compares the component's hooks with those of a class that overrides none, by the
// addresses they dispatch to. Where that cannot be read, every hook counts as overridden.
std::uint8_t ReadOverriddenHooks(Component& c) {
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
#pragma GCC diagnostic ignored "-Wpedantic"
    struct Plain final : Component {};
    static Plain* const plain = new Plain;  // leaked: consulted until exit
    std::uint8_t hooks = 0;
    auto check = [&](void (Component::*hook)(), Hook bit) {
        // GCC resolves a member pointer bound to an object to the function the call would reach.
        // The same address as in Plain means the hook is inherited unchanged.
        if (reinterpret_cast<void*>(c.*hook) != reinterpret_cast<void*>(plain->*hook)) hooks |= bit;
    };
    check(&Component::OnStart, kStart);
    check(&Component::OnFixedStep, kFixedStep);
    check(&Component::OnFrame, kFrame);
    check(&Component::OnLateFrame, kLateFrame);
    return hooks;
#pragma GCC diagnostic pop
#else
    (void)c;
    return kStart | kFixedStep | kFrame | kLateFrame;
#endif
}

// Per component type, read once: 0 not read yet, else the hooks + 16.
std::uint8_t OverriddenHooks(Component& c, std::uint32_t typeNumber) {
    static std::atomic<std::uint8_t> known[detail::kTypeTableSize] = {};
    // Types beyond the table are compared anew on each registration.
    if (typeNumber >= detail::kTypeTableSize) return ReadOverriddenHooks(c);
    std::uint8_t v = known[typeNumber].load(std::memory_order_relaxed);
    if (v == 0) {
        // The offset tells "overrides nothing" from "not read yet": no hooks are stored as 16,
        // OnFrame alone (4) as 20. Threads racing here store the same value, so relaxed order is
        // enough.
        v = static_cast<std::uint8_t>(ReadOverriddenHooks(c) + 16);
        known[typeNumber].store(v, std::memory_order_relaxed);
    }
    return static_cast<std::uint8_t>(v - 16);
}

// A component's slot is cleared, not erased, while passes may be walking the list (compacted
// at the flush); looked for from the newest end, as EraseNewest does.
void ClearSlot(std::vector<Component*>& list, const Component* c) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it == c) {
            *it = nullptr;
            return;
        }
}

// Lists a parent before its children, which is the order in which DestroyNow runs the hooks.
void CollectSubtree(SceneObject& obj, std::vector<SceneObject*>& out) {
    out.push_back(&obj);
    for (SceneObject* c : obj.children()) CollectSubtree(*c, out);
}

}  // namespace

Scene::Scene(Engine& engine) : engine_(engine) {}

Scene::~Scene() {
    DestroyAll();
}

void Scene::DestroyAll() {
    // OnDisable/OnDestroy still run, as at a scene change.
    for (SceneObject* r : std::vector<SceneObject*>(roots_)) Destroy(r);
    FlushDestroyed();
}

Scene* Scene::Current() {
    Engine* e = Engine::Current();
    return e ? &e->scene() : nullptr;
}

void Scene::SetInterfaceTest(bool (*test)(const Component&)) {
    interfaceTest.store(test, std::memory_order_relaxed);
}

void Scene::SetMoveTest(std::uint8_t (*test)(const SceneObject&)) {
    moveTest.store(test, std::memory_order_relaxed);
}

void Scene::NoteWatchedMove(SceneObject& obj) {
    std::uint8_t (*test)(const SceneObject&) = moveTest.load(std::memory_order_relaxed);
    if (!test) {
        ++layoutRevision_;
        return;
    }
    // Both counters only grow, so their sum names one state of the hierarchy and targets.
    Transform& t = obj.transform();
    // With hierarchy revision 7 and hit targets 2 the key is 9; a change of either makes it 10,
    // and the test is asked again.
    const std::uint64_t key = hierarchyRevision_ + hitTargets_;
    if (t.moveReachKey_ != key) {
        t.moveReach_ = test(obj);
        t.moveReachKey_ = key;
    }
    // One counter is enough here: hitRevision() adds layoutRevision_ and hitMoves_, so a layout
    // move already moves the hit revision too.
    if (t.moveReach_ & kMoveReachesLayout)
        ++layoutRevision_;
    else if (t.moveReach_ & kMoveReachesHits)
        ++hitMoves_;
}

bool Scene::ReachesInterface(const SceneObject& obj) const {
    bool (*test)(const Component&) = interfaceTest.load(std::memory_order_relaxed);
    if (!test) return true;
    auto holds = [test](const SceneObject& o) {
        for (const auto& c : o.components_)
            if (test(*c)) return true;
        return false;
    };
    // The object and its ancestors come first, a short walk, then the whole subtree below with an
    // explicit stack. Siblings are not looked at.
    for (const SceneObject* o = &obj; o; o = o->parent_)
        if (holds(*o)) return true;
    std::vector<const SceneObject*> open(obj.children_.begin(), obj.children_.end());
    while (!open.empty()) {
        const SceneObject* o = open.back();
        open.pop_back();
        if (holds(*o)) return true;
        open.insert(open.end(), o->children_.begin(), o->children_.end());
    }
    return false;
}

void Scene::NoteHierarchyChange(const SceneObject& obj, const Component* changed) {
    ++hierarchyRevision_;
    bool (*test)(const Component&) = interfaceTest.load(std::memory_order_relaxed);
    // Asking about the changed component first can spare the walk through the hierarchy.
    if ((changed && (!test || test(*changed))) || ReachesInterface(obj)) ++layoutRevision_;
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject* obj = objects_.back().get();
    // A new object is listed as a root even when a parent is given; SetParent then moves it,
    // without keeping its world position.
    roots_.push_back(obj);
    NoteHierarchyChange(*obj);
    if (parent) obj->SetParent(parent, false);
    return obj;
}

// A component waiting for destruction is hidden from lookups at once, even when inactive ones are
// asked for.
bool Scene::Visible(const Component& c, bool includeInactive) {
    if (!c.IsAlive() || c.destroyPending_) return false;
    return includeInactive || c.owner_->activeInTree();
}

// Needs a fully constructed component with its typeNumber_ set: while a base constructor runs, the
// hooks would still dispatch to the base class.
void Scene::Register(Component* c) {
    components_.push_back(c);
    c->hooks_ = OverriddenHooks(*c, c->typeNumber_);
    if (c->hooks_ != 0) starting_.push_back(c);
    if (c->hooks_ & kFixedStep) fixedSteps_.push_back(c);
    if (c->hooks_ & kFrame) frames_.push_back(c);
    if (c->hooks_ & kLateFrame) lateFrames_.push_back(c);
}

void Scene::Unlist(Component& c) {
    auto drop = [&c](std::vector<Component*>& list) { ClearSlot(list, &c); };
    // A started component has already been dropped from starting_ by RunStarts, so there is no
    // slot to look for.
    if (c.hooks_ != 0 && !c.started_) drop(starting_);
    if (c.hooks_ & kFixedStep) drop(fixedSteps_);
    if (c.hooks_ & kFrame) drop(frames_);
    if (c.hooks_ & kLateFrame) drop(lateFrames_);
}

void Scene::ActivateComponent(Component& c) {
    if (building_ > 0 || c.destroyPending_) return;
    if (!c.awoken_) {
        // Set before the hook, so that neither a nested activation from inside OnCreate nor an
        // exception makes it run twice.
        c.awoken_ = true;
        Guarded("OnCreate", [&] { c.OnCreate(); });
    }
    // OnCreate may have disabled or deactivated it.
    if (c.enabled_ && c.owner_->activeInTree() && !c.enabledCalled_ && !c.destroyPending_) {
        c.enabledCalled_ = true;
        Guarded("OnEnable", [&] { c.OnEnable(); });
    }
}

void Scene::DeactivateComponent(Component& c) {
    // Pairs the hooks: a component that never had its OnEnable gets no OnDisable, and a repeated
    // call does nothing.
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    Guarded("OnDisable", [&] { c.OnDisable(); });
}

void Scene::NotifyDeactivated(SceneObject& obj) {
    // Walked by index with the size read each time, so an observer may add another during the
    // call.
    for (std::size_t i = 0; i < observers_.size(); ++i) observers_[i]->OnObjectDeactivated(obj);
}

void Scene::Destroy(SceneObject* obj) {
    if (!obj || obj->destroyPending_ || !obj->IsAlive()) return;
    MarkPending(*obj);
    NoteHierarchyChange(*obj);
    // Only the top object is queued; DestroyNow gathers its subtree when the flush comes.
    pendingObjects_.push_back(obj);
}

// Marks the whole subtree at once, so passes and lookups skip it for the rest of the frame
// although its memory is still there.
void Scene::MarkPending(SceneObject& obj) {
    obj.destroyPending_ = true;
    for (auto& c : obj.components_) c->destroyPending_ = true;
    for (SceneObject* ch : obj.children_) MarkPending(*ch);
}

void Scene::Destroy(Component* c) {
    if (!c || c->destroyPending_ || !c->IsAlive()) return;
    c->destroyPending_ = true;
    NoteHierarchyChange(c->object(), c);
    pendingComponents_.push_back(c);
}

void Scene::DestroyAtOnce(SceneObject* obj) {
    if (!obj || !obj->IsAlive()) return;
    if (!obj->destroyPending_) MarkPending(*obj);
    DestroyNow(*obj);
    FreeDead();
    // Erasing shifts the entries and shortens the lists, which would break the index walk of a
    // running pass.
    for (auto* list : {&components_, &starting_, &fixedSteps_, &frames_, &lateFrames_})
        std::erase(*list, nullptr);
}

// Detaches a component from all that points at it; the caller frees the memory afterwards.
// Observers are told while it is still alive, and MarkDead comes last, after which each Ref to it
// reads null.
void Scene::ReleaseComponent(Component& c) {
    NoteHierarchyChange(c.object(), &c);
    for (std::size_t i = 0; i < observers_.size(); ++i) observers_[i]->OnComponentDestroyed(c);
    ClearSlot(components_, &c);
    Unlist(c);
    compactNeeded_ = true;
    c.MarkDead();
}

void Scene::FreeDead() {
    // A few objects (a frame's finished effects) are found from the newest end, where they
    // were made; many at once (a scene's end) in one sweep.
    if (dead_.size() > 16) {
        // Relies on DestroyNow having marked the objects dead before listing them in dead_.
        std::erase_if(objects_, [](const auto& o) { return !o->IsAlive(); });
    } else {
        for (SceneObject* d : dead_)
            EraseNewest(objects_, [d](const auto& o) { return o.get() == d; });
    }
    dead_.clear();
}

void Scene::DestroyNow(SceneObject& obj) {
    // Asked before the components go; so is every release below.
    const bool interface = ReachesInterface(obj);
    std::vector<SceneObject*> subtree;
    CollectSubtree(obj, subtree);
    // OnDisable runs across the whole subtree before the first OnDestroy, so no component is torn
    // down while another is still enabled. The size is read on each turn because a hook may add
    // components.
    for (SceneObject* o : subtree)
        for (std::size_t i = 0; i < o->components_.size(); ++i)
            DeactivateComponent(*o->components_[i]);
    for (SceneObject* o : subtree)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            // OnDestroy answers OnCreate: a component that was never awoken gets neither.
            if (c.awoken_) Guarded("OnDestroy", [&] { c.OnDestroy(); });
        }
    for (SceneObject* o : subtree) {
        for (auto& c : o->components_) ReleaseComponent(*c);
        o->MarkDead();
        dead_.push_back(o);
    }
    // Only the top object is unlinked from its siblings; the nodes below keep their links and are
    // freed with it.
    auto& siblings = obj.parent_ ? obj.parent_->children_ : roots_;
    EraseNewest(siblings, [&obj](const SceneObject* s) { return s == &obj; });
    obj.parent_ = nullptr;
    // Counted here as well, because an object without components moved no counter in the releases
    // above.
    ++hierarchyRevision_;
    if (interface) ++layoutRevision_;
}

void Scene::FlushDestroyed() {
    // OnDestroy hooks may request more destruction; that is honoured in the same flush.
    for (int round = 0; round < 16 && (!pendingObjects_.empty() || !pendingComponents_.empty());
         ++round) {
        // The queue is taken out before the walk, since hooks may append to it; additions wait for
        // the next round. What is left after 16 rounds stays queued for the next flush. Components
        // go before objects, so one queued on its own is finished while its owner still exists.
        auto comps = std::move(pendingComponents_);
        pendingComponents_.clear();
        for (Component* c : comps) {
            if (!c->IsAlive()) continue;
            SceneObject* owner = c->owner_;
            DeactivateComponent(*c);
            if (c->awoken_) Guarded("OnDestroy", [&] { c->OnDestroy(); });
            ReleaseComponent(*c);
            // Frees the component, so ReleaseComponent must have cleared the list slots that
            // pointed at it by now.
            std::erase_if(owner->components_, [c](const auto& p) { return p.get() == c; });
        }
        auto objs = std::move(pendingObjects_);
        pendingObjects_.clear();
        // An object may already have died with its parent earlier in this loop. It can still be
        // asked, because FreeDead runs only after the loop.
        for (SceneObject* o : objs)
            if (o->IsAlive()) DestroyNow(*o);
        FreeDead();
    }
    if (compactNeeded_) {
        for (auto* list : {&components_, &starting_, &fixedSteps_, &frames_, &lateFrames_})
            std::erase(*list, nullptr);
        compactNeeded_ = false;
    }
}

void Scene::KeepAcrossScenes(SceneObject* obj) {
    // The flag goes on the present root because LoadNewScene looks at roots only; the whole tree
    // is kept with it.
    if (obj) obj->root()->keepAcrossScenes_ = true;
}

void Scene::LoadNewScene() {
    for (SceneObject* r : std::vector<SceneObject*>(roots_))
        if (!r->keepAcrossScenes_) Destroy(r);
    FlushDestroyed();
}

SceneObject* Scene::FindRoot(std::string_view name) const {
    for (SceneObject* r : roots_)
        if (r->name() == name && !r->destroyPending_) return r;
    return nullptr;
}

SceneObject* Scene::Find(std::string_view path) const {
    auto slash = path.find('/');
    // "UIRoot/Camera" splits into "UIRoot" and "Camera"; without a slash the whole path is the
    // root's name.
    std::string_view first = path.substr(0, slash);
    for (SceneObject* r : roots_) {
        if (r->name() != first || r->destroyPending_ || !r->activeInTree()) continue;
        if (slash == std::string_view::npos) return r;
        // The object's own Find also returns inactive nodes, hence the second test. A root without
        // an active match does not end the search: the next root of that name is tried.
        if (SceneObject* o = r->Find(path.substr(slash + 1)); o && o->activeInTree()) return o;
    }
    return nullptr;
}

template <class Fn>
void Scene::Pass(const std::vector<Component*>& list, Fn&& fn) {
    // The count is fixed and the list read by index, because a hook that adds components may
    // reallocate the vector.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Checked right before each call, so a component that an earlier one disabled or destroyed
        // in this same pass is left out.
        if (c && c->enabledCalled_ && !c->destroyPending_) fn(*c);
    }
}

void Scene::RunStarts() {
    Pass(starting_, [](Component& c) {
        if (c.started_) return;
        // Set before the hook, so an OnStart that throws is logged once and not tried again.
        c.started_ = true;
        Guarded("OnStart", [&] { c.OnStart(); });
    });
    // Started and doomed components never start again; the rest wait for their OnEnable.
    std::erase_if(starting_,
                  [](const Component* c) { return !c || c->started_ || c->destroyPending_; });
}

void Scene::RunFixedUpdate() {
    Pass(fixedSteps_, [](Component& c) {
        // A component enabled since the last RunStarts gets no step until its OnStart has been
        // called.
        if (c.started_) Guarded("OnFixedStep", [&] { c.OnFixedStep(); });
    });
}

void Scene::RunUpdate() {
    Pass(frames_, [](Component& c) {
        if (c.started_) Guarded("OnFrame", [&] { c.OnFrame(); });
    });
}

void Scene::RunLateUpdate() {
    Pass(lateFrames_, [](Component& c) {
        if (c.started_) Guarded("OnLateFrame", [&] { c.OnLateFrame(); });
    });
}

}  // namespace rt
