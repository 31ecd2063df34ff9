#include "tracking/VexaDataTracker.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "config/AppConfig.h"
#include "config/GameConfigHelper.h"
#include "platform/DeviceUtils.h"
#include "platform/GamePlugin.h"
#include "platform/GameUtils.h"
#include "platform/PlatformInfo.h"
#include "runtime/core/Random.h"
#include "runtime/java/JavaBridge.h"
#include "runtime/json/Record.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"
#include "tracking/DataTrackingManager.h"
#include "tracking/EventReport.h"
#include "tracking/TrackingText.h"
#include "tracking/VexaTrackRecords.h"

namespace {

using VexaGames::Config::GameConfigHelper;
using VexaGames::Utils::GameUtils;
using Json = nlohmann::ordered_json;  // members keep their document order
using VexaGames::Tracking::detail::TextForm;
using VexaGames::Tracking::detail::What;

// Holds the replaceable draw function; while it is empty, MakeDraw falls back to DefaultDraw.
std::function<double()>& DrawSource() {
    static std::function<double()> draw;
    return draw;
}

// From the independent generator: a seeded run replays whether it reports, and the draw
// leaves the game's own sequence alone.
double DefaultDraw() {
    return rt::IndependentRandom::Value();
}

// Looks up with find, so a missing key yields "" without being added to the map. Before
// FillUserInfo has run, every key reads as "".
std::string Info(const char* key) {
    auto it = VexaDataTracker::allUserInfo.find(key);
    return it == VexaDataTracker::allUserInfo.end() ? std::string() : it->second;
}

// The platform has no network-reachability query here; a desktop is on a local network.
std::string InternetReachability() {
    return "ReachableViaLocalAreaNetwork";
}

bool DataTrackerOn() {
    const auto& config = GameConfigHelper::Instance();
    return config && config->shouldOpenDataTracker();
}

}  // namespace

void VexaDataTracker::FillUserInfo() {
    const VexaGames::Utils::PlatformFacts facts = VexaGames::Utils::PlatformInfo::Get();
    std::string idfa;
    try {
        // A standard exception here costs only the IDFA: it stays empty and the rest of the
        // identity is still filled.
        idfa = VexaGames::Utils::DeviceUtils::getDeviceIdfa();
    } catch (const std::exception& e) {
        rt::Log::Warning(std::string("VexaDataTracker: no IDFA: ") + e.what());
    }
    auto* app = VexaGames::BuildTools::Config::AppConfig::Instance();
    const std::string channel = app ? app->channelID : std::string();
    const std::string androidId = VexaGames::Utils::GamePlugin::GetAndroidID();
    const std::string imei = VexaGames::Utils::GamePlugin::GetIMEI();
    const std::string oaid = VexaGames::Utils::GamePlugin::GetOAID();

    // Assigning whole maps replaces earlier contents, so a second call leaves no stale keys. The
    // time stored here is that of the fill; track reads the clock again for each event.
    allUserInfo = {{"device", "android"},
                   {"deviceModel", facts.deviceModel},
                   {"operatingSystem", facts.operatingSystem},
                   {"version", facts.version},
                   {"deviceIdfa", idfa},
                   {"internet", InternetReachability()},
                   {"currentTimeMillis", std::to_string(GameUtils::CurrentTimeMillis())},
                   {"gamePackage", facts.identifier},
                   {"deviceUDID", facts.deviceUniqueIdentifier},
                   {"channel", channel},
                   {"AndroidID", androidId},
                   {"IMEI", imei},
                   {"OAID", oaid}};
    userInfo = {{"identifier", facts.identifier},
                {"udid", facts.deviceUniqueIdentifier},
                {"idfa", androidId},
                {"channelID", channel},
                {"AndroidID", androidId},
                {"IMEI", imei},
                {"OAID", oaid}};
}

void VexaDataTracker::StaticStart() {
    // The identity is filled first, so it is there even when no tracker instance can be had.
    FillUserInfo();
    VexaDataTracker* tracker = Instance();
    if (!tracker) return;
    if (auto* manager = VexaGames::Tracking::DataTrackingManager::Instance())
        manager->RegisterTracker(tracker);
}

void VexaDataTracker::OnCreateValidly() {
    // Remembers that this very object raised IsRegister, so that destroying one that never got
    // here leaves the flag alone.
    adopted_ = true;
    IsRegister = true;
}

void VexaDataTracker::OnDestroy() {
    if (adopted_) IsRegister = false;
}

// Polls each frame because the configuration may come into force late; once IsTrackInit is set,
// the check ends at the first operand.
void VexaDataTracker::OnFrame() {
    if (!IsTrackInit && DataTrackerOn()) MakeDraw();
}

void VexaDataTracker::MakeDraw() {
    // Set before anything that can fail, so an exception further down cannot lead to a new draw on
    // the next frame.
    IsTrackInit = true;
    const double v = DrawSource() ? DrawSource()() : DefaultDraw();
    // The configuration is dereferenced unchecked; OnFrame has just tested it through
    // DataTrackerOn. With a probability of 0.3, a draw of 0.25 turns reporting on and one of 0.7
    // leaves it off. A probability of 1 passes every draw, as the default source stays below 1.
    shouldTrack = GameConfigHelper::Instance()->shouldOpenDataTrackerProbability() >= v;
    rt::Log::Info(std::string("VexaDataTracker: Init==") + (shouldTrack ? "True" : "False"));
    if (!shouldTrack) return;
    try {
        AHPlugin = rt::java::JavaClass(kAHPluginClass).GetInstance();
        AHPlugin->Call("init");
        rt::Log::Info("VexaDataTracker: AHPlugin init");
    } catch (...) {
        // Drops a plug-in that was obtained but failed in its init call. Reporting goes on;
        // ahExpand then logs an error and adds nothing.
        AHPlugin.reset();
        rt::Log::Error("VexaDataTracker:AHPlugin Error" + What(std::current_exception()));
    }
    // Must follow the draw, since track returns at once while shouldTrack is false.
    track("VexaDataTracker: Init", std::nullopt, std::nullopt, std::nullopt);
}

void VexaDataTracker::login() {
    // Needs both the configuration switch and a successful draw; a login before the draw is
    // dropped, not queued.
    if (!DataTrackerOn() || !shouldTrack) return;
    rt::Prefs& prefs = rt::Prefs::Instance();
    LoginData data;
    data.device = Info("device");
    data.deviceModel = Info("deviceModel");
    data.operatingSystem = Info("operatingSystem");
    data.version = Info("version");
    data.deviceIdfa = Info("deviceIdfa");
    data.internet = Info("internet");
    data.gamePackage = Info("gamePackage");
    data.deviceUDID = Info("deviceUDID");
    data.channel = Info("channel");
    data.AndroidID = Info("AndroidID");
    data.IMEI = Info("IMEI");
    data.OAID = Info("OAID");
    // Player ID and user type come from the preferences at each login, unlike the device fields,
    // which are fixed at start.
    data.playerId = prefs.GetString(GameUtils::CommonUtils_PlayerID, "");
    data.userType = prefs.GetString(GameUtils::CommonUtils_UserType, "");
    rt::Log::Info("VexaDataTracker: login" + data.playerId);
    VexaGames::Net::EventReport::GetInstance().Login(rt::json::ToString(data));
}

void VexaDataTracker::trackEvent(const std::string& eventName, const std::string& /*label*/,
                                 const std::optional<EventParameters>& parameters,
                                 const std::optional<EventParameters>& adparameters) {
    if (DataTrackerOn()) track(eventName, parameters, std::nullopt, adparameters);
}

void VexaDataTracker::trackBase(const std::string& eventName,
                                const std::optional<EventParameters>& parameters) {
    // Checks the switch for base events instead of the one trackEvent uses; the draw's result
    // still applies inside track.
    const auto& config = GameConfigHelper::Instance();
    if (config && config->shouldOpenDataTrackerBase())
        track(eventName, parameters, std::nullopt, std::nullopt);
}

void VexaDataTracker::track(const std::string& eventName,
                            const std::optional<EventParameters>& parameters,
                            const std::optional<EventParameters>& /*userinfo*/,
                            const std::optional<EventParameters>& atadInfoParameters) {
    if (!IsRegister || !shouldTrack) return;
    EventParameters extended = parameters.value_or(EventParameters{});

    const auto& config = GameConfigHelper::Instance();
    // Null when the event has no ad data or the ad data has no such key; both skip the revenue
    // step.
    const std::optional<std::string>* callbackInfo =
        atadInfoParameters ? atadInfoParameters->Find(AtadInfoKey) : nullptr;
    if (callbackInfo && config && config->getShowAtadInfoParameters()) {
        try {
            // An entry without a value is parsed as empty text, which throws and ends in the catch
            // below; the event is still sent.
            const Json info = Json::parse(callbackInfo->value_or(""));
            // Copies one field unless it is absent or null. TryAdd keeps an existing entry, so the
            // caller's own parameter wins over the ad data. From
            // {"adsource_price":1.5,"channel":null} only adsource_price is added, as the text
            // "1.5".
            auto copy = [&](const std::string& name) {
                auto it = info.find(name);
                if (it != info.end() && !it->is_null()) extended.TryAdd(name, TextForm(*it));
            };
            if (info.is_object()) {
                for (const std::string& name : defaultAtadInfoParameters) copy(name);
                for (const std::string& name : config->getAtadInfoParameters()) copy(name);
            }
        } catch (...) {
            rt::Log::Error("Error:" + What(std::current_exception()));
        }
    }

    rt::Prefs& prefs = rt::Prefs::Instance();
    TrackData data;
    data.eventName = eventName;
    data.version = Info("version");
    data.gamePackage = Info("gamePackage");
    data.clientTime = GameUtils::CurrentTimeMillis();
    data.deviceUDID = Info("deviceUDID");
    data.userType = prefs.GetString(GameUtils::CommonUtils_UserType, "");
    data.playerId = prefs.GetString(GameUtils::CommonUtils_PlayerID, "");
    data.extendParams = rt::json::Json::object();
    // ahExpand returns the local map it was given, so the loop runs over a live object. A
    // parameter without a value is written as JSON null rather than left out.
    for (const auto& [name, value] : ahExpand(eventName, extended))
        data.extendParams[name] = value ? rt::json::Json(*value) : rt::json::Json();

    const std::string json = rt::json::ToString(data);
    VexaGames::Net::EventReport::GetInstance().SendEvent(json);
    rt::Log::Info("VexaDataTracker: eventId:" + eventName + ", params:" + json);
}

// Works in place and returns the same reference on every path, so the event goes out with or
// without the extras.
VexaDataTracker::EventParameters& VexaDataTracker::ahExpand(const std::string& eventName,
                                                            EventParameters& parameters) {
    const auto& config = GameConfigHelper::Instance();
    if (!config || !config->shouldOpenAH()) return parameters;
    if (eventName != "Uparpu_RewardedVideo_Show" && eventName != "Uparpu_Interstitial_Show")
        return parameters;
    try {
        const std::string text = getAHParameters();
        if (!text.empty()) {
            rt::Log::Info("VexaDataTracker: ahParameters:" + text);
            const Json extra = Json::parse(text);
            // Thrown to reach the catch below. Without this check an array would pass, and its
            // elements would be added under their indices as names.
            if (!extra.is_object()) throw std::invalid_argument("plug-in parameters are no object");
            // Unlike the revenue fields in track, a null member is kept here, as an entry without
            // a value.
            for (const auto& [name, value] : extra.items())
                parameters.TryAdd(name, TextForm(value));
        }
    } catch (...) {
        rt::Log::Error("VexaDataTracker:AHPlugin Error" + What(std::current_exception()));
    }
    return parameters;
}

std::string VexaDataTracker::getAHParameters() {
    // Reached when the plug-in failed to start or was reset; ahExpand catches this and logs it.
    if (!AHPlugin) throw rt::java::JavaException("the AH plug-in was not initialised");
    return AHPlugin->Call<std::string>("getAHParams");
}

void VexaDataTracker::SetDrawSource(std::function<double()> draw) {
    DrawSource() = std::move(draw);
}

// IsRegister and the draw source are kept. The next frame with the tracker switched on draws
// again, but the identity stays empty until FillUserInfo is called.
void VexaDataTracker::ResetStatics() {
    IsTrackInit = false;
    shouldTrack = false;
    allUserInfo.clear();
    userInfo.clear();
    AHPlugin.reset();
}
