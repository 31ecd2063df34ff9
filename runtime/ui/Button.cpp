/*
 * Sends pointer clicks through Press, so one interactable check guards onClick.
 */
#include "runtime/ui/Button.h"

namespace rt {

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

}  // namespace rt
