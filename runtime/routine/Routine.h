#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "runtime/core/Ref.h"

namespace rt {

class Component;
class RoutineScheduler;
class Routine;

namespace detail {

enum class WaitKind { None, NextFrame, Seconds, Realtime, FixedStep, EndOfFrame, Until, Child };

struct RoutineState {
    std::coroutine_handle<> handle;
    std::exception_ptr* error = nullptr;  // lives in the promise
    Ref<Component> host;
    const Component* hostPtr = nullptr;
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::int64_t waitFrame = 0;
    std::uint64_t waitTick = 0;
    std::function<bool()> predicate;
    std::shared_ptr<RoutineState> child;
    std::weak_ptr<RoutineState> parent;
    bool running = false;
    bool done = false;
    bool stopRequested = false;
};

}  // namespace detail

/// A routine: a coroutine that waits across frames, written as
/// `rt::Routine Blink() { co_await rt::Delay{0.5f}; ... }` and started with
/// Component::StartRoutine. Awaiting a Routine from another routine runs it on the same host
/// and continues when it ends.
class Routine {
  public:
    struct promise_type {
        std::shared_ptr<detail::RoutineState> state = std::make_shared<detail::RoutineState>();
        std::exception_ptr error;

        Routine get_return_object() {
            state->handle = std::coroutine_handle<promise_type>::from_promise(*this);
            state->error = &error;
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    /// Hands the coroutine over; the scheduler owns it from then on.
    Handle Release() { return std::exchange(h_, {}); }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}

  private:
    Handle h_;
};

/// Observes a started routine; StopRoutine takes it, and routines can await it.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> s) : s_(std::move(s)) {}
    bool IsRunning() const { return s_ && !s_->done; }
    const std::shared_ptr<detail::RoutineState>& state() const { return s_; }

    bool await_ready() const noexcept { return !IsRunning(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}

  private:
    std::shared_ptr<detail::RoutineState> s_;
};

namespace detail {
void Suspend(Routine::Handle h, WaitKind kind, double until = 0);
}

/// Resumes after the next frame's Update.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::Suspend(h, detail::WaitKind::NextFrame); }
    void await_resume() const noexcept {}
};

/// Resumes once this many seconds of scaled time have passed (never in the same frame).
struct Delay {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Like Delay, on unscaled time.
struct RealDelay {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Resumes after the next fixed step's OnFixedStep.
struct NextFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::Suspend(h, detail::WaitKind::FixedStep); }
    void await_resume() const noexcept {}
};

/// Resumes at the end of the frame, after drawing and before deferred destruction.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::Suspend(h, detail::WaitKind::EndOfFrame);
    }
    void await_resume() const noexcept {}
};

/// Continues at once if the predicate holds, otherwise the first frame it does.
struct Until {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct While {
    std::function<bool()> predicate;
    bool await_ready() const { return !predicate(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace rt
