#pragma once

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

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

/// The machine's clocks. These two and RealClock are the only readers of them in the program:
/// everything else asks the frame loop's Clock, the Calendar, or these for waits that must
/// pass in real time (network time-outs, a window's frame pacing, how long a run took).
class WallClock {
  public:
    using Instant = std::chrono::steady_clock::time_point;
    /// Now on the monotonic clock.
    static Instant Now();
    /// Real seconds since `since`.
    static double SecondsSince(Instant since);
    /// Unix milliseconds of the system clock.
    static std::int64_t UnixMillis();
};

/// "Now" of the program's calendar in Unix milliseconds: the local date, time stamps sent to
/// servers and every pacing that counts time rather than frames. The system clock, unless the
/// host installed another source (a headless run installs its simulated clock's). Safe from
/// any thread.
class Calendar {
  public:
    static std::int64_t NowMillis();
    /// Null restores the system clock.
    static void SetSource(std::function<std::int64_t()> nowMillis);
};

class RealClock : public Clock {
  public:
    RealClock() : start_(WallClock::Now()) {}
    double Now() override { return WallClock::SecondsSince(start_); }

  private:
    WallClock::Instant start_;
};

/// Advances by a fixed step per frame. Its calendar reading (Unix milliseconds: the epoch plus
/// the simulated time, whole milliseconds) is kept where other threads can read it, so that a
/// headless run's calendar, time stamps and time-outs all follow the frames.
class SimulatedClock : public Clock {
  public:
    explicit SimulatedClock(double frameTime = 1.0 / 60.0, std::int64_t epochMillis = 0)
        : frameTime_(frameTime),
          epoch_(epochMillis),
          millis_(std::make_shared<std::atomic<std::int64_t>>(epochMillis)) {}
    double Now() override { return now_; }
    void Tick() override {
        now_ += frameTime_;
        millis_->store(epoch_ + std::llround(now_ * 1000.0));
    }
    bool simulated() const override { return true; }
    void SetFrameTime(double s) { frameTime_ = s; }
    double frameTime() const { return frameTime_; }
    /// Unix milliseconds now; safe from any thread.
    std::int64_t UnixMillis() const { return millis_->load(); }
    /// A reader of UnixMillis for Calendar::SetSource that stays valid after the clock is gone.
    std::function<std::int64_t()> CalendarSource() const {
        return [millis = millis_] { return millis->load(); };
    }

  private:
    double frameTime_;
    double now_ = 0;
    std::int64_t epoch_;
    std::shared_ptr<std::atomic<std::int64_t>> millis_;
};

/// Frame timing of the current run, read by components. Inside OnFixedStep and physics
/// callbacks step() is the fixed step, as game code expects. Outside a run every value
/// reads as at the start of one and changes are dropped.
class Time {
  public:
    static float step();
    static float realStep();
    static float smoothedStep();
    static float fixedStep();
    static void SetFixedStep(float s);
    /// Scaled seconds since start, advanced once per frame.
    static float time();
    static float realPlayTime();
    static float fixedStepTime();
    static float realSeconds();
    static float scale();
    static void SetScale(float s);
    static std::int64_t frameNumber();
    static bool inFixedStep();

    /// Engine side: the values the frame loop maintains, one set per run.
    struct State {
        float delta = 0, unscaledDelta = 0, smoothDelta = 0;
        float fixedDelta = 0.02f;
        double time = 0, realPlayTime = 0, fixedStepTime = 0, realtime = 0;
        float scale = 1;
        std::int64_t frame = 0;
        bool inFixedStep = false;
    };
    static State& state();
};

}  // namespace rt
