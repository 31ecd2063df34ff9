#include "runtime/time/Time.h"

namespace rt {
namespace {
Time::State s;
}

Time::State& Time::state() {
    return s;
}
void Time::Reset() {
    s = State{};
}

float Time::deltaTime() {
    return s.inFixedStep ? s.fixedDelta : s.delta;
}
float Time::unscaledDeltaTime() {
    return s.inFixedStep ? s.fixedDelta : s.unscaledDelta;
}
float Time::smoothDeltaTime() {
    return s.smoothDelta;
}
float Time::fixedDeltaTime() {
    return s.fixedDelta;
}
void Time::SetFixedDeltaTime(float v) {
    if (v > 0) s.fixedDelta = v;
}
float Time::time() {
    return static_cast<float>(s.inFixedStep ? s.fixedTime : s.time);
}
float Time::unscaledTime() {
    return static_cast<float>(s.unscaledTime);
}
float Time::fixedTime() {
    return static_cast<float>(s.fixedTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(s.realtime);
}
float Time::timeScale() {
    return s.scale;
}
void Time::SetTimeScale(float v) {
    s.scale = v < 0 ? 0 : v;
}
std::int64_t Time::frameCount() {
    return s.frame;
}
bool Time::inFixedTimeStep() {
    return s.inFixedStep;
}

}  // namespace rt
