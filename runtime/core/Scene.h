#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/SceneObject.h"

namespace rt {

class Engine;
class Template;

/// The scene of one run: owns every scene object, runs the component passes for the frame
/// loop and performs destruction requested during a frame at the end of that frame.
class Scene {
  public:
    /// Made by its engine.
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The scene of the current engine (Engine::Current()), or null when none runs.
    static Scene* Current();
    /// The engine that owns this scene and the run's other services.
    Engine& engine() const { return engine_; }

    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    /// Builds a clone of a template; the root is named after the template + "(Clone)".
    /// Properties are read before any OnCreate, so references between its nodes resolve.
    SceneObject* Clone(const Template& tpl, SceneObject* parent = nullptr);

    /// Deferred to the end of the frame; children go with their parent.
    void Destroy(SceneObject* obj);
    void Destroy(Component* c);
    /// Destroys at once; for tooling and tests, never from inside a component pass.
    void DestroyAtOnce(SceneObject* obj);

    /// Marks the object's root as kept when the scene is replaced.
    void KeepAcrossScenes(SceneObject* obj);
    /// Destroys every root not kept across scene changes (a scene change).
    void LoadNewScene();
    /// Destroys every object, kept ones included (shutdown).
    void DestroyAll();

    /// First live component of type T in creation order, on active objects unless asked.
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        for (Component* c : components_)
            if (c && c->template Is<T>() && Visible(*c, includeInactive))
                return c->template As<T>();
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && c->template Is<T>() && Visible(*c, includeInactive))
                out.push_back(c->template As<T>());
        return out;
    }
    /// An active root object with this name, or a path from such a root ("UIRoot/Camera").
    SceneObject* Find(std::string_view path) const;
    /// A root with this name, active or not.
    SceneObject* FindRoot(std::string_view name) const;
    const std::vector<SceneObject*>& roots() const { return roots_; }
    std::size_t ObjectCount() const { return objects_.size(); }

    // Passes of the frame loop. Components added during a pass join from the next pass.
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    /// Performs the deferred destruction; the engine calls it last in every frame.
    void FlushDestroyed();

    /// Counters for caches of derived values (canvas and rect lookups, the layout, the
    /// pointer's ray-cast), which stay valid while the counter they read has not moved.
    /// The hierarchy revision moves with every change of parenting, sibling order, tags,
    /// activation, and of the components an object has, has enabled or is destroying. The
    /// layout revision moves with every change of what the layout and ray-casts read:
    /// watched transforms (Transform::Watch), rect, canvas, group and graphic settings, camera
    /// sizes, and hierarchy changes of objects that hold, or sit under or above, a component
    /// the user interface reads (SetInterfaceTest); balls and effects come and go without it.
    /// The hit revision is what the pointer's ray-casts read: it moves with the layout
    /// revision and with moves of watched transforms that reach what the pointer can hit.
    std::uint64_t hierarchyRevision() const { return hierarchyRevision_; }
    std::uint64_t layoutRevision() const { return layoutRevision_; }
    std::uint64_t hitRevision() const { return layoutRevision_ + hitMoves_; }
    void NoteHierarchyChange() {
        ++hierarchyRevision_;
        ++layoutRevision_;
    }
    /// A hierarchy change of `obj` (its parenting, activation, components, destruction);
    /// `changed` is the component added, enabled, disabled or destroyed, if any.
    void NoteHierarchyChange(const SceneObject& obj, const Component* changed = nullptr);
    void NoteLayoutChange() { ++layoutRevision_; }
    /// A change of what takes pointer hits without a change of the hierarchy (a graphic's
    /// hit switch): what moves of watched transforms reach is found anew.
    void NoteHitTargetsChange() {
        ++hitTargets_;
        ++layoutRevision_;
    }
    /// How far a move, turn or scale of an object reaches, as bits.
    enum MoveReach : std::uint8_t {
        kMoveReachesLayout = 1,  ///< the layout reads it: the layout revision moves
        kMoveReachesHits = 2,    ///< it moves what the pointer can hit: the hit revision moves
    };
    /// A watched transform of `obj` changed: moves the revisions it reaches (the test set
    /// with SetMoveTest, kept per transform until the hierarchy or the hit targets change;
    /// without a test every move reaches the layout).
    void NoteWatchedMove(SceneObject& obj);
    /// Which components the user interface reads; until one is set every component counts.
    static void SetInterfaceTest(bool (*test)(const Component&));
    /// How far moves of an object reach (MoveReach bits).
    static void SetMoveTest(std::uint8_t (*test)(const SceneObject&));
    /// Whether a change of `obj` may reach what the user interface reads.
    bool ReachesInterface(const SceneObject& obj) const;

    /// Called by the physics and routine facilities so they forget what a component owned.
    struct Observer {
        virtual ~Observer() = default;
        virtual void OnComponentDestroyed(Component&) {}
        virtual void OnObjectDeactivated(SceneObject&) {}
    };
    void AddObserver(Observer* o) { observers_.push_back(o); }
    void RemoveObserver(Observer* o) { std::erase(observers_, o); }

  private:
    friend class SceneObject;
    friend class Component;

    static bool Visible(const Component& c, bool includeInactive);
    void Register(Component* c);
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);
    void MarkPending(SceneObject& obj);
    void DestroyNow(SceneObject& obj);
    /// Frees the objects destroyed since the last call; until then they stay owned, so
    /// pointers to them can still be asked whether they are alive.
    void FreeDead();
    void ReleaseComponent(Component& c);
    void NotifyDeactivated(SceneObject& obj);
    template <class Fn>
    void Pass(const std::vector<Component*>& list, Fn&& fn);
    void Unlist(Component& c);

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<Component*> components_;  // creation order; null slots compacted at flush
    // The passes walk only the components whose class overrides their hook, in creation
    // order; most components override none. Starting is tracked for those that override any.
    std::vector<Component*> starting_, fixedSteps_, frames_, lateFrames_;
    std::vector<SceneObject*> pendingObjects_;
    std::vector<SceneObject*> dead_;  // destroyed, not yet freed
    std::vector<Component*> pendingComponents_;
    std::vector<Observer*> observers_;
    std::uint64_t hierarchyRevision_ = 1;
    std::uint64_t layoutRevision_ = 1;
    std::uint64_t hitMoves_ = 0;
    std::uint64_t hitTargets_ = 0;
    int building_ = 0;  // > 0 while a clone is assembled: lifecycle waits until it is whole
    bool compactNeeded_ = false;
    Engine& engine_;
};

/// Shorthands: destruction goes through the object's own scene, lookup through the current one.
inline void Destroy(SceneObject* o) {
    if (o) o->scene().Destroy(o);
}
inline void Destroy(Component* c) {
    if (c) c->object().scene().Destroy(c);
}
template <class T>
T* FindFirst(bool includeInactive = false) {
    Scene* s = Scene::Current();
    return s ? s->FindFirst<T>(includeInactive) : nullptr;
}

}  // namespace rt
