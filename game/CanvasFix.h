#pragma once

#include "runtime/core/Component.h"

namespace rt {
class CanvasScaler;
}

/// Lets squat screens scale the interface by height and tall phones by width.
class CanvasFix : public rt::Component {
  public:
    /// Below this height-to-width ratio the canvas matches the screen's height.
    static constexpr float kSquatRatio = 1.35f;

    void OnCreate() override;

    rt::CanvasScaler* canvasScaler = nullptr;
    float fix = 16.0f / 9.0f;
};
