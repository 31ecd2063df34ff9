#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "desktop/recording/SessionRecording.h"
#include "runtime/app/EngineSystem.h"
#include "runtime/input/Input.h"

namespace rt {
class Http;
}

namespace brimo::recording {

class RecordedRealClock;

/// Writes what a run takes from outside into a recording, frame by frame: the clock's steps
/// (on a real clock), the input state each frame saw once its input had come in, the focus
/// changes, every HTTP exchange's answer as it was delivered, the simulated ad network's fill
/// decisions, and once a simulated second a digest of the game's state. Add it as the run's
/// last system, after the display, so that it sees the frame's input whole.
class SessionRecorder : public rt::EngineSystem {
  public:
    /// `state` gives the figures a digest covers (see StateDigest).
    explicit SessionRecorder(std::function<Json()> state);
    ~SessionRecorder() override;

    /// Starts the file with its header; false with `error` set when it cannot be written.
    bool Open(const std::filesystem::path& file, const Json& header, std::string& error);
    bool open() const { return writer_.open(); }
    const std::filesystem::path& file() const { return writer_.path(); }

    /// Takes the steps of this clock (a window's run); headless clocks step by a fixed time.
    void TakeStepsFrom(const RecordedRealClock* clock) { clock_ = clock; }
    /// Watches both clients of the run (the run's and the process-wide one).
    void Watch(rt::Http& run, rt::Http& shared);
    /// For AdSimulator::SetFillDecision: records each decision as drawn.
    bool Fill(int format, const std::string& unit, bool filled);
    /// The window gained or lost the focus (the host's focus listener).
    void Focus(bool gained);
    /// Called at the end of every frame once it is recorded (the bug-report key).
    void SetFrameDone(std::function<void()> done) { frameDone_ = std::move(done); }

    /// Any thread: one more event of the frame in progress.
    void Add(Event event);

    /// Writes the frames recorded so far, so the file holds all of them.
    bool Flush();
    /// Writes the end record (the frame count, the final digest and `report`) and closes.
    bool Finish(const Json& report);
    /// The end record a copy made now would close with.
    Json EndRecord(const std::string& ended, const Json& report) const;
    std::int64_t frames() const { return framesDone_; }

    void OnBeginFrame() override;
    void OnEndFrame() override;

    struct Sink;

  private:
    void Unwatch();
    void RecordInput(const rt::Input::State& now);

    std::function<Json()> state_;
    const RecordedRealClock* clock_ = nullptr;
    Writer writer_;
    std::mutex mutex_;  // current_ and pending_ (blocking exchanges end on other threads)
    Frame current_;
    std::vector<Frame> pending_;
    std::int64_t firstPending_ = 1;
    std::int64_t framesDone_ = 0;
    long lastDigestSecond_ = 0;
    rt::Input::State last_;  // the input state the frame before saw
    std::function<void()> frameDone_;
    std::shared_ptr<Sink> sink_;
    std::vector<rt::Http*> watched_;
    bool failed_ = false;
    static constexpr std::size_t kFramesPerChunk = 300;
};

/// The digest of a state summary: FNV-1a over its compact JSON and the scene's active objects
/// (names, places, scales), in hierarchy order.
std::uint64_t StateDigest(const Json& summary);

}  // namespace brimo::recording
