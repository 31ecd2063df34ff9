#pragma once

#include <string>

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

  private:
    friend class SceneObject;
    friend class Scene;

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool destroyPending_ = false;
};

}  // namespace rt

#include "runtime/core/SceneObject.h"

namespace rt {
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
}  // namespace rt
