#pragma once

#include "runtime/ui/Selectable.h"
#include "runtime/ui/UIEvent.h"

namespace rt {

/// A control that runs onClick when the pointer is pressed and released on it while it is
/// interactable. Template properties: those of Selectable.
class Button : public Selectable {
  public:
    UIEvent<> onClick;

    /// Runs onClick as a click would (nothing when not interactable).
    void Press();
    void OnPointerClick(const PointerEventData& data) override;
};

}  // namespace rt
