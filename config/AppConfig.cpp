/*
 * Loads the packaged configuration into one shared object and answers questions about it.
 * Instance() reads the asset, parses it, lets an environment variable replace the signing key,
 * stores the object and runs init(), which turns the flat event lists into the maps that the three
 * event getters search. Loading and resetting share one lock; the getters read the object without
 * it. On an object that came from Parse() alone the event getters find nothing until init() is
 * called.
 */
#include "config/AppConfig.h"

#include <cstdlib>
#include <exception>
#include <mutex>

#include "platform/GamePlugin.h"
#include "platform/PlatformInfo.h"
#include "runtime/assets/Assets.h"
#include "runtime/json/Record.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"

namespace VexaGames::BuildTools::Config {

BRIMO_RECORD(KeyValuePair, key, value)
BRIMO_RECORD(LocalizedConfig, lang, configURL, logo, iosLangName, applicationName, talkingDataKey)
BRIMO_RECORD(AppConfig, applicationID, fakeApplicationID, applicationName, version, buildNumber,
             ads, subAds, libs, target, showAdWhenAvailable, adjustKey, channelID, localizedConfigs,
             admobAppID, facebookID, talkingDataAdTrackingKey, appFlyersKey, trackingIOKey,
             gdtActionKey, gdtActionSecret, appleAppID, thinkingdataKey, thinkingdataAppcode,
             thinkingdataUrl, RangersAppLogId, thinkingdatEvent, logo, umengKey, libraries,
             needRemoveLib, predefinedSymbols, iosFrameworks, trackingIOManualInit, wxAppId,
             iosInfoPlist, isRequestPermission, isGooglePlay, trackingIOEvent, adjustTrackEvent,
             hddMd5Key, gtype, userAgreementUrl, privacyPolicyUrl, vexaMd5Key, isPercentADChose,
             eventServerUrl, errorReportUrl)

namespace {

// Recursive, so a thread that comes back into Instance() while init() runs does not deadlock; it
// finds the slot already filled.
std::recursive_mutex& InstanceMutex() {
    static std::recursive_mutex m;
    return m;
}

std::unique_ptr<AppConfig>& Slot() {
    static std::unique_ptr<AppConfig> slot;
    return slot;
}

// Pairs a flat list (app name, service name, ...) into a map; a later pair wins. An odd final
// element has no partner and is left out.
void Pair(const std::vector<std::string>& flat, std::map<std::string, std::string>& into) {
    // The bound is i + 1 < size because size - 1 would wrap round for an empty list. With {"a",
    // "1", "b"} only i = 0 passes, giving a -> 1.
    for (std::size_t i = 0; i + 1 < flat.size(); i += 2) into[flat[i]] = flat[i + 1];
}

// A name mapped to empty text still counts as found; only a missing name gives none.
std::optional<std::string> Lookup(const std::map<std::string, std::string>& map,
                                  const std::string& name) {
    auto it = map.find(name);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

}  // namespace

// Writes *error only on failure, so a caller must test the result and not the text.
std::optional<AppConfig> AppConfig::Parse(std::string_view json, std::string* error) {
    auto parsed = rt::json::Parse<AppConfig>(json);
    if (!parsed) {
        if (error) *error = parsed.error;
        return std::nullopt;
    }
    return std::move(*parsed.value);
}

AppConfig* AppConfig::Instance() {
    std::lock_guard lock(InstanceMutex());
    auto& slot = Slot();
    if (slot) return slot.get();
    try {
        auto text = rt::Assets::LoadText(kAssetPath);
        // A missing asset and a failed parse both leave through the catch below, with the slot
        // still empty, which is what lets the next call try again.
        if (!text) throw std::runtime_error(std::string("asset ") + kAssetPath + " not found");
        std::string error;
        auto config = Parse(*text, &error);
        if (!config) throw std::runtime_error(error);
        // A variable that is set but empty does not wipe the asset's key.
        if (const char* key = std::getenv(kSigningKeyVariable); key && *key)
            config->vexaMd5Key = key;
        // Stored before init(), so an event list that init() rejects costs only its maps: the
        // configuration itself stays in use, and later calls return it without running init()
        // again.
        slot = std::make_unique<AppConfig>(std::move(*config));
        slot->init();
    } catch (const std::exception& e) {
        rt::Log::Error(e.what());
    }
    return slot.get();
}

// Destroys the object, so pointers taken from Instance() earlier, and entries reached through
// them, must not be used afterwards.
void AppConfig::ResetInstance() {
    std::lock_guard lock(InstanceMutex());
    Slot().reset();
}

std::string AppConfig::lang() {
    return VexaGames::Utils::PlatformInfo::SystemLanguageIsChinese() ? "cn" : "en";
}

const LocalizedConfig* AppConfig::GetLocalizedConfig() const {
    return GetLocalizedConfig(lang());
}

// The result points into localizedConfigs and lasts only as long as that list is unchanged. With
// entries "en" and "cn", the code "fr" yields "en"; of two entries with the same code the first
// wins.
const LocalizedConfig* AppConfig::GetLocalizedConfig(std::string_view code) const {
    for (const LocalizedConfig& c : localizedConfigs)
        if (c.lang == code) return &c;
    return localizedConfigs.empty() ? nullptr : &localizedConfigs.front();
}

std::string AppConfig::GetChannelID() {
    std::string manifest = VexaGames::Utils::GamePlugin::getAndroidMetaData("VXChannelID");
    if (!manifest.empty()) channelID = manifest;
    rt::Prefs& prefs = rt::Prefs::Instance();
    // The build's channel is only the default here, so a stored one wins. With "a" stored and "b"
    // in the manifest, channelID becomes "b" but "a" is returned; with nothing stored, "b" is
    // returned and written.
    std::string channel = prefs.GetString(CHANNEL_ID_KEY, channelID);
    prefs.SetString(CHANNEL_ID_KEY, channel);
    return channel;
}

std::optional<std::string> AppConfig::GetThinkingdatEvent(const std::string& name) const {
    return Lookup(thinkingdatEventDict, name);
}

std::optional<std::string> AppConfig::GetAdjustTrackEvent(const std::string& name) const {
    return Lookup(adjustTrackEventDict, name);
}

std::optional<std::string> AppConfig::GetTrackingIOEvent(const std::string& name) const {
    return Lookup(trackingIOEventDict, name);
}

std::string AppConfig::GetFakeOrRealApplicationID() const {
    return !fakeApplicationID.empty() ? fakeApplicationID
                                      : VexaGames::Utils::PlatformInfo::Get().identifier;
}

void AppConfig::init() {
    if (trackingIOEvent.size() % 2 != 0) {
        rt::Log::Error("热云事件配置长度必须是偶数!");
        return;
    }
    Pair(trackingIOEvent, trackingIOEventDict);
    // The ThinkingData list reports an odd length with the Reyun list's message.
    if (thinkingdatEvent.size() % 2 != 0) {
        rt::Log::Error("热云事件配置长度必须是偶数!");
        return;
    }
    Pair(thinkingdatEvent, thinkingdatEventDict);
    if (!adjustKey.empty() && adjustTrackEvent.size() % 2 != 0) {
        rt::Log::Error("adjust事件配置有误!");
        return;
    }
    Pair(adjustTrackEvent, adjustTrackEventDict);
    // An early return above skips this call too, and with it the writing of the sticky channel.
    rt::Log::Info("channelID is " + GetChannelID());
}

}  // namespace VexaGames::BuildTools::Config
