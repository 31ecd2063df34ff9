#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "runtime/core/ComponentType.h"
#include "runtime/core/Object.h"

namespace rt {

class SceneObject;
class Transform;
class TemplateProps;
class Routine;
class RoutineHandle;
class Collider;
struct Contact;

/// A behaviour attached to a scene object. Hooks run on the main thread in the order the
/// frame loop documents; a hook never runs for a component whose object is destroyed.
class Component : public Object {
  public:
    ~Component() override;

    SceneObject& object() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    /// Disabling runs OnDisable and stops Update calls; routines keep running.
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;
    /// True once Destroy was requested for this component or its object.
    bool IsDestroyPending() const { return destroyPending_; }

    template <class T>
    T* GetComponent() const;

    /// Whether this component is a T (its class or one of its bases), answered from a table
    /// per T instead of a cast chain; As<T>() is then the T.
    template <class T>
    bool Is() const;
    template <class T>
    T* As();
    template <class T>
    const T* As() const;

    /// Runs the routine at once up to its first wait; it ends with this component, or when
    /// the component's object is deactivated. Logs an error and starts nothing on an
    /// inactive object.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    /// Reads template properties; runs after every node and component of the clone exists
    /// and before OnCreate, so node references resolve.
    virtual void Deserialize(const TemplateProps& props);

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnFixedStep() {}
    virtual void OnLateFrame() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual void OnContactBegin(const Contact&) {}
    virtual void OnContactEnd(const Contact&) {}
    virtual void OnOverlapBegin(Collider&) {}
    virtual void OnOverlapStay(Collider&) {}
    virtual void OnOverlapEnd(Collider&) {}

  protected:
    /// For settings the layout or the pointer's ray-casts read (see Scene::layoutRevision).
    void NoteLayoutChange() const;
    /// For a change of whether the component takes pointer hits (Scene::NoteHitTargetsChange).
    void NoteHitTargetsChange() const;
    /// Whether the component is on an object yet (not while it is being constructed).
    bool attached() const { return owner_ != nullptr; }

  private:
    friend class SceneObject;
    friend class Scene;

    SceneObject* owner_ = nullptr;
    std::uint32_t typeNumber_ = detail::kTypeTableSize;  // set when attached
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool destroyPending_ = false;
    std::uint8_t hooks_ = 0;  // the per-frame hooks its class overrides (Scene's passes)
};

}  // namespace rt

#include "runtime/core/SceneObject.h"

namespace rt {
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

template <class T>
bool Component::Is() const {
    using U = std::remove_cv_t<T>;
    if (typeNumber_ >= detail::kTypeTableSize) return dynamic_cast<const U*>(this) != nullptr;
    std::atomic<std::uint8_t>& answer = detail::TypeTable<U>::answers[typeNumber_];
    std::uint8_t a = answer.load(std::memory_order_relaxed);
    if (a == 0) {
        a = dynamic_cast<const U*>(this) ? 2 : 1;
        answer.store(a, std::memory_order_relaxed);
    }
    return a == 2;
}

template <class T>
T* Component::As() {
    // A base of Component's line is reached by a fixed offset; other interfaces (cross casts)
    // need the cast, which then runs only for components known to have them.
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(this);
    else
        return dynamic_cast<T*>(this);
}

template <class T>
const T* Component::As() const {
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<const T*>(this);
    else
        return dynamic_cast<const T*>(this);
}
}  // namespace rt
