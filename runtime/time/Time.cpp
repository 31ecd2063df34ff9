/*
 * Answers time queries from three sources: the running engine's frame state, a steady clock for
 * measuring intervals, and a calendar clock whose source can be replaced. The Time accessors all
 * go through state(), so they read and change the current engine's values. Calendar shares one
 * locked slot across threads and falls back to the system clock while no source is set.
 */
#include "runtime/time/Time.h"

#include <mutex>

#include "runtime/app/Engine.h"

namespace rt {

namespace {

struct CalendarSlot {
    std::mutex mutex;
    std::function<std::int64_t()> source;
};

CalendarSlot& Slot() {
    static CalendarSlot* const slot = new CalendarSlot();  // read by threads during exit too
    return *slot;
}

}  // namespace

WallClock::Instant WallClock::Now() {
    return std::chrono::steady_clock::now();
}

double WallClock::SecondsSince(Instant since) {
    return std::chrono::duration<double>(Now() - since).count();
}

std::int64_t WallClock::UnixMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t Calendar::NowMillis() {
    CalendarSlot& slot = Slot();
    {
        std::lock_guard lock(slot.mutex);
        // Called under the lock, so a replaced source is no longer running once SetSource returns;
        // a source must not call Calendar itself.
        if (slot.source) return slot.source();
    }
    return WallClock::UnixMillis();
}

void Calendar::SetSource(std::function<std::int64_t()> nowMillis) {
    CalendarSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    slot.source = std::move(nowMillis);
}

Time::State& Time::state() {
    if (Engine* e = Engine::Current()) return e->time();
    thread_local State none;
    // Reset on each call, so without an engine reads give defaults and a value set earlier doesn't
    // stick.
    none = State{};
    return none;
}

float Time::step() {
    const State& s = state();
    return s.inFixedStep ? s.fixedDelta : s.delta;
}
float Time::realStep() {
    const State& s = state();
    return s.inFixedStep ? s.fixedDelta : s.unscaledDelta;
}
float Time::smoothedStep() {
    return state().smoothDelta;
}
float Time::fixedStep() {
    return state().fixedDelta;
}
void Time::SetFixedStep(float v) {
    // Zero, negative and NaN steps are ignored, keeping the previous one.
    if (v > 0) state().fixedDelta = v;
}
float Time::time() {
    const State& s = state();
    return static_cast<float>(s.inFixedStep ? s.fixedStepTime : s.time);
}
float Time::realPlayTime() {
    return static_cast<float>(state().realPlayTime);
}
float Time::fixedStepTime() {
    return static_cast<float>(state().fixedStepTime);
}
float Time::realSeconds() {
    return static_cast<float>(state().realtime);
}
float Time::scale() {
    return state().scale;
}
void Time::SetScale(float v) {
    // Negative scales clamp to zero: -0.5 stores 0.
    state().scale = v < 0 ? 0 : v;
}
std::int64_t Time::frameNumber() {
    return state().frame;
}
bool Time::inFixedStep() {
    return state().inFixedStep;
}

}  // namespace rt
