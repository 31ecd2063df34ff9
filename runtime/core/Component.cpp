/*
 * Passes a component's requests on to its object, the object's scene and that scene's engine. The
 * owner is null until the component is attached; only the two Note calls check for that, so the
 * other calls that use it must not be made from a constructor.
 */
#include "runtime/core/Component.h"

#include "runtime/app/Engine.h"
#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/log/Log.h"
#include "runtime/routine/RoutineScheduler.h"

namespace rt {

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::name() const {
    return owner_->name();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_->activeInTree();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Reported even when the object is inactive, and before the scene runs the activation or
    // deactivation.
    owner_->scene().NoteHierarchyChange(*owner_, this);
    // On an object inactive in the tree only the flag changes here.
    if (!owner_->activeInTree()) return;
    if (on)
        owner_->scene().ActivateComponent(*this);
    else
        owner_->scene().DeactivateComponent(*this);
}

void Component::Deserialize(const TemplateProps&) {}

void Component::NoteLayoutChange() const {
    if (owner_) owner_->scene().NoteLayoutChange();
}

void Component::NoteHitTargetsChange() const {
    if (owner_) owner_->scene().NoteHitTargetsChange();
}

// Routines run on the scheduler of the engine that owns the host's scene.
RoutineHandle Component::StartRoutine(Routine routine) {
    return owner_->scene().engine().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    // An empty handle, or one whose routine another component hosts, is ignored.
    if (handle.state() && handle.state()->hostPtr == this)
        owner_->scene().engine().routines().Stop(handle.state());
}

void Component::StopAllRoutines() {
    owner_->scene().engine().routines().StopAll(*this);
}

}  // namespace rt
