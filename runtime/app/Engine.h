#pragma once

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "runtime/app/EngineSystem.h"
#include "runtime/app/Screen.h"
#include "runtime/core/Scene.h"
#include "runtime/input/Input.h"
#include "runtime/routine/RoutineScheduler.h"
#include "runtime/time/Time.h"

namespace rt {

class AudioSystem;
class Camera;
class Canvas;
class DrawList;
class PointerRouter;
class HttpSystem;
class PhysicsWorld;
class TweenEngine;

/// One run of the runtime and everything that belongs to it: the scene, the routine
/// scheduler, the clock and frame timing, the input state, the screen size, the draw list,
/// the enabled cameras and canvases, and the systems added to it (tweens, physics, audio,
/// the HTTP poller, pointer routing, drawing). Nothing of a run outlives its engine, so a
/// process may make runs one after another (tests make one per test).
///
/// The static accessors of the facilities (Scene::Current(), Tweens::To, Time, Input,
/// Screen, Camera::main(), DrawList::Main(), Http::Instance(), ...) reach the current
/// engine: the one whose frame is running, else the newest one alive.
///
/// The frame loop. One iteration (Frame):
///   begin frame (actions queued on MainThreadQueue::Shared() by other threads, then systems:
///   events, input) → Start → fixed steps of fixedStep from the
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

    /// The engine whose frame is running, else the newest engine alive; null when none is.
    static Engine* Current();
    /// Current() when the calling thread made it, else null. Safe from any thread: another
    /// thread's engine may go at any moment, so it is never handed out here.
    static Engine* CurrentOnThisThread();
    /// The serial of Current(), 0 when none is; safe from any thread.
    static std::uint64_t CurrentSerial();

    Scene& scene() { return scene_; }
    RoutineScheduler& routines() { return *routines_; }
    Clock& clock() { return *clock_; }
    Time::State& time() { return time_; }
    Input::State& input() { return input_; }
    Screen::State& screen() { return screen_; }
    DrawList& drawList() { return *drawList_; }
    /// Enabled cameras on active objects, in the order they were enabled.
    std::vector<Camera*>& cameras() { return cameras_; }
    /// Enabled canvases, in the order they were enabled.
    std::vector<Canvas*>& canvases() { return canvases_; }

    // The systems the runtime's facilities look for; null until one was added.
    TweenEngine* tweens() const { return tweens_; }
    PhysicsWorld* physics() const { return physics_; }
    AudioSystem* audio() const { return audio_; }
    HttpSystem* http() const { return http_; }
    PointerRouter* events() const { return events_; }

    /// Distinguishes engines made one after another at the same address.
    std::uint64_t serial() const { return serial_; }
    /// Whether the caller runs on the thread that made the engine (the main thread).
    bool OnOwnThread() const { return std::this_thread::get_id() == thread_; }

    /// The engine owns the system; it runs from the next frame on.
    template <class T>
    T& AddSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        Adopt(std::move(system));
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
    /// Makes an engine current while it runs a frame or is torn down.
    class Running;

    void Adopt(std::unique_ptr<EngineSystem> system);
    void Forget(EngineSystem& system);

    std::unique_ptr<Clock> clock_;
    std::uint64_t serial_;
    std::thread::id thread_;
    Time::State time_;
    Input::State input_;
    Screen::State screen_;
    std::unique_ptr<DrawList> drawList_;
    std::vector<Camera*> cameras_;
    std::vector<Canvas*> canvases_;
    Scene scene_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    TweenEngine* tweens_ = nullptr;
    PhysicsWorld* physics_ = nullptr;
    AudioSystem* audio_ = nullptr;
    HttpSystem* http_ = nullptr;
    PointerRouter* events_ = nullptr;
    double lastNow_ = 0;
    double accumulator_ = 0;
    bool quit_ = false;
};

}  // namespace rt
