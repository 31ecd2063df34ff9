#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/app/EngineSystem.h"

namespace rt {
class Engine;
}
namespace rt::java {
class DesktopJavaBackend;
}

namespace brimo {

/// The simulated network's numbers, from "ad_simulator.json" in the data directory.
struct AdSimulatorSettings {
    static constexpr const char* kFileName = "ad_simulator.json";

    /// From request to "loaded" or "failed", in the run's clock (simulated when headless).
    double loadDelaySeconds = 1.0;
    /// Share of loads that fill; the rest fail with kNoFillCode.
    double fillRate = 0.9;
    /// Countdown of a shown interstitial or rewarded video.
    double adSeconds = 5.0;
    double splashSeconds = 2.0;

    /// Defaults for a missing file; a file that does not parse, or a value out of range,
    /// keeps the default and adds a line to `warnings`.
    static AdSimulatorSettings Load(const std::filesystem::path& file,
                                    std::vector<std::string>* warnings = nullptr);
};

/// One simulated ad network behind both the mediation SDK and the maker's ad bridge. Loads
/// finish after the configured delay, a seeded draw decides whether they fill, a ready ad is
/// kept per format and unit, and a shown interstitial or rewarded video is a full-screen
/// overlay with a countdown and a close button. Every event reaches its front end on the
/// simulator's own thread, as a phone's SDK calls back from its threads; with
/// `waitForDelivery` (headless) the main thread waits until the thread has delivered, so a
/// seed and a script replay exactly.
///
/// Requests come from the main thread; IsReady from any thread.
class AdSimulator : public std::enable_shared_from_this<AdSimulator> {
  public:
    enum class Format { Rewarded, Interstitial };
    static constexpr int kNoFillCode = 204;
    static constexpr int kNotReadyCode = -23;

    struct LoadEvents {
        std::function<void()> loaded;
        std::function<void(int errorCode)> failed;
    };
    /// What a shown ad reports, each on the simulator's thread.
    struct ShowEvents {
        std::function<void()> displayed;
        std::function<void()> clicked;
        /// The countdown ended: the reward of a rewarded video, the video's end otherwise.
        std::function<void()> completed;
        std::function<void()> hidden;
        std::function<void(int errorCode)> displayFailed;
    };
    /// A drawn placeholder's place: pixels from the top left of the screen.
    struct PixelRect {
        float x = 0, y = 0, width = 0, height = 0;
    };

    AdSimulator(AdSimulatorSettings settings, std::uint64_t seed, bool waitForDelivery,
                float density);
    ~AdSimulator();
    AdSimulator(const AdSimulator&) = delete;
    AdSimulator& operator=(const AdSimulator&) = delete;

    const AdSimulatorSettings& settings() const { return settings_; }
    float density() const { return density_; }

    /// Starts a load unless one runs; an ad already ready reports "loaded" again.
    void Load(Format format, const std::string& unit, LoadEvents events);
    bool IsReady(Format format, const std::string& unit) const;
    /// Shows the ready ad (using it up) as an overlay; without one, or while another is on the
    /// screen, reports displayFailed(kNotReadyCode).
    void Show(Format format, const std::string& unit, ShowEvents events);
    /// Covers the screen for splashSeconds.
    void ShowSplash(std::function<void()> shown, std::function<void()> closed);
    /// The banner's box: 320 × 50 dp at the bottom centre of the screen.
    void ShowBanner();
    void HideBanner();
    /// A drawn box standing for a banner or a native ad; the same name moves and relabels it.
    void ShowPlaceholder(const std::string& name, const std::string& label, PixelRect place);
    void HidePlaceholder(const std::string& name);
    /// Density-independent pixels to pixels.
    float Px(float dp) const { return dp * density_; }

    /// Decides a load's fill in place of the drawn one (a recording keeps each decision, a
    /// replay gives them back); called on the main thread with the draw's outcome.
    using FillDecision = std::function<bool(Format, const std::string& unit, bool drawn)>;
    void SetFillDecision(FillDecision decide) { decide_ = std::move(decide); }

    /// Main thread, once a frame: finishes the loads that are due at `now` (seconds).
    void Tick(double now);
    /// Hands `event` to the simulator's thread (waiting for it when so made).
    void Deliver(std::function<void()> event);
    /// Stops the thread; later events are dropped.
    void Shutdown();

  private:
    struct Unit {
        bool loading = false;
        bool ready = false;
    };
    struct PendingLoad {
        double due;
        Format format;
        std::string unit;
        bool filled;
        LoadEvents events;
    };
    using Key = std::pair<Format, std::string>;

    void WorkerLoop();
    bool DrawFill();

    const AdSimulatorSettings settings_;
    const bool waitForDelivery_;
    const float density_;
    std::mt19937_64 fill_;
    FillDecision decide_;
    double now_ = 0;
    std::vector<PendingLoad> pending_;
    mutable std::mutex unitsMutex_;
    std::map<Key, Unit> units_;

    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<std::function<void()>> queue_;
    std::uint64_t queued_ = 0, delivered_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

/// Takes the simulator into the frame loop: its loads finish at the start of a frame. Owns
/// the simulator; ends it (and takes it away from the mediation SDK's client slot) with
/// the engine.
class AdSimulatorSystem : public rt::EngineSystem {
  public:
    explicit AdSimulatorSystem(std::shared_ptr<AdSimulator> simulator);
    ~AdSimulatorSystem() override;
    void OnBeginFrame() override;
    AdSimulator& simulator() { return *simulator_; }

  private:
    std::shared_ptr<AdSimulator> simulator_;
};

/// Puts the simulated network in place for one run: the mediation SDK's client, the maker's
/// ad bridge on `backend` (when given), the overlays' components and the frame-loop system.
/// `seed` drives the fill draws (never the wall clock). With `waitForDelivery` every event of
/// the network is delivered before the main thread goes on (headless, and any run that is
/// recorded or replayed). Call after the window framework's layers exist.
AdSimulator& InstallAdSimulator(rt::Engine& engine, rt::java::DesktopJavaBackend* backend,
                                const std::filesystem::path& dataDir, std::uint64_t seed,
                                bool waitForDelivery, float density);

}  // namespace brimo
