#pragma once

#include <memory>
#include <vector>

#include "runtime/app/EngineSystem.h"
#include "runtime/core/Scene.h"
#include "runtime/routine/RoutineScheduler.h"
#include "runtime/time/Time.h"

namespace rt {

/// The frame loop. One iteration (Frame):
///   begin frame (actions queued on MainThreadQueue::Shared() by other threads, then systems:
///   events, input) → Start → fixed steps of fixedDeltaTime from the
///   accumulated frame time, at most 8 a frame (OnFixedStep, fixed-step routines, systems'
///   fixed step: fixed tweens, then physics and its callbacks) → Start → Update → the frame's
///   routines → systems' frame (tweens) → OnLateFrame → draw → end-of-frame routines →
///   systems' end of frame → deferred destruction.
class Engine {
  public:
    static constexpr int kMaxFixedStepsPerFrame = 8;
    /// Longest frame time taken into account; a stall does not become a burst of steps.
    static constexpr double kMaxFrameTime = 1.0 / 3.0;

    explicit Engine(std::unique_ptr<Clock> clock = std::make_unique<SimulatedClock>());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    Scene& scene() { return *scene_; }
    RoutineScheduler& routines() { return *routines_; }
    Clock& clock() { return *clock_; }

    /// The engine owns the system; it runs from the next frame on.
    template <class T>
    T& AddSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        systems_.push_back(std::move(system));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    void Frame();
    void RunFrames(int count);
    void RequestQuit() { quit_ = true; }
    bool QuitRequested() const { return quit_; }

  private:
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    double lastNow_ = 0;
    double accumulator_ = 0;
    bool quit_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace rt
