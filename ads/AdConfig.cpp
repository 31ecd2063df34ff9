/*
 * Converts one network's settings to and from JSON and splits its comma-separated id lists. The
 * public conversions forward to the ones made from the field list in the file-local namespace, so
 * a new field must be added to that list as well as to the struct.
 */
#include "ads/AdConfig.h"

#include "runtime/json/Record.h"

namespace VexaGames::Config {

namespace {

// The field list lives here so that the header stays free of the JSON library.
namespace wire {
BRIMO_RECORD(AdConfig, adID, enableInterstitial, enableReward, enableBanner, enableNative,
             enableSplash, enableReenterAd, appID, rewardID, interstitialID, imageInterstitialID,
             bannerID, nativeID, splashID, appKey, testDevices, extraInfo, debug, loadTimeout,
             enableErrorReport, reportInterval, isIgnoreReady, isIgnoreBusy, atadInfoParameters,
             showAtadInfoParameters, trackingRevenue, trackingInterstitialRevenue, app_id, slot_id,
             adsourceId, bannerAutoSwitchInterval, defaultRewardPrice, defaultInterPrice,
             isHighPrice, percentWeight)
}  // namespace wire

// The result has one piece more than there are commas, so it is never empty: "a,,b" gives "a", ""
// and "b".
std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    for (;;) {
        auto comma = s.find(',', start);
        if (comma == std::string::npos) {
            pieces.push_back(s.substr(start));
            return pieces;
        }
        pieces.push_back(s.substr(start, comma - start));
        // After a trailing comma start equals the length, which substr accepts, giving an empty
        // last piece.
        start = comma + 1;
    }
}

}  // namespace

std::vector<std::string> AdConfig::getRewardIDs() const {
    return Split(rewardID);
}

std::vector<std::string> AdConfig::getInterstitialIDs() const {
    return Split(interstitialID);
}

void to_json(rt::json::Json& j, const AdConfig& config) {
    // The qualifier matters: an unqualified call would choose this function again and recurse.
    wire::to_json(j, config);
}

void from_json(const rt::json::Json& j, AdConfig& config) {
    wire::from_json(j, config);
}

}  // namespace VexaGames::Config
