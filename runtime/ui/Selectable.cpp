/*
 * Tracks pointer and interactable state for a control and turns it into a tint on a graphic.
 * Pointer events, setters and enabling change the fields and then call ApplyTint, which works out
 * the colour afresh from the current state. OnLateFrame repeats that call to catch changes that
 * arrive without an event.
 */
#include "runtime/ui/Selectable.h"

#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/UiGroup.h"

namespace rt {
namespace {

// Alpha is scaled too, so a multiplier below 1 also makes the graphic more transparent.
Color Scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a * k};
}

}  // namespace

void Selectable::SetInteractable(bool on) {
    interactable_ = on;
    ApplyTint();
}

bool Selectable::IsInteractable() const {
    return interactable_ && isActiveAndEnabled() && UiGroup::Inherited(object()).interactable;
}

Graphic* Selectable::tintTarget() const {
    // Once a target has been set explicitly, even to null, the object's own Graphic is no longer
    // used.
    return targetSet_ ? tintTarget_.get() : GetComponent<Graphic>();
}

void Selectable::SetTintTarget(Graphic* g) {
    tintTarget_ = g;
    targetSet_ = true;
    ApplyTint();
}

void Selectable::SetTransition(Transition t) {
    transition_ = t;
    // ApplyTint does nothing under None, so the last state colour has to be cleared here.
    if (Graphic* g = tintTarget(); g && t == Transition::None) g->SetTint(Color::White());
    ApplyTint();
}

void Selectable::SetColors(const StateColors& c) {
    colors_ = c;
    ApplyTint();
}

void Selectable::ApplyTint() {
    if (transition_ != Transition::ColorTint) return;
    Graphic* g = tintTarget();
    if (!g) return;
    Color c = colors_.normalColor;
    // Disabled outranks pressed, and pressed outranks highlighted. A press dragged off the control
    // shows the normal colour until the pointer returns.
    if (!IsInteractable())
        c = colors_.disabledColor;
    else if (pointerDown_ && pointerInside_)
        c = colors_.pressedColor;
    else if (pointerInside_)
        c = colors_.highlightedColor;
    g->SetTint(Scaled(c, colors_.colorMultiplier));
}

void Selectable::OnPointerEnter(const PointerEventData&) {
    pointerInside_ = true;
    ApplyTint();
}

void Selectable::OnPointerExit(const PointerEventData&) {
    pointerInside_ = false;
    ApplyTint();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    pointerDown_ = true;
    // Pressed needs both flags, so a press with no enter before it still shows.
    pointerInside_ = true;
    ApplyTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    // Not gated on IsInteractable, so a control disabled in mid-press still drops its pressed
    // state.
    pointerDown_ = false;
    ApplyTint();
}

void Selectable::OnEnable() {
    enabledFrame_ = Time::state().frame;
    ApplyTint();
}

bool Selectable::AppearedThisFrame() const {
    return enabledFrame_ == Time::state().frame;
}

void Selectable::OnDisable() {
    // Forgets the pointer so that the control doesn't come back looking pressed or highlighted.
    pointerDown_ = pointerInside_ = false;
    if (Graphic* g = tintTarget(); g && transition_ == Transition::ColorTint)
        g->SetTint(Color::White());
}

// UI groups above may change without telling anyone; the tint follows once a frame.
void Selectable::OnLateFrame() {
    ApplyTint();
}

void Selectable::Deserialize(const TemplateProps& p) {
    // Fields are written without tinting; OnEnable or the next OnLateFrame applies them. Absent
    // properties keep their current values.
    interactable_ = p.Bool("interactable", interactable_);
    if (p.Has("tintTarget")) {
        tintTarget_ = p.Get<Graphic>("tintTarget");
        targetSet_ = true;
    }
    if (p.Has("transition"))
        transition_ = p.String("transition") == "None" ? Transition::None : Transition::ColorTint;
    colors_.normalColor = p.GetColor("normalColor", colors_.normalColor);
    colors_.highlightedColor = p.GetColor("highlightedColor", colors_.highlightedColor);
    colors_.pressedColor = p.GetColor("pressedColor", colors_.pressedColor);
    colors_.disabledColor = p.GetColor("disabledColor", colors_.disabledColor);
    colors_.colorMultiplier = p.Float("colorMultiplier", colors_.colorMultiplier);
}

}  // namespace rt
