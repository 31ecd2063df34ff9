/*
 * Each call fetches the State afresh through state(), so nothing is cached here; getters pick or
 * narrow a field, and setters filter their input before writing to it.
 */
#include "runtime/time/Time.h"

#include "runtime/app/Engine.h"

namespace rt {

Time::State& Time::state() {
    if (Engine* e = Engine::Current()) return e->time();
    thread_local State none;
    // Reset on every call, so a scale of 2 written through the returned reference reads as 1 again
    // next time.
    none = State{};
    return none;
}

float Time::deltaTime() {
    const State& s = state();
    return s.inFixedStep ? s.fixedDelta : s.delta;
}
float Time::unscaledDeltaTime() {
    const State& s = state();
    return s.inFixedStep ? s.fixedDelta : s.unscaledDelta;
}
float Time::smoothDeltaTime() {
    return state().smoothDelta;
}
float Time::fixedDeltaTime() {
    return state().fixedDelta;
}
void Time::SetFixedDeltaTime(float v) {
    // Zero, negative and NaN steps fail this test and leave the previous step in place.
    if (v > 0) state().fixedDelta = v;
}
float Time::time() {
    const State& s = state();
    // The sums stay in double; only the returned copy loses precision.
    return static_cast<float>(s.inFixedStep ? s.fixedTime : s.time);
}
float Time::unscaledTime() {
    return static_cast<float>(state().unscaledTime);
}
float Time::fixedTime() {
    return static_cast<float>(state().fixedTime);
}
float Time::realSeconds() {
    return static_cast<float>(state().realtime);
}
float Time::timeScale() {
    return state().scale;
}
void Time::SetTimeScale(float v) {
    state().scale = v < 0 ? 0 : v;
}
std::int64_t Time::frameCount() {
    return state().frame;
}
bool Time::inFixedTimeStep() {
    return state().inFixedStep;
}

}  // namespace rt
