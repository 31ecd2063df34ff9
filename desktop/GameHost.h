#pragma once

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "desktop/Options.h"
#include "desktop/PlayScript.h"
#include "runtime/app/Engine.h"
#include "runtime/time/Time.h"

namespace rt {
class Display;
class WindowDisplay;
}

namespace brimo {

class AdSimulator;
class SessionBot;
namespace recording {
struct Recording;
class RecordedRealClock;
class SessionRecorder;
class SessionReplay;
}  // namespace recording

/// Puts the program together: the engine with its clock and systems, the data directory,
/// the play script and the end-of-run report. main() and the scenario tests both use it.
class GameHost {
  public:
    explicit GameHost(Options options);
    ~GameHost();

    /// Checks the script and prepares the run; false with `error` set on bad input.
    bool Prepare(std::string& error);
    /// Runs until quit (window), or the frame limit / script end (headless). Returns the exit
    /// code: 0; 1 when an expectation or an action failed or the script was cut short before
    /// it ran in full; 128 + the signal's number when StopOnSignal ended the run.
    int Run();

    /// Ends the run after the frame in progress. Safe in a signal handler.
    static void StopOnSignal(int signal) { stopSignal_.store(signal); }

    /// One JSON object: frames, sim_seconds, wall_seconds, errors and what parts add.
    nlohmann::ordered_json Report() const;
    void AddReportField(std::function<void(nlohmann::ordered_json&)> field);

    rt::Engine& engine() { return *engine_; }
    PlayScript& script() { return script_; }
    const Options& options() const { return options_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    bool headless() const { return headless_; }
    /// A window run found no display to open its window on.
    bool noDisplay() const { return noDisplay_; }
    /// The bot of --bot, once prepared; null otherwise.
    const SessionBot* bot() const { return bot_; }
    /// Expectations and actions that failed so far.
    int failures() const { return failures_; }
    /// Draws the current frame if need be and writes it as PNG; false (logged) on failure.
    bool SaveScreenshot(const std::filesystem::path& file);
    /// Draws the current frame with the off-screen back end (in a window too) and writes it
    /// as PNG, so that a replay's picture of the same frame is the same to the pixel.
    bool SaveOffScreenPicture(const std::filesystem::path& file);

    /// A focus change of the window (or a replayed one) goes to `listener`, in the order added.
    void AddFocusListener(std::function<void(bool gained)> listener);
    /// The recorder of this run; null when it records nothing.
    recording::SessionRecorder* recorder() const { return recorder_; }
    /// The replay this run plays; null unless --replay.
    recording::SessionReplay* replay() const { return replay_; }
    /// Writes a bug-report bundle (the recording so far, the log, a picture, the settings
    /// with payout details masked, the version) into a new folder of `dir`; returns it, or
    /// "" with the reason logged.
    std::filesystem::path WriteBugReport(const std::filesystem::path& dir);

  private:
    void OnFocus(bool gained);
    // Recording and replay (GameHostRecording.cpp).
    bool LoadReplay(std::string& error);
    bool RecordsThisRun() const;
    bool ApplyReplayStart(std::string& error);
    bool StartRecordingOrReplay(std::string& error);
    nlohmann::ordered_json RecordingHeader() const;
    nlohmann::ordered_json StateSummary() const;
    static nlohmann::ordered_json SettingsAtStart();
    std::filesystem::path BugReportFolder() const;
    void FinishRecording();
    int ReplayOutcome();
    void RegisterCoreVerbs();
    void InstallSimulatedTime();
    /// False with `error` when a window run finds no display to open its window on.
    bool InstallRuntime(std::string& error);
    /// Why `window` is no window on a screen, or "".
    static std::string WindowProblem(const rt::WindowDisplay& window);
    void InstallPlatform();
    void SeedBotIdentity();
    void StartConfiguration();
    bool BuildScene(std::string& error);
    long FrameLimit() const;
    /// Logs an error naming the running action and makes the run fail.
    void FailAction(const std::string& why);
    void CheckUnfinishedScript();
    std::string CheckReportFields(const nlohmann::ordered_json& fields) const;

    Options options_;
    bool headless_ = true;
    std::filesystem::path dataDir_;
    std::unique_ptr<rt::Engine> engine_;
    PlayScript script_;
    std::vector<std::function<void(nlohmann::ordered_json&)>> reportFields_;
    rt::WallClock::Instant started_;
    int failures_ = 0;
    bool prepared_ = false;
    bool noDisplay_ = false;
    std::vector<std::string> reportFieldNames_;
    inline static std::atomic<int> stopSignal_{0};
    rt::Display* display_ = nullptr;
    std::optional<double> clickWaitSince_;
    std::optional<double> waitSince_;
    std::optional<double> sleepUntil_;
    std::optional<double> dropWaitSince_;
    std::optional<std::int64_t> dropPressedAt_;  // the board's drop count before the press
    static constexpr double kClickWaitSeconds = 10;
    static constexpr double kWaitSeconds = 60;
    static constexpr double kScriptGraceSeconds = 120;
    SessionBot* bot_ = nullptr;
    /// Headless: the simulated clock's Unix milliseconds, read by the calendar and the HTTP
    /// clock header from any thread; empty in a window.
    std::function<std::int64_t()> calendar_;
    int logListener_ = 0;
    std::shared_ptr<std::ofstream> logFile_;

    std::vector<std::function<void(bool)>> focusListeners_;
    AdSimulator* adSimulator_ = nullptr;
    std::shared_ptr<recording::Recording> replayRecording_;
    std::string replayError_;
    recording::SessionRecorder* recorder_ = nullptr;
    recording::SessionReplay* replay_ = nullptr;
    recording::RecordedRealClock* recordedClock_ = nullptr;
    std::filesystem::path temporaryDataDir_;  // a replay's own, removed at the end
    std::uintmax_t logStart_ = 0;             // where this run's lines start in brimo.log
    std::int64_t bugReportFrame_ = -1;        // the frame of the last bundle written
    nlohmann::ordered_json settingsAtStart_;
    std::uint64_t runSeed_ = 0;  // the seed the game's draws came from
};

}  // namespace brimo
