#include "game/FpsDisplay.h"

#include <string>

#include "runtime/time/Time.h"
#include "runtime/ui/Text.h"

void FpsDisplay::OnStart() {
    text = GetComponent<rt::Text>();
    frames = 0;
    // The double clock: a float one's rounding cuts a steady 60 to 59 now and then.
    lastInterval = rt::Time::state().realtime;
}

void FpsDisplay::OnFrame() {
    ++frames;
    const double now = rt::Time::state().realtime;
    if (lastInterval + updateInterval < now) {
        fps = static_cast<float>(frames / (now - lastInterval));
        if (text) text->SetText("FPS：" + std::to_string(static_cast<int>(fps)));
        lastInterval = now;
        frames = 0;
    }
}
