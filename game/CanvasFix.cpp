/*
 * Picks once, at creation, whether the interface scales by height or width: 1000 by 1200 gives
 * 1.2, so height.
 */
#include "game/CanvasFix.h"

#include "runtime/app/Screen.h"
#include "runtime/ui/CanvasScaler.h"

void CanvasFix::OnCreate() {
    canvasScaler = GetComponent<rt::CanvasScaler>();
    if (!canvasScaler || rt::Screen::width() <= 0) return;
    const float ratio = static_cast<float>(rt::Screen::height()) / rt::Screen::width();
    canvasScaler->SetHeightWeight(ratio < kSquatRatio ? 1.0f : 0.0f);
}
