#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/KeyValuePair.h"
#include "config/LocalizedConfig.h"

namespace VexaGames::BuildTools::Config {

/// The build configuration: the values fixed when the app is packaged, read once from the
/// built-in asset "Configs/AppConfig". Fields are the JSON keys; a key the asset leaves out
/// keeps the default below. Fields the running app never reads stay so that the same asset
/// drives packaging. Keys and secrets are per-build values supplied by the asset; the app
/// passes them on and never logs them.
class AppConfig {
  public:
    /// Settings key of the sticky channel.
    static constexpr const char* CHANNEL_ID_KEY = "__CHANNEL_ID__";
    /// The built-in asset.
    static constexpr const char* kAssetPath = "Configs/AppConfig";
    /// Environment variable that replaces the asset's request-signing key (`vexaMd5Key`), so a
    /// deployment need not ship its key inside the asset.
    static constexpr const char* kSigningKeyVariable = "BRIMO_SIGNING_KEY";

    std::string applicationID;
    std::string fakeApplicationID;
    std::string applicationName;
    std::string version;
    std::string buildNumber;
    std::vector<std::string> ads;
    std::vector<std::string> subAds;
    std::vector<std::string> libs;
    std::string target;
    bool showAdWhenAvailable = false;
    std::string adjustKey;
    std::string channelID = "default";
    std::vector<LocalizedConfig> localizedConfigs;
    std::string admobAppID;
    std::string facebookID;
    std::string talkingDataAdTrackingKey;
    std::string appFlyersKey;
    std::string trackingIOKey;
    std::string gdtActionKey;
    std::string gdtActionSecret;
    std::string appleAppID;
    std::string thinkingdataKey;
    std::string thinkingdataAppcode;
    std::string thinkingdataUrl;
    std::string RangersAppLogId;
    std::vector<std::string> thinkingdatEvent;
    std::string logo;
    std::string umengKey;
    std::vector<std::string> libraries;
    std::vector<std::string> needRemoveLib;
    std::string predefinedSymbols;
    std::string iosFrameworks;
    bool trackingIOManualInit = false;
    std::string wxAppId;
    std::vector<KeyValuePair> iosInfoPlist;
    bool isRequestPermission = true;
    bool isGooglePlay = false;
    std::vector<std::string> trackingIOEvent;
    std::vector<std::string> adjustTrackEvent;
    std::string hddMd5Key;
    std::string gtype;
    std::string userAgreementUrl;
    std::string privacyPolicyUrl;
    std::string vexaMd5Key;
    bool isPercentADChose = false;
    /// Base address of the maker's event server (ends with "/"); events and logins go to
    /// "report/event" and "report/login" below it. A deployment setting.
    std::string eventServerUrl;
    /// Base address of the error-collection endpoint; reports go to it + "/MusicError".
    /// A deployment setting.
    std::string errorReportUrl;

    /// Built by init(); not part of the JSON.
    std::map<std::string, std::string> thinkingdatEventDict;
    std::map<std::string, std::string> trackingIOEventDict;
    std::map<std::string, std::string> adjustTrackEventDict;

    /// The configuration, loaded on first use; null (logged) while the asset cannot be read,
    /// and the next access tries again. Main thread.
    static AppConfig* Instance();
    /// Forgets the loaded configuration (tests).
    static void ResetInstance();

    /// Reads a configuration document: defaults first, then the document's keys. None (with
    /// the reason in *error) for malformed JSON or a value of the wrong kind.
    static std::optional<AppConfig> Parse(std::string_view json, std::string* error = nullptr);

    /// "cn" when the device's system language is Chinese (any variant), else "en"; worked out
    /// on every read.
    static std::string lang();

    /// The entry for lang(), or for the given code; the first entry when none matches, null
    /// when there are none.
    const LocalizedConfig* GetLocalizedConfig() const;
    const LocalizedConfig* GetLocalizedConfig(std::string_view code) const;

    /// The sticky channel: the first channel this installation ever reported. Also sets
    /// `channelID` to the current build's channel.
    std::string GetChannelID();

    std::optional<std::string> GetThinkingdatEvent(const std::string& name) const;
    std::optional<std::string> GetAdjustTrackEvent(const std::string& name) const;
    std::optional<std::string> GetTrackingIOEvent(const std::string& name) const;

    /// fakeApplicationID when set, else the running app's package identifier.
    std::string GetFakeOrRealApplicationID() const;

    /// Pairs the Reyun, ThinkingData and Adjust event lists into their maps, in that order.
    /// An odd Reyun or ThinkingData list, or an odd Adjust list while adjustKey is set, is
    /// logged and ends init there (later maps stay empty); an odd Adjust list without a key
    /// leaves its last element unmapped. Finally logs the channel.
    void init();
};

}  // namespace VexaGames::BuildTools::Config
