#pragma once

#include <string>

#include "runtime/core/Component.h"

namespace rt {
class Text;
}

/// Shows the frame rate from the smoothed frame time, every `interval` seconds of game time.
class showFPS : public rt::Component {
  public:
    /// A number as the pattern "###.##" writes it: up to two decimals, no leading zero.
    static std::string FormatRate(float value);

    void OnStart() override;
    void OnFrame() override;

    rt::Text* m_text = nullptr;
    float interval = 0.5f;
    float starTime = 0;
};
