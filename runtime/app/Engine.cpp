#include "runtime/app/Engine.h"

#include <algorithm>

#include "runtime/input/Input.h"
#include "runtime/thread/MainThreadQueue.h"

namespace rt {
namespace {
Engine* current = nullptr;
}

Engine::Engine(std::unique_ptr<Clock> clock) : clock_(std::move(clock)), previous_(current) {
    Time::Reset();
    scene_ = std::make_unique<Scene>();
    routines_ = std::make_unique<RoutineScheduler>(*scene_);
    lastNow_ = clock_->Now();
    current = this;
}

Engine::~Engine() {
    // Objects go first: their OnDestroy may still reach systems and routines.
    scene_->DestroyAll();
    routines_.reset();
    systems_.clear();
    scene_.reset();
    if (current == this) current = previous_;
}

Engine* Engine::Current() {
    return current;
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count && !quit_; ++i) Frame();
}

void Engine::Frame() {
    Time::State& t = Time::state();
    clock_->Tick();
    double now = clock_->Now();
    double raw = std::clamp(now - lastNow_, 0.0, kMaxFrameTime);
    lastNow_ = now;
    ++t.frame;
    t.unscaledDelta = static_cast<float>(raw);
    t.delta = static_cast<float>(raw * t.scale);
    t.smoothDelta = t.frame == 1 ? t.unscaledDelta : t.smoothDelta * 0.8f + t.unscaledDelta * 0.2f;
    t.time += t.delta;
    t.unscaledTime += raw;
    t.realtime = now;

    Input::BeginFrame();
    MainThreadQueue::Shared().Drain();
    for (auto& s : systems_) s->OnBeginFrame();
    scene_->RunStarts();

    accumulator_ += t.delta;
    int steps = 0;
    // The small tolerance keeps float drift from skipping a step at exact multiples.
    while (accumulator_ + 1e-7 >= t.fixedDelta && steps < kMaxFixedStepsPerFrame) {
        t.inFixedStep = true;
        t.fixedTime += t.fixedDelta;
        scene_->RunFixedUpdate();
        routines_->RunFixedStep();
        for (auto& s : systems_) s->OnFixedStep(t.fixedDelta);
        t.inFixedStep = false;
        accumulator_ -= t.fixedDelta;
        ++steps;
    }
    if (steps == kMaxFixedStepsPerFrame)
        accumulator_ = std::min<double>(accumulator_, t.fixedDelta);

    scene_->RunStarts();
    scene_->RunUpdate();
    routines_->RunFrame();
    for (auto& s : systems_) s->OnFrame(t.delta, t.unscaledDelta);
    scene_->RunLateUpdate();
    for (auto& s : systems_) s->OnDraw();
    routines_->RunEndOfFrame();
    for (auto& s : systems_) s->OnEndFrame();
    scene_->FlushDestroyed();
}

}  // namespace rt
