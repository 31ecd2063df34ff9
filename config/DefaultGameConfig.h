#pragma once

#include <string>
#include <vector>

#include "config/IGameConfig.h"
#include "runtime/json/JsonFwd.h"

namespace VexaGames::Config {

/// The maker's layer's switches and numbers, the first record of the game configuration chain.
/// Field names are the JSON keys, in wire order; a key the document leaves out keeps the
/// default below.
struct DefaultGameConfig : IGameConfig {
    /// The user group (A/B label) of this configuration.
    std::string userLabel = "UserA";
    /// Share, in percent, of new devices that get this group.
    int labelRatio = 100;
    /// Seconds between ad preloads; 0 or less stops the repetition.
    int adLoadInterval = 4;
    bool preloadAdBeforeShow = false;
    bool preloadAdAfterClose = false;
    bool preloadBeforeCheck = false;
    bool openErrorReport = false;
    bool openDataTracker = false;
    bool openDataTrackerBase = false;
    /// Nothing in this app reads it.
    bool openHDDDataTracker = false;
    bool openNativeTips = false;
    bool openAH = false;
    /// Probability, 0 to 1, that the device sends to the maker's tracker at all.
    double openDataTrackerProbability = 1.0;
    bool openThinkingDataTracker = false;
    bool openManualADLoad = false;
    bool openDebugLog = false;
    /// Ad-revenue fields the maker's tracker copies into its events.
    std::vector<std::string> atadInfoParameters;
    bool showAtadInfoParameters = false;
    /// Minutes between two re-entry splash ads.
    int ReenterAdTime = 3;
    /// Rewarded ads after which the tracker registration is sent.
    int OpenRedTimes = 5;
    /// Rewarded ads after which the Reyun tracker is started by hand.
    int trackIOInit = 0;
    /// Nothing in this app reads it.
    bool showUserAgreement = true;

    std::string getUserLabel() const override;
    int getLabelRatio() const override;
    int getAdLoadInterval() const override;
    bool shouldPreloadAdBeforeShow() const override;
    bool shouldPreloadAdAfterClose() const override;
    bool shouldPreLoadBeforeCheck() const override;
    bool shouldOpenErrorReport() const override;
    bool shouldOpenDataTracker() const override;
    bool shouldOpenHDDDataTracker() const override;
    bool shouldOpenNativeTips() const override;
    bool shouldOpenDataTrackerBase() const override;
    double shouldOpenDataTrackerProbability() const override;
    bool shouldOpenThinkingDataTracker() const override;
    bool shouldOpenAH() const override;
    bool shouldOpenDebugLog() const override;
    bool shouldOpenADManualLoad() const override;
    bool getShowAtadInfoParameters() const override;
    std::vector<std::string> getAtadInfoParameters() const override;
    int getReenterAdTime() const override;
    int getTrackIOInit() const override;
    int getOpenRedTimes() const override;
};

/// JSON form of the record (see runtime/json/Record.h for the rules).
void to_json(rt::json::Json& j, const DefaultGameConfig& config);
void from_json(const rt::json::Json& j, DefaultGameConfig& config);

}  // namespace VexaGames::Config
