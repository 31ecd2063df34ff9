/*
 * Turns the default game configuration into JSON and back, and answers the IGameConfig queries
 * straight from the record's fields. One field list serves both directions: the public to_json and
 * from_json forward to the pair made from it, and the getters return whatever reading left in the
 * fields. No getter checks, clamps or caches a value.
 */
#include "config/DefaultGameConfig.h"

#include "runtime/json/Record.h"

namespace VexaGames::Config {

namespace {
// The field list lives here so that the header stays free of the JSON library.
namespace wire {
// These names must match the members of DefaultGameConfig and are also the JSON keys, so renaming
// a member here changes the document format.
BRIMO_RECORD(DefaultGameConfig, userLabel, labelRatio, adLoadInterval, preloadAdBeforeShow,
             preloadAdAfterClose, preloadBeforeCheck, openErrorReport, openDataTracker,
             openDataTrackerBase, openHDDDataTracker, openNativeTips, openAH,
             openDataTrackerProbability, openThinkingDataTracker, openManualADLoad, openDebugLog,
             atadInfoParameters, showAtadInfoParameters, ReenterAdTime, OpenRedTimes, trackIOInit,
             showUserAgreement)
}  // namespace wire
}  // namespace

void to_json(rt::json::Json& j, const DefaultGameConfig& config) {
    // The wire:: qualifier matters: an unqualified call would find this very function and recurse
    // without end.
    wire::to_json(j, config);
}

void from_json(const rt::json::Json& j, DefaultGameConfig& config) {
    wire::from_json(j, config);
}

std::string DefaultGameConfig::getUserLabel() const {
    return userLabel;
}
int DefaultGameConfig::getLabelRatio() const {
    return labelRatio;
}
int DefaultGameConfig::getAdLoadInterval() const {
    return adLoadInterval;
}
bool DefaultGameConfig::shouldPreloadAdBeforeShow() const {
    return preloadAdBeforeShow;
}
bool DefaultGameConfig::shouldPreloadAdAfterClose() const {
    return preloadAdAfterClose;
}
bool DefaultGameConfig::shouldPreLoadBeforeCheck() const {
    return preloadBeforeCheck;
}
bool DefaultGameConfig::shouldOpenErrorReport() const {
    return openErrorReport;
}
bool DefaultGameConfig::shouldOpenDataTracker() const {
    return openDataTracker;
}
bool DefaultGameConfig::shouldOpenHDDDataTracker() const {
    return openHDDDataTracker;
}
bool DefaultGameConfig::shouldOpenNativeTips() const {
    return openNativeTips;
}
bool DefaultGameConfig::shouldOpenDataTrackerBase() const {
    return openDataTrackerBase;
}
// Returns the probability itself, such as 0.25, not a yes or no; no random draw happens here.
double DefaultGameConfig::shouldOpenDataTrackerProbability() const {
    return openDataTrackerProbability;
}
bool DefaultGameConfig::shouldOpenThinkingDataTracker() const {
    return openThinkingDataTracker;
}
bool DefaultGameConfig::shouldOpenAH() const {
    return openAH;
}
bool DefaultGameConfig::shouldOpenDebugLog() const {
    return openDebugLog;
}
bool DefaultGameConfig::shouldOpenADManualLoad() const {
    return openManualADLoad;
}
bool DefaultGameConfig::getShowAtadInfoParameters() const {
    return showAtadInfoParameters;
}
// Hands out a copy, so a caller can change the list without touching the configuration.
std::vector<std::string> DefaultGameConfig::getAtadInfoParameters() const {
    return atadInfoParameters;
}
int DefaultGameConfig::getReenterAdTime() const {
    return ReenterAdTime;
}
int DefaultGameConfig::getTrackIOInit() const {
    return trackIOInit;
}
int DefaultGameConfig::getOpenRedTimes() const {
    return OpenRedTimes;
}

}  // namespace VexaGames::Config
