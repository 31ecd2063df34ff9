#include "runtime/core/Component.h"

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
    return enabled_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!owner_->activeInHierarchy()) return;
    if (on)
        owner_->scene().ActivateComponent(*this);
    else
        owner_->scene().DeactivateComponent(*this);
}

void Component::Deserialize(const TemplateProps&) {}

RoutineHandle Component::StartRoutine(Routine routine) {
    RoutineScheduler* s = RoutineScheduler::Current();
    if (!s) {
        Log::Error("no routine scheduler is running; routine of " + name() + " not started");
        return {};
    }
    return s->Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (RoutineScheduler* s = RoutineScheduler::Current();
        s && handle.state() && handle.state()->hostPtr == this)
        s->Stop(handle.state());
}

void Component::StopAllRoutines() {
    if (RoutineScheduler* s = RoutineScheduler::Current()) s->StopAll(*this);
}

}  // namespace rt
