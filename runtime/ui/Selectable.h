#pragma once

#include <cstdint>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/Ref.h"

namespace rt {

class Graphic;

/// What a control hears about the pointer (screen pixels, origin bottom left).
struct PointerEventData {
    Vec2 position;
    Vec2 pressPosition;
    Vec2 delta;  ///< movement since the last event of the same press
};

/// Base of the controls the pointer operates (Button, InputField, Slider). The pointer router
/// sends the pointer's events to the nearest Selectable at or above the topmost graphic
/// under it. A control that is not interactable (its own flag, or a UI group above it)
/// reacts to nothing and shows the disabled tint.
///
/// Template properties: "interactable" (true), "tintTarget" (node path; the graphic on
/// the same object when absent), "transition" ("ColorTint" | "None"), "normalColor",
/// "highlightedColor", "pressedColor", "disabledColor", "colorMultiplier" (1).
class Selectable : public Component {
  public:
    enum class Transition { None, ColorTint };
    struct StateColors {
        Color normalColor{1, 1, 1, 1};
        Color highlightedColor{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1};
        Color pressedColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
        Color disabledColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 128 / 255.0f};
        float colorMultiplier = 1;
    };

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    /// Own flag and every UI group above agree, and the component is active.
    bool IsInteractable() const;
    Graphic* tintTarget() const;
    void SetTintTarget(Graphic* g);
    Transition transition() const { return transition_; }
    void SetTransition(Transition t);
    const StateColors& colors() const { return colors_; }
    void SetColors(const StateColors& c);

    bool isPointerDown() const { return pointerDown_; }
    /// The control became active in the current frame: a press read in it began before the
    /// control was on the screen.
    bool AppearedThisFrame() const;
    bool isPointerInside() const { return pointerInside_; }

    virtual void OnPointerEnter(const PointerEventData&);
    virtual void OnPointerExit(const PointerEventData&);
    virtual void OnPointerDown(const PointerEventData&);
    virtual void OnPointerUp(const PointerEventData&);
    /// Press and release on this control.
    virtual void OnPointerClick(const PointerEventData&) {}
    /// The pointer moved while pressed on this control.
    virtual void OnDrag(const PointerEventData&) {}
    /// The pointer router made this the selected control, or stopped doing so.
    virtual void OnSelect() {}
    virtual void OnDeselect() {}

    void Deserialize(const TemplateProps& props) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

  protected:
    /// Sets the target graphic's tint for the current state.
    void ApplyTint();

  private:
    bool interactable_ = true;
    Transition transition_ = Transition::ColorTint;
    StateColors colors_;
    Ref<Graphic> tintTarget_;
    bool targetSet_ = false;
    bool pointerDown_ = false, pointerInside_ = false;
    std::int64_t enabledFrame_ = -1;
};

}  // namespace rt
