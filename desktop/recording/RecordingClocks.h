#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/time/Time.h"

namespace brimo::recording {

/// The machine's clock read once a frame, to the microsecond, so that a recording can hand
/// the same readings to a replay; the calendar is the one at start plus that reading, so it
/// replays too.
class RecordedRealClock : public rt::Clock {
  public:
    explicit RecordedRealClock(std::int64_t calendarStartMs)
        : start_(rt::WallClock::Now()),
          epoch_(calendarStartMs),
          millis_(std::make_shared<std::atomic<std::int64_t>>(calendarStartMs)) {}
    double Now() override { return static_cast<double>(micros_) / 1e6; }
    void Tick() override {
        const auto now = static_cast<std::int64_t>(std::llround(rt::WallClock::SecondsSince(start_) * 1e6));
        step_ = now > micros_ ? now - micros_ : 0;
        micros_ += step_;
        millis_->store(epoch_ + std::llround(Now() * 1000.0));
    }
    std::int64_t calendarStartMs() const { return epoch_; }
    /// How far the last Tick moved the clock.
    std::int64_t lastStepMicros() const { return step_; }
    std::function<std::int64_t()> CalendarSource() const {
        return [millis = millis_] { return millis->load(); };
    }

  private:
    rt::WallClock::Instant start_;
    std::int64_t epoch_;
    std::int64_t micros_ = 0, step_ = 0;
    std::shared_ptr<std::atomic<std::int64_t>> millis_;
};

/// Plays back the readings of a RecordedRealClock, one recorded step a frame; past the last
/// one it stands still.
class ReplayedClock : public rt::Clock {
  public:
    ReplayedClock(std::vector<std::int64_t> stepsMicros, std::int64_t calendarStartMs)
        : steps_(std::move(stepsMicros)),
          epoch_(calendarStartMs),
          millis_(std::make_shared<std::atomic<std::int64_t>>(calendarStartMs)) {}
    double Now() override { return static_cast<double>(micros_) / 1e6; }
    void Tick() override {
        if (next_ < steps_.size()) micros_ += steps_[next_++];
        millis_->store(epoch_ + std::llround(Now() * 1000.0));
    }
    bool simulated() const override { return true; }
    std::function<std::int64_t()> CalendarSource() const {
        return [millis = millis_] { return millis->load(); };
    }

  private:
    std::vector<std::int64_t> steps_;
    std::size_t next_ = 0;
    std::int64_t epoch_;
    std::int64_t micros_ = 0;
    std::shared_ptr<std::atomic<std::int64_t>> millis_;
};

}  // namespace brimo::recording
