#pragma once

#include <string>
#include <vector>

namespace VexaGames::Config {

/// How the maker's layer (ads, trackers, error reporting) reads a game configuration without
/// knowing the game's record type.
class IGameConfig {
  public:
    virtual ~IGameConfig() = default;

    /// The configuration's user group (A/B label).
    virtual std::string getUserLabel() const = 0;
    /// Share, in percent, of new devices that get this group.
    virtual int getLabelRatio() const = 0;
    /// Seconds between ad preloads; 0 or less stops the repetition.
    virtual int getAdLoadInterval() const = 0;
    virtual bool shouldPreloadAdBeforeShow() const = 0;
    virtual bool shouldPreloadAdAfterClose() const = 0;
    virtual bool shouldPreLoadBeforeCheck() const = 0;
    virtual bool shouldOpenErrorReport() const = 0;
    virtual bool shouldOpenDataTracker() const = 0;
    virtual bool shouldOpenHDDDataTracker() const = 0;
    virtual bool shouldOpenNativeTips() const = 0;
    virtual bool shouldOpenDataTrackerBase() const = 0;
    /// Probability, 0 to 1, that the device sends to the maker's tracker at all.
    virtual double shouldOpenDataTrackerProbability() const = 0;
    virtual bool shouldOpenThinkingDataTracker() const = 0;
    virtual bool shouldOpenAH() const = 0;
    /// Keep the app's log output on.
    virtual bool shouldOpenDebugLog() const = 0;
    virtual bool shouldOpenADManualLoad() const = 0;
    virtual bool getShowAtadInfoParameters() const = 0;
    virtual std::vector<std::string> getAtadInfoParameters() const = 0;
    /// Minutes between two re-entry splash ads.
    virtual int getReenterAdTime() const = 0;
    virtual int getTrackIOInit() const = 0;
    virtual int getOpenRedTimes() const = 0;
};

}  // namespace VexaGames::Config
