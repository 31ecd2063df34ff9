#pragma once

#include "runtime/core/Component.h"

namespace rt {
class Text;
}

/// Shows the frame rate counted over real time, about twice a second.
class FpsDisplay : public rt::Component {
  public:
    void OnStart() override;
    void OnFrame() override;

    float updateInterval = 0.5f;
    rt::Text* text = nullptr;
    double lastInterval = 0;
    int frames = 0;
    float fps = 0;
};
