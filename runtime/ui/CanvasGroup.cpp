/*
 * Combines the fading and gating of nested groups and stores each group's settings. Inherited
 * climbs from an object towards the root, multiplying alpha and combining the flags, so one false
 * above is enough to gate everything below. Setters for what ray-casts read note a layout change.
 */
#include "runtime/ui/CanvasGroup.h"

#include <algorithm>

#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"

namespace rt {

void CanvasGroup::SetAlpha(float a) {
    // No layout change is noted: alpha affects drawing, not placement or hits.
    alpha_ = std::clamp(a, 0.0f, 1.0f);
}

void CanvasGroup::SetBlocksRaycasts(bool on) {
    if (on == blocksRaycasts_) return;
    blocksRaycasts_ = on;
    NoteLayoutChange();
}

void CanvasGroup::SetIgnoreParentGroups(bool on) {
    if (on == ignoreParentGroups_) return;
    ignoreParentGroups_ = on;
    NoteLayoutChange();
}

CanvasGroup::State CanvasGroup::Inherited(const SceneObject& object) {
    State s;
    for (const SceneObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            s.alpha *= g->alpha_;
            s.interactable = s.interactable && g->interactable_;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts_;
            stop = stop || g->ignoreParentGroups_;
        }
        // Stopping after the inner loop lets the other groups on the same object count too.
        if (stop) break;
    }
    return s;
}

void CanvasGroup::Deserialize(const TemplateProps& p) {
    SetAlpha(p.Float("alpha", alpha_));
    interactable_ = p.Bool("interactable", interactable_);
    blocksRaycasts_ = p.Bool("blocksRaycasts", blocksRaycasts_);
    ignoreParentGroups_ = p.Bool("ignoreParentGroups", ignoreParentGroups_);
    NoteLayoutChange();
}

}  // namespace rt
