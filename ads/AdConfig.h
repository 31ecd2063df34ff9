#pragma once

#include <string>
#include <vector>

#include "runtime/json/JsonFwd.h"

namespace VexaGames::Config {

/// One advertising network of the game configuration's "adConfigs" array. Field names are the
/// JSON keys, in wire order (all 35 are written); a key the document leaves out keeps the
/// default below. Texts the maker's records leave unset ("none") are empty here.
struct AdConfig {
    /// Network identifier; with its first character upper-cased plus "AdAdapter" it names the
    /// adapter class (max → MaxAdAdapter, vexa, debug, queue).
    std::string adID;
    bool enableInterstitial = false;
    bool enableReward = false;
    bool enableBanner = false;
    bool enableNative = false;
    /// Splash at start and, with enableReenterAd, on return to the foreground.
    bool enableSplash = false;
    bool enableReenterAd = true;
    /// The network's application id: the first argument of the adapter's initialisation.
    std::string appID;
    /// One id or a ","-separated list (getRewardIDs).
    std::string rewardID;
    /// One id or a ","-separated list (getInterstitialIDs).
    std::string interstitialID;
    /// Non-empty marks the network as offering image interstitials.
    std::string imageInterstitialID;
    std::string bannerID;
    std::string nativeID;
    std::string splashID;
    /// The network's SDK key.
    std::string appKey;
    std::string testDevices;
    std::string extraInfo;
    /// MAX: open the mediation debugger after initialisation.
    bool debug = false;
    /// Seconds; above 0 turns on the MAX adapter's busy time-out.
    int loadTimeout = 0;
    bool enableErrorReport = false;
    /// Least seconds between two error reports.
    int reportInterval = 60;
    bool isIgnoreReady = false;
    bool isIgnoreBusy = false;
    std::vector<std::string> atadInfoParameters;
    bool showAtadInfoParameters = false;
    bool trackingRevenue = false;
    bool trackingInterstitialRevenue = false;
    /// Second, third and fourth arguments of the pre-splash action.
    std::string app_id;
    std::string slot_id;
    std::string adsourceId;
    int bannerAutoSwitchInterval = 30;
    float defaultRewardPrice = 10.0f;
    float defaultInterPrice = 10.0f;
    bool isHighPrice = false;
    /// Weight of this network in the percentage choice.
    int percentWeight = 1;

    int PercentWeight() const { return percentWeight; }
    /// rewardID split on ","; empty pieces stay, nothing is trimmed ("" gives one empty piece).
    std::vector<std::string> getRewardIDs() const;
    /// interstitialID split like getRewardIDs.
    std::vector<std::string> getInterstitialIDs() const;
    /// The busy time-out is on: loadTimeout > 0.
    bool checkLoadTimeout() const { return loadTimeout > 0; }
};

/// JSON form of the record (see runtime/json/Record.h for the rules).
void to_json(rt::json::Json& j, const AdConfig& config);
void from_json(const rt::json::Json& j, AdConfig& config);

}  // namespace VexaGames::Config
