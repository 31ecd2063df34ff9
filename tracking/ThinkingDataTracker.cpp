/*
 * Sends analytics events to a Java plugin through static calls, with their parameters as JSON
 * text. Startup registers the tracker with the manager, initialises the plugin and then reports a
 * one-time activation event, which comes back through the manager to the tracker. An event passes
 * the configuration switch, then gets a mapped name, then a payload that combines event data with
 * base fields read from stored preferences. Those preferences are the shared state: the first
 * active time is written while handling an event and read when a payload is built. Failures in
 * plugin calls and payload building are logged here and go no further.
 */
#include "tracking/ThinkingDataTracker.h"

#include <charconv>
#include <chrono>
#include <exception>

#include "config/AppConfig.h"
#include "config/GameConfigHelper.h"
#include "platform/GamePlugin.h"
#include "platform/GameUtils.h"
#include "platform/LocalTime.h"
#include "platform/PlatformInfo.h"
#include "runtime/java/JavaBridge.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"
#include "tracking/DataTrackingManager.h"
#include "tracking/ThinkingDataRecords.h"
#include "tracking/TrackingText.h"

namespace VexaGames::Tracking {

namespace {

using BuildTools::Config::AppConfig;
using Utils::GameUtils;

// Accepts the text only if the whole of it is one number: "12.5" gives 12.5, while "12.5x", "
// 12.5" and empty text give nullopt. from_chars ignores the locale, so the decimal separator is
// always a point.
std::optional<double> ParseNumber(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
    return value;
}

// Reads the preferences afresh for each payload, so a changed user type shows up in the next
// event. Values not stored yet become "", and appcode keeps its default when there is no build
// configuration.
BaseData MakeBase() {
    rt::Prefs& prefs = rt::Prefs::Instance();
    BaseData base;
    base.first_active_time = prefs.GetString(ThinkingDataTracker::kFirstActiveTimeKey, "");
    base.format_first_active_time =
        prefs.GetString(ThinkingDataTracker::kFormatFirstActiveTimeKey, "");
    base.userType = prefs.GetString(GameUtils::CommonUtils_UserType, "");
    base.subUserType = prefs.GetString(GameUtils::CommonUtils_SubUserType, "");
    if (const AppConfig* app = AppConfig::Instance()) base.appcode = app->thinkingdataAppcode;
    return base;
}

// The ad configuration's app id as the ad manager stored it; "" when there is none.
std::string StoredTopOnAppId() {
    const std::string text =
        rt::Prefs::Instance().GetString(ThinkingDataTracker::kStoredAdConfigKey, "");
    if (text.empty()) return {};
    // With exceptions turned off, malformed text yields a value that is not an object, so the
    // check below covers it too.
    const auto config = rt::json::Json::parse(text, nullptr, false);
    if (!config.is_object()) return {};
    auto it = config.find("appID");
    return it != config.end() && it->is_string() ? it->get<std::string>() : std::string();
}

rt::java::JavaClass Plugin() {
    return rt::java::JavaClass(ThinkingDataTracker::kPluginClass);
}

}  // namespace

// Does nothing without a configured key. The order matters: appActive reports through the manager,
// so the tracker must already be registered and the plugin initialised for that event to reach it.
void ThinkingDataTracker::StaticStart() {
    const AppConfig* app = AppConfig::Instance();
    if (!app || app->thinkingdataKey.empty()) return;
    ThinkingDataTracker* tracker = Instance();
    if (!tracker) return;
    if (auto* manager = DataTrackingManager::Instance()) manager->RegisterTracker(tracker);
    tracker->init("");
    appActive();
}

void ThinkingDataTracker::init(const std::string& /*parameters*/) {
    rt::Log::Info("ThinkingData Init Start");
    try {
        const AppConfig* app = AppConfig::Instance();
        // Thrown inside the try so that a missing configuration is logged by the same handler as a
        // failing plugin call.
        if (!app) throw std::runtime_error("no build configuration");
        Plugin().CallStatic("init", rt::java::CurrentActivity(), app->thinkingdataKey,
                            app->thinkingdataUrl, GetUserId());
        rt::Log::Info("ThinkingData Init");
    } catch (...) {
        rt::Log::Error("ThinkingData Error:" + detail::What(std::current_exception()));
    }
}

// Joins app code and device id with "@": "app1" and "77" give "app1@77". Without a configuration
// the id starts with "@".
std::string ThinkingDataTracker::GetUserId() const {
    const AppConfig* app = AppConfig::Instance();
    return (app ? app->thinkingdataAppcode : std::string()) + "@" +
           Utils::GamePlugin::GetAndroidID();
}

void ThinkingDataTracker::appActive() {
    rt::Prefs& prefs = rt::Prefs::Instance();
    // The stored key's presence, not its value, marks the event as already reported, so later
    // launches return here.
    if (prefs.HasKey(GameUtils::CommonUtils_APPACTIVE)) return;
    rt::Log::Info("ThinkingData AppActive");
    if (auto* manager = DataTrackingManager::Instance()) manager->trackEvent("APP_Active");
    prefs.SetInt(GameUtils::CommonUtils_APPACTIVE, 1);
}

void ThinkingDataTracker::trackEvent(const std::string& eventName, const std::string& /*label*/,
                                     const std::optional<EventParameters>& parameters,
                                     const std::optional<EventParameters>& atadInfoParameters) {
    const auto& config = Config::GameConfigHelper::Instance();
    // A missing game configuration lets events through; only a loaded one can switch them off.
    if (config && !config->shouldOpenThinkingDataTracker()) return;

    rt::Prefs& prefs = rt::Prefs::Instance();
    // Runs before the name lookup, so even an unmapped event fixes the first active time, and
    // before the payload is built, so the first payload already carries it.
    if (!prefs.HasKey(kFirstActiveTimeKey)) {
        const std::int64_t now = GameUtils::CurrentTimeMillis();
        prefs.SetString(kFirstActiveTimeKey, Utils::LocalTime::DefaultText(now));
        prefs.SetString(kFormatFirstActiveTimeKey, Utils::LocalTime::SlashedText(now));
    }

    try {
        const AppConfig* app = AppConfig::Instance();
        const std::optional<std::string> mapped =
            app ? app->GetThinkingdatEvent(eventName) : std::nullopt;
        // Events without a mapping are dropped silently, and their parameters are never parsed.
        if (!mapped) return;
        Plugin().CallStatic("track", *mapped, GetShuJsonParams(parameters, atadInfoParameters));
        rt::Log::Info("ThinkingData track:" + *mapped);
    } catch (...) {
        rt::Log::Error("ThinkingData Error:" + detail::What(std::current_exception()));
    }
}

// Passes the JSON text on unchanged; the switch that trackEvent checks does not apply here.
void ThinkingDataTracker::userSet(const std::string& parameters) {
    try {
        Plugin().CallStatic("userSet", parameters);
        rt::Log::Info("ThinkingData UserSet");
    } catch (...) {
        rt::Log::Error("ThinkingData Error:" + detail::What(std::current_exception()));
    }
}

std::string ThinkingDataTracker::GetShuJsonParams(
    const std::optional<EventParameters>& parameters,
    const std::optional<EventParameters>& atadInfoParameters) const {
    // Ad data takes precedence: when this entry exists, a withdrawalAmount in the other map is not
    // looked at. An absent value is read as JSON null and gives "", with which the event is still
    // sent.
    if (const auto* callbackInfo =
            atadInfoParameters ? atadInfoParameters->Find(AtadInfoKey) : nullptr) {
        // Malformed JSON or a field of the wrong kind throws: the caller logs it.
        const rt::json::Json j = rt::json::Json::parse(callbackInfo->value_or("null"));
        if (j.is_null()) return "";
        const auto info = rt::json::FromJson<ATCallbackInfo>(j);
        Shushu shushu;
        // Assigns only the inherited base part; the ad fields are filled in one by one below.
        static_cast<BaseData&>(shushu) = MakeBase();
        shushu.network_firm_id = info.network_firm_id;
        shushu.adsource_index = info.adsource_index;
        shushu.adsource_price = info.adsource_price;
        shushu.adsource_isheaderbidding = info.adsource_isheaderbidding;
        shushu.id = info.id;
        // Scaled by 100, so 0.25 is sent as 25.
        shushu.publisher_revenue = info.publisher_revenue * 100;
        shushu.currency = info.currency;
        shushu.precision = info.precision;
        shushu.network_placement_id = info.network_placement_id;
        shushu.packagename = Utils::PlatformInfo::Get().identifier;
        shushu.topon_appid = StoredTopOnAppId();
        return rt::json::ToString(shushu);
    }
    if (const auto* amount = parameters ? parameters->Find("withdrawalAmount") : nullptr) {
        const std::string text = amount->value_or("");
        const std::optional<double> number = ParseNumber(text);
        if (!number) {
            rt::Log::Error("=======withdrawalAmount========Error");
            return "";
        }
        Withdrawal withdrawal;
        static_cast<BaseData&>(withdrawal) = MakeBase();
        withdrawal.withdrawalAmount = *number;
        // Keeps the original spelling beside the number: "12.50" is sent as 12.5 and as "12.50".
        withdrawal.withdrawalAmountString = text;
        return rt::json::ToString(withdrawal);
    }
    return rt::json::ToString(MakeBase());
}

}  // namespace VexaGames::Tracking
