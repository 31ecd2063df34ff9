/*
 * Holds one group's fade and gating settings and works out what the groups around an object add up
 * to. Inherited reads them live up the parent chain; changes to the hit-test settings also note a
 * layout change.
 */
#include "runtime/ui/UiGroup.h"

#include <algorithm>

#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"

namespace rt {

void UiGroup::SetAlpha(float a) {
    alpha_ = std::clamp(a, 0.0f, 1.0f);
}

void UiGroup::SetTakesHits(bool on) {
    if (on == takesHits_) return;
    takesHits_ = on;
    NoteLayoutChange();
}

void UiGroup::SetIgnoreOuterGroups(bool on) {
    if (on == ignoreOuterGroups_) return;
    ignoreOuterGroups_ = on;
    NoteLayoutChange();
}

// Nested alphas multiply: 0.5 inside 0.5 gives 0.25. With no enabled groups the result is the
// neutral default State.
UiGroup::State UiGroup::Inherited(const SceneObject& object) {
    State s;
    for (const SceneObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        for (UiGroup* g : o->GetComponents<UiGroup>()) {
            // A disabled group is skipped whole, so its ignoreOuterGroups_ cannot end the walk
            // either.
            if (!g->enabled()) continue;
            s.alpha *= g->alpha_;
            s.interactable = s.interactable && g->interactable_;
            s.takesHits = s.takesHits && g->takesHits_;
            stop = stop || g->ignoreOuterGroups_;
        }
        // Tested after the inner loop, so all enabled groups on the same object still count.
        if (stop) break;
    }
    return s;
}

void UiGroup::Deserialize(const TemplateProps& p) {
    SetAlpha(p.Float("alpha", alpha_));
    interactable_ = p.Bool("interactable", interactable_);
    takesHits_ = p.Bool("takesHits", takesHits_);
    ignoreOuterGroups_ = p.Bool("ignoreOuterGroups", ignoreOuterGroups_);
    NoteLayoutChange();
}

}  // namespace rt
