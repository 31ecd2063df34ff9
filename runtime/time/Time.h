#pragma once

#include <chrono>
#include <cstdint>

namespace rt {

/// Where the frame loop reads the time from: the wall clock in a window, a fixed step per
/// frame when headless (so a headless run with a given seed replays exactly).
class Clock {
  public:
    virtual ~Clock() = default;
    /// Seconds since the clock was made.
    virtual double Now() = 0;
    /// Called once per frame before Now(); a simulated clock advances here.
    virtual void Tick() {}
    /// True when time advances by frames rather than with the wall clock.
    virtual bool simulated() const { return false; }
};

class RealClock : public Clock {
  public:
    RealClock() : start_(std::chrono::steady_clock::now()) {}
    double Now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    std::chrono::steady_clock::time_point start_;
};

class SimulatedClock : public Clock {
  public:
    explicit SimulatedClock(double frameTime = 1.0 / 60.0) : frameTime_(frameTime) {}
    double Now() override { return now_; }
    void Tick() override { now_ += frameTime_; }
    bool simulated() const override { return true; }
    void SetFrameTime(double s) { frameTime_ = s; }
    double frameTime() const { return frameTime_; }

  private:
    double frameTime_;
    double now_ = 0;
};

/// Frame timing of the current run, read by components. Inside OnFixedStep and physics
/// callbacks deltaTime() is the fixed step, as game code expects. Outside a run every value
/// reads as at the start of one and changes are dropped.
class Time {
  public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float smoothDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float s);
    /// Scaled seconds since start, advanced once per frame.
    static float time();
    static float unscaledTime();
    static float fixedTime();
    static float realSeconds();
    static float timeScale();
    static void SetTimeScale(float s);
    static std::int64_t frameCount();
    static bool inFixedTimeStep();

    /// Engine side: the values the frame loop maintains, one set per run.
    struct State {
        float delta = 0, unscaledDelta = 0, smoothDelta = 0;
        float fixedDelta = 0.02f;
        double time = 0, unscaledTime = 0, fixedTime = 0, realtime = 0;
        float scale = 1;
        std::int64_t frame = 0;
        bool inFixedStep = false;
    };
    static State& state();
};

}  // namespace rt
