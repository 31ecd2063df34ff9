#include "runtime/app/Engine.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "runtime/audio/AudioSystem.h"
#include "runtime/net/HttpSystem.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/render/DrawList.h"
#include "runtime/thread/MainThreadQueue.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/PointerRouter.h"

namespace rt {
namespace {

// Engines alive, newest last; an engine running a frame or being torn down is pushed once
// more on top for that time. Every entry is removed when its engine goes, so the current
// engine never dangles. Other threads read the current one (singleton bases look up the
// scene from any thread), hence the lock and the published pointer.
std::mutex stackMutex;
std::vector<Engine*> stack;
std::atomic<Engine*> current{nullptr};
std::atomic<std::uint64_t> currentSerial{0};
std::atomic<std::uint64_t> nextSerial{1};

void Publish() {
    current = stack.empty() ? nullptr : stack.back();
    currentSerial = stack.empty() ? 0 : stack.back()->serial();
}

void Push(Engine* e) {
    std::lock_guard lock(stackMutex);
    stack.push_back(e);
    Publish();
}

// Removes the newest entry of `e`, or every entry with `all`.
void Pop(Engine* e, bool all) {
    std::lock_guard lock(stackMutex);
    if (all) {
        std::erase(stack, e);
    } else if (auto it = std::find(stack.rbegin(), stack.rend(), e); it != stack.rend()) {
        stack.erase(std::next(it).base());
    }
    Publish();
}

template <class T>
void Slot(T*& slot, EngineSystem& s) {
    if (auto* t = dynamic_cast<T*>(&s)) slot = t;
}

template <class T>
void Unslot(T*& slot, EngineSystem& s) {
    if (slot && static_cast<EngineSystem*>(slot) == &s) slot = nullptr;
}

}  // namespace

class Engine::Running {
  public:
    explicit Running(Engine& e) : e_(e) { Push(&e_); }
    ~Running() { Pop(&e_, false); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

  private:
    Engine& e_;
};

Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)),
      serial_(nextSerial++),
      thread_(std::this_thread::get_id()),
      drawList_(std::make_unique<DrawList>()),
      scene_(*this),
      routines_(std::make_unique<RoutineScheduler>(scene_)) {
    lastNow_ = clock_->Now();
    Push(this);
}

Engine::~Engine() {
    {
        Running running(*this);
        // Objects go first: their OnDestroy may still reach systems and routines.
        scene_.DestroyAll();
        routines_->Clear();
        // Newest first, each forgotten before it goes, so none is reached half destroyed.
        while (!systems_.empty()) {
            std::unique_ptr<EngineSystem> s = std::move(systems_.back());
            systems_.pop_back();
            Forget(*s);
            s.reset();
        }
    }
    Pop(this, true);
}

Engine* Engine::Current() {
    return current.load(std::memory_order_acquire);
}

Engine* Engine::CurrentOnThisThread() {
    // Under the lock an engine on the stack is alive, so its thread can be read.
    std::lock_guard lock(stackMutex);
    if (stack.empty() || stack.back()->thread_ != std::this_thread::get_id()) return nullptr;
    return stack.back();
}

std::uint64_t Engine::CurrentSerial() {
    return currentSerial.load(std::memory_order_acquire);
}

void Engine::Adopt(std::unique_ptr<EngineSystem> system) {
    EngineSystem& s = *system;
    s.engine_ = this;
    systems_.push_back(std::move(system));
    Slot(tweens_, s);
    Slot(physics_, s);
    Slot(audio_, s);
    Slot(http_, s);
    Slot(events_, s);
}

void Engine::Forget(EngineSystem& s) {
    Unslot(tweens_, s);
    Unslot(physics_, s);
    Unslot(audio_, s);
    Unslot(http_, s);
    Unslot(events_, s);
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count && !quit_; ++i) Frame();
}

void Engine::Frame() {
    Running running(*this);
    Time::State& t = time_;
    clock_->Tick();
    double now = clock_->Now();
    double raw = std::clamp(now - lastNow_, 0.0, kMaxFrameTime);
    lastNow_ = now;
    ++t.frame;
    t.unscaledDelta = static_cast<float>(raw);
    t.delta = static_cast<float>(raw * t.scale);
    t.smoothDelta = t.frame == 1 ? t.unscaledDelta : t.smoothDelta * 0.8f + t.unscaledDelta * 0.2f;
    t.time += t.delta;
    t.realPlayTime += raw;
    t.realtime = now;

    input_.BeginFrame();
    MainThreadQueue::Shared().Drain();
    for (auto& s : systems_) s->OnBeginFrame();
    scene_.RunStarts();

    accumulator_ += t.delta;
    int steps = 0;
    // The small tolerance keeps float drift from skipping a step at exact multiples.
    while (accumulator_ + 1e-7 >= t.fixedDelta && steps < kMaxFixedStepsPerFrame) {
        t.inFixedStep = true;
        t.fixedStepTime += t.fixedDelta;
        scene_.RunFixedUpdate();
        routines_->RunFixedStep();
        for (auto& s : systems_) s->OnFixedStep(t.fixedDelta);
        t.inFixedStep = false;
        accumulator_ -= t.fixedDelta;
        ++steps;
    }
    if (steps == kMaxFixedStepsPerFrame)
        accumulator_ = std::min<double>(accumulator_, t.fixedDelta);

    scene_.RunStarts();
    scene_.RunUpdate();
    routines_->RunFrame();
    for (auto& s : systems_) s->OnFrame(t.delta, t.unscaledDelta);
    scene_.RunLateUpdate();
    for (auto& s : systems_) s->OnDraw();
    routines_->RunEndOfFrame();
    for (auto& s : systems_) s->OnEndFrame();
    scene_.FlushDestroyed();
}

}  // namespace rt
