/*
 * Fans analytics calls out to the registered trackers and, for events, on to TalkingData and
 * AppsFlyer. Creation comes first: OnCreateValidly reads the configuration, registers the Java
 * message handlers and starts the vendors, and OnStart later sends "EnterGame" through trackEvent.
 * JSON injected from the platform side is unpacked by TrackInjected and joins the same trackEvent
 * path. Exceptions from trackers are caught in ForEachTracker and those from vendor clients in
 * Guarded, so one failing receiver does not keep an event from the next.
 */
#include "tracking/DataTrackingManager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>

#include "config/AppConfig.h"
#include "platform/GameUtils.h"
#include "runtime/app/Screen.h"
#include "runtime/core/TypeName.h"
#include "runtime/java/JavaMessages.h"
#include "runtime/log/Log.h"
#include "sdk/AppsFlyer.h"
#include "sdk/RangersAppLog.h"
#include "sdk/ReyunTracking.h"
#include "sdk/TalkingData.h"
#include "tracking/TrackingText.h"
#include "tracking/VexaDataTracker.h"

namespace VexaGames::Tracking {

namespace {

using Json = nlohmann::ordered_json;  // members keep their document order
using detail::TextForm;
using detail::What;
using Utils::GameUtils;

// The class's own name, as the refusal message shows it.
std::string ClassName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, so it has to be released with free and not with
    // delete.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string cpp = status == 0 && demangled ? demangled.get() : type.name();
    return rt::detail::LastSegment(rt::detail::DotQualified(cpp));
}

// A missing member, or one that is not an object, gives an empty map and no error. Values go
// through TextForm, so {"parameters": {"count": 3}} yields one entry "count" holding the text form
// of 3.
EventParameters MembersOf(const Json& object, const char* member) {
    EventParameters out;
    auto it = object.find(member);
    if (it != object.end() && it->is_object())
        for (const auto& [key, value] : it->items()) out.Set(key, TextForm(value));
    return out;
}

// Vendor clients are outside the app: a failing one is logged and the caller goes on.
template <class F>
void Guarded(const char* vendor, F&& call) {
    try {
        call();
    } catch (...) {
        // current_exception is null outside a handler, so the message has to be built here.
        rt::Log::Error(std::string(vendor) + " call failed: " + What(std::current_exception()));
    }
}

}  // namespace

void DataTrackingManager::StaticStart() {
    Instance();
}

void DataTrackingManager::OnCreateValidly() {
    // Marks this component as the instance. A copy that never gets here keeps false, and its
    // OnStart and OnDestroy return at once.
    adopted_ = true;
    appConfig = BuildTools::Config::AppConfig::Instance();
    rt::java::JavaMessages::Register(*this, "NativeTrackEvent",
                                     [this](const std::string& json) { NativeTrackEvent(json); });
    rt::java::JavaMessages::Register(*this, "IOSNativeTrackEvent", [this](const std::string& json) {
        IOSNativeTrackEvent(json);
    });

    if (auto talkingData = sdk::TalkingData::Client()) {
        std::string key, channel;
        // Without a configuration the session is still opened, with an empty key and channel.
        if (appConfig) {
            if (const auto* localized = appConfig->GetLocalizedConfig())
                key = localized->talkingDataKey;
            channel = appConfig->GetChannelID();
        }
        Guarded("TalkingData", [&] {
            talkingData->SetLogEnabled(true);
            talkingData->SessionStarted(key, channel);
            talkingData->SetExceptionReportEnabled(true);
        });
        // Guarded swallows exceptions, so this is reached even when a call above threw, and
        // OnDestroy will still try to stop the session.
        sessionStarted_ = true;
    }

    // Comes before the configuration check so that the start is reported without a configuration
    // too.
    VexaDataTracker::trackBase("Base_StartGame");

    // The vendors below take their keys from the configuration; an empty key or id leaves that
    // vendor unstarted.
    if (!appConfig) return;
    if (!appConfig->appFlyersKey.empty()) InitAppsFlyer(appConfig->appFlyersKey);
    if (!appConfig->RangersAppLogId.empty())
        if (auto rangers = sdk::RangersAppLog::Client())
            Guarded("RangersAppLog", [&] {
                rangers->init(appConfig->RangersAppLogId, "default");
                rangers->setLogEnabled(true);
                rangers->setPlayTrackingEnabled(true);
            });
}

void DataTrackingManager::OnStart() {
    if (!adopted_) return;  // a refused second copy, on its way out
    // Reaches the trackers registered by now; one that registers later does not get this event.
    trackEvent("EnterGame",
               EventParameters{{"ScreenWidth", std::to_string(rt::Screen::width())},
                               {"ScreenHeight", std::to_string(rt::Screen::height())}});
}

void DataTrackingManager::OnDestroy() {
    if (!adopted_) return;
    if (auto talkingData = sdk::TalkingData::Client(); talkingData && sessionStarted_)
        Guarded("TalkingData", [&] { talkingData->SessionStopped(); });
    rt::Log::Info("DataTrackingManager destroyed");
}

// Both arguments are the same object seen through two base classes: tracker is the one that gets
// called, component feeds the Ref that tells whether the object still exists. typeid of a
// polymorphic reference gives the dynamic class, so the check for duplicates works on the concrete
// tracker class.
void DataTrackingManager::RegisterTrackerEntry(DataTracker& tracker, rt::Component& component) {
    const std::type_index type(typeid(tracker));
    std::string name = ClassName(typeid(tracker));
    if (HasTrackerOfType(type)) {
        rt::Log::Error("Tracker [" + name + "] has been registered!");
        return;
    }
    _dataTrackers.push_back({type, std::move(name), &tracker, rt::Ref<rt::Component>(&component)});
}

// Entries of destroyed trackers do not count, so a class can register again once its tracker is
// gone. The new entry then goes to the end of the order.
bool DataTrackingManager::HasTrackerOfType(const std::type_index& type) const {
    for (const Registration& r : _dataTrackers)
        if (r.type == type && r.alive) return true;
    return false;
}

// Returns a copy on purpose: a tracker that registers another one while ForEachTracker is looping
// changes _dataTrackers but not the list being walked. The newcomer is called from the next
// operation on.
std::vector<DataTrackingManager::Registration> DataTrackingManager::LiveTrackers() {
    std::erase_if(_dataTrackers, [](const Registration& r) { return !r.alive; });
    return _dataTrackers;
}

void DataTrackingManager::trackEvent(const std::string& eventName,
                                     const std::optional<EventParameters>& parameters,
                                     const std::optional<EventParameters>& atadInfoParameters) {
    sdk::TalkingData::Values objectMap;
    if (parameters) objectMap = parameters->WithEmptyForAbsent();
    rt::Log::Info("+++++++++++++++++++++trackEvent:" + eventName +
                  ", jsonParams:" + (parameters ? parameters->ToJson() : std::string()));
    // Read once before the loop, so the trackers and TalkingData get the same label for this
    // event.
    const std::string label = GameUtils::GetUserLabel();

    ForEachTracker("trackEvent " + eventName, [&](DataTracker& t) {
        t.trackEvent(eventName, label, parameters, atadInfoParameters);
    });

    if (auto talkingData = sdk::TalkingData::Client())
        Guarded("TalkingData", [&] {
            // Absent parameters and an empty map differ here: nullopt sends the name alone, while
            // an empty map sends the name, the label and no values.
            if (parameters)
                talkingData->OnEvent(eventName, label, objectMap);
            else
                talkingData->OnEvent(eventName);
        });
    // The key is stored by InitAppsFlyer, so events sent before that skip AppsFlyer.
    if (!_appFlyersKey.empty())
        if (auto appsFlyer = sdk::AppsFlyer::Client())
            Guarded("AppsFlyer", [&] {
                // Passes the entries themselves, with absent values still absent, unlike the map
                // TalkingData gets, where they have become "".
                appsFlyer->trackRichEvent(eventName, parameters ? &parameters->entries() : nullptr);
            });
}

void DataTrackingManager::NativeTrackEvent(const std::string& jsonData) {
    TrackInjected(
        jsonData, "JavaTrackEvent Error",
        [](const Json& event, EventParameters& parameters, EventParameters& atadInfoParameters) {
            parameters = MembersOf(event, "parameters");
            atadInfoParameters = MembersOf(event, "atadInfoParameters");
        });
}

void DataTrackingManager::IOSNativeTrackEvent(const std::string& jsonData) {
    TrackInjected(
        jsonData, "IOSrackEvent Error",
        [](const Json& event, EventParameters& parameters, EventParameters& atadInfoParameters) {
            // The two fields sit at the top level in this form. Each is wrapped in a map under its
            // own name, so trackers find "callbackInfo" in the same place as for the nested form.
            if (auto it = event.find("position"); it != event.end())
                parameters.Set("position", TextForm(*it));
            if (auto it = event.find("callbackInfo"); it != event.end())
                atadInfoParameters.Set("callbackInfo", TextForm(*it));
        });
}

template <class Fill>
void DataTrackingManager::TrackInjected(const std::string& jsonData, const char* errorText,
                                        Fill fill) {
    if (jsonData.empty()) return;
    try {
        const Json event = Json::parse(jsonData);
        // Thrown only to reach the handler below, so valid JSON such as [1, 2] is logged and
        // dropped like broken text.
        if (!event.is_object()) throw std::invalid_argument("not a JSON object");
        auto name = event.find("eventName");
        // An event without a name is dropped without a log line, unlike malformed text.
        if (name == event.end()) return;
        // Both maps exist, possibly empty, whatever the text carries.
        EventParameters parameters, atadInfoParameters;
        fill(event, parameters, atadInfoParameters);
        // A name with no text form becomes "" and is still sent. Both maps are passed as present,
        // so TalkingData gets the form with label and values even when they are empty.
        trackEvent(TextForm(*name).value_or(""), parameters, atadInfoParameters);
    } catch (...) {
        rt::Log::Error(errorText);
    }
}

// Goes to the registered trackers only; the vendors called in trackEvent take no part. The JSON
// text is built once and shared.
void DataTrackingManager::userSet(const EventParameters& parameters) {
    const std::string text = parameters.ToJson();
    rt::Log::Info("+++++++++++++++++++++userSet, jsonParams:" + text);
    ForEachTracker("userSet", [&](DataTracker& t) { t.userSet(text); });
}

void DataTrackingManager::login() {
    ForEachTracker("login", [](DataTracker& t) {
        // Inside the callback, so the line appears once per tracker called and not at all when
        // none is registered.
        rt::Log::Info("+++++++++++++++++++++login");
        t.login();
    });
}

void DataTrackingManager::trackLevel(const std::string& type, const std::string& level) {
    ForEachTracker("trackLevel", [&](DataTracker& t) { t.trackLevel(type, level); });
}

void DataTrackingManager::ForEachTracker(const std::string& operation,
                                         const std::function<void(DataTracker&)>& call) {
    for (const Registration& r : LiveTrackers()) {
        if (!r.alive) continue;  // destroyed by an earlier tracker of this loop
        try {
            call(*r.tracker);
        } catch (...) {
            // The name was stored at registration, so the message needs no access to the tracker,
            // which may have been destroyed during the call.
            rt::Log::Error("Tracker [" + r.name + "] " + operation +
                           " failed: " + What(std::current_exception()));
        }
    }
}

void DataTrackingManager::trackingIOManualInit() {
    if (!appConfig || !appConfig->trackingIOManualInit) return;
    rt::Log::Info("TrackingIO manual init!");
    if (auto reyun = sdk::ReyunTracking::Client())
        Guarded("ReyunTracking",
                [&] { reyun->Init(appConfig->trackingIOKey, appConfig->GetChannelID()); });
}

// Writes the account to the log and calls no tracker; so does trackingRegister.
void DataTrackingManager::trackingLogin() {
    try {
        rt::Log::Info("tracking login:" + GameUtils::GetAccount());
    } catch (...) {
        rt::Log::Error("tracking login: no account: " + What(std::current_exception()));
    }
}

void DataTrackingManager::trackingRegister() {
    try {
        rt::Log::Info("tracking Register:" + GameUtils::GetAccount());
    } catch (...) {
        rt::Log::Error("tracking Register: no account: " + What(std::current_exception()));
    }
}

void DataTrackingManager::InitAppsFlyer(const std::string& appFlyersKey) {
    // Stored before the client is looked up. trackEvent tests the key and the client separately,
    // so a missing client is still skipped there.
    _appFlyersKey = appFlyersKey;
    auto appsFlyer = sdk::AppsFlyer::Client();
    if (!appsFlyer) return;
    Guarded("AppsFlyer", [&] {
        // Key and app id are handed over before init, so AppsFlyer starts with both in place.
        appsFlyer->setAppsFlyerKey(appFlyersKey);
        appsFlyer->setAppID(appConfig ? appConfig->applicationID : std::string());
        appsFlyer->init(kAppsFlyerCallbackObject);
    });
}

void DataTrackingManager::OnFocusChanged(bool hasFocus) {
    // Goes straight to VexaDataTracker, past the registered trackers and the vendors.
    VexaDataTracker::trackBase(hasFocus ? "Base_Reception" : "Base_Backstage");
}

}  // namespace VexaGames::Tracking
