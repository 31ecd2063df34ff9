#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/recording/SessionRecording.h"
#include "runtime/app/EngineSystem.h"
#include "runtime/input/Input.h"

namespace rt {
class Clock;
class Http;
}  // namespace rt

namespace brimo::recording {

/// Plays a recording back into a run: the clock's readings, the input state of every frame,
/// the focus changes, the HTTP answers in the frames they were delivered in (nothing reaches
/// the network) and the ad network's fill decisions. At every frame that holds a digest it
/// compares the run's own; the first that differs is kept. Add it as the run's last system,
/// after the display, so that its input state replaces whatever the display saw.
class SessionReplay : public rt::EngineSystem {
  public:
    /// `state` gives the figures a digest covers (see StateDigest); `focus` raises a focus
    /// change in the run.
    SessionReplay(std::shared_ptr<const Recording> recording, std::function<Json()> state,
                  std::function<void(bool gained)> focus);
    ~SessionReplay() override;

    /// The clock the run must take: the recorded steps, or the fixed step of a headless run.
    static std::unique_ptr<rt::Clock> MakeClock(const Recording& recording,
                                                std::function<std::int64_t()>& calendar);

    /// Answers both clients of the run from the recording.
    void Serve(rt::Http& run, rt::Http& shared);
    /// For AdSimulator::SetFillDecision: the recorded decision, in order.
    bool Fill(int format, const std::string& unit, bool drawn);

    std::int64_t frames() const { return static_cast<std::int64_t>(recording_->frames.size()); }

    /// The first frame whose state differed from the recording's, with what differed.
    struct Difference {
        std::int64_t frame = 0;
        double seconds = 0;
        std::string what;
    };
    const std::optional<Difference>& firstDifference() const { return difference_; }
    /// Digests compared so far.
    int compared() const { return compared_; }
    /// Compares the state at the end of the run with the recording's end record, when the
    /// run stopped where the recording did.
    void CheckEnd(std::int64_t framesRun, double seconds);
    /// Places where the run asked for something the recording does not hold (another
    /// request, an ad load more); each names its frame.
    std::vector<std::string> notes() const;

    void OnBeginFrame() override;
    /// A recording drawn every frame (a window's): the canvases are laid out where the run
    /// drew them, drawn or not, since drawing lays out what changed.
    void OnDraw() override;
    void OnEndFrame() override;

    struct Served;

  private:
    void Compare(const Digest& recorded, std::int64_t frame, double seconds);
    void Note(std::string text);

    std::shared_ptr<const Recording> recording_;
    std::function<Json()> state_;
    std::function<void(bool)> focus_;
    bool drawnEveryFrame_ = false;
    rt::Input::State input_;
    std::vector<std::shared_ptr<Served>> served_;
    std::vector<rt::Http*> clients_;
    std::vector<AdFill> fills_;
    std::size_t nextFill_ = 0;
    std::optional<Difference> difference_;
    int compared_ = 0;
    mutable std::mutex notesMutex_;
    std::vector<std::string> notes_;
};

/// A difference between two state summaries in words: the figures that differ
/// ("score 120 (recorded 118)"), or that the scene's objects differ.
std::string DescribeDifference(const Json& recorded, const Json& now);

}  // namespace brimo::recording
