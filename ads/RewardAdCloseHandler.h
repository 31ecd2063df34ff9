#pragma once

#include <atomic>

#include "config/IGameConfig.h"

namespace VexaGames::ad {

/// Counts rewarded videos that ended with their reward, over all runs, and at thresholds of
/// the game configuration starts the tracking-IO tracker by hand (once per run, marked for
/// later runs) and sends the registration event (once per installation). Main thread.
class RewardAdCloseHandler {
  public:
    static constexpr const char* kOpenRewardAdTimesKey = "OpenRewardAdTimes";
    static constexpr const char* kTrackIOInitKey = "TrackIOInit";
    static constexpr const char* kTrackingRegisterKey = "TrackingRegister";

    static RewardAdCloseHandler& Instance();

    /// At program start, before any configuration: listens for the configuration events and
    /// restarts tracking IO at once where an earlier run started it by hand.
    static void Start();

    /// The first configuration in force. `config` must outlive its use (the loader keeps its
    /// configurations for the whole run). Failures are logged.
    void Init(const Config::IGameConfig& config);
    /// The server copy in force.
    void RemoteInit(const Config::IGameConfig& config);
    /// A rewarded video reported its reward.
    void CloseHandler();

    /// Null (after the tip "GameConfig Error Null") before Init.
    const Config::IGameConfig* GameConfig();
    void SetGameConfig(const Config::IGameConfig* config) { gameConfig = config; }

    int OpenRewardAdTimes = 0;

    /// As at the start of a run (tests).
    static void Reset();

  private:
    RewardAdCloseHandler() = default;
    void BaseInit(const Config::IGameConfig& config);
    void TrackingIOCheck();
    void StartTrackingIO();
    void RegistrationCheck();
    /// A native tip (shown only with native tips on) and a log line.
    static void ShowTips(const char* text);

    const Config::IGameConfig* gameConfig = nullptr;
    static inline std::atomic<bool> trackingIOIsInit{false};
};

}  // namespace VexaGames::ad
