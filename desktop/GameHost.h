#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "desktop/Options.h"
#include "desktop/PlayScript.h"
#include "runtime/app/Engine.h"

namespace rt {
class Display;
}

namespace brimo {

/// Puts the program together: the engine with its clock and systems, the data directory,
/// the play script and the end-of-run report. main() and the scenario tests both use it.
class GameHost {
  public:
    explicit GameHost(Options options);
    ~GameHost();

    /// Checks the script and prepares the run; false with `error` set on bad input.
    bool Prepare(std::string& error);
    /// Runs until quit (window), or the frame limit / script end (headless). Returns the exit
    /// code: 0, or 1 when a script expectation failed.
    int Run();

    /// One JSON object: frames, sim_seconds, wall_seconds, errors and what parts add.
    nlohmann::ordered_json Report() const;
    void AddReportField(std::function<void(nlohmann::ordered_json&)> field);

    rt::Engine& engine() { return *engine_; }
    PlayScript& script() { return script_; }
    const Options& options() const { return options_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    bool headless() const { return headless_; }
    int failedExpectations() const { return failedExpectations_; }
    /// Draws the current frame if need be and writes it as PNG; false (logged) on failure.
    bool SaveScreenshot(const std::filesystem::path& file);

  private:
    void RegisterCoreVerbs();
    void InstallRuntime();
    void InstallPlatform();
    void StartConfiguration();
    bool BuildScene(std::string& error);
    long FrameLimit() const;
    void WaitForExchanges();

    Options options_;
    bool headless_ = true;
    std::filesystem::path dataDir_;
    std::unique_ptr<rt::Engine> engine_;
    PlayScript script_;
    std::vector<std::function<void(nlohmann::ordered_json&)>> reportFields_;
    std::chrono::steady_clock::time_point started_;
    int failedExpectations_ = 0;
    rt::Display* display_ = nullptr;
    rt::Component* configHost_ = nullptr;
    std::optional<double> clickWaitSince_;
    std::optional<double> waitSince_;
    std::optional<double> sleepUntil_;
    static constexpr double kClickWaitSeconds = 10;
    static constexpr double kWaitSeconds = 60;
    static constexpr double kScriptGraceSeconds = 120;
    static constexpr int kExchangeWaitSeconds = 60;
    int logListener_ = 0;
    std::shared_ptr<std::ofstream> logFile_;
};

}  // namespace brimo
