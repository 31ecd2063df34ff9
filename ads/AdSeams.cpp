/*
 * Sends the ad layer's tracking, tips and network query to a replaceable hook when one is set,
 * otherwise to the real service. Each wrapper tests its hook on every call, so setting or clearing
 * one takes effect at the next call. The hooks are static state shared by the whole program, and
 * nothing here locks them.
 */
#include "ads/AdSeams.h"

#include "net/TipsManager.h"
#include "runtime/log/Log.h"
#include "runtime/net/Http.h"
#include "tracking/DataTrackingManager.h"
#include "tracking/VexaDataTracker.h"

namespace VexaGames::ad {

namespace {

using Tracking::DataTrackingManager;
using Tracking::EventParameters;

// Keeps absent and empty apart: nullopt stays nullopt, while an empty map becomes an empty
// EventParameters.
std::optional<EventParameters> ToEventParameters(const std::optional<AdSeams::Parameters>& p) {
    if (!p) return std::nullopt;
    EventParameters out;
    for (const auto& [key, value] : *p) out.Set(key, value);
    return out;
}

// Starts with a space because the text is appended straight to the event name: a=1 and b=2 give "
// {a=1, b=2}", in key order since the map is sorted. An empty map still prints " {}".
std::string Describe(const std::optional<AdSeams::Parameters>& parameters) {
    if (!parameters) return "";
    std::string text = " {";
    bool first = true;
    for (const auto& [key, value] : *parameters) {
        if (!first) text += ", ";
        first = false;
        text += key + "=" + value;
    }
    return text + "}";
}

}  // namespace

void AdSeams::TrackEvent(const std::string& eventName,
                         const std::optional<Parameters>& parameters) {
    // A hook receives the map as passed; only the façade path converts it.
    if (trackEvent)
        trackEvent(eventName, parameters);
    else if (auto* tracking = DataTrackingManager::Instance())
        tracking->trackEvent(eventName, ToEventParameters(parameters));
    else
        rt::Log::Info("ad tracking: " + eventName + Describe(parameters));
}

void AdSeams::TrackMakerEvent(const std::string& eventName) {
    if (trackMakerEvent)
        trackMakerEvent(eventName);
    else
        VexaDataTracker::track(eventName, std::nullopt, std::nullopt, std::nullopt);
}

void AdSeams::TrackingIOManualInit() {
    if (trackingIOManualInit)
        trackingIOManualInit();
    else if (auto* tracking = DataTrackingManager::Instance())
        tracking->trackingIOManualInit();
    else
        rt::Log::Info("ad tracking: trackingIOManualInit");
}

void AdSeams::TrackingRegister() {
    if (trackingRegister)
        trackingRegister();
    else if (auto* tracking = DataTrackingManager::Instance())
        tracking->trackingRegister();
    else
        rt::Log::Info("ad tracking: trackingRegister");
}

void AdSeams::ShowGameTips(const std::string& text) {
    if (showGameTips)
        showGameTips(text);
    else
        TipsManager::Show(text);
}

bool AdSeams::IsNetworkReachable() {
    // The host's network state: whether the run's last exchange reached its server.
    return isNetworkReachable ? isNetworkReachable() : rt::Http::Instance().NetworkReachable();
}

// A new hook needs a line here too, or a fake set by one test would stay active in the next.
void AdSeams::Reset() {
    trackEvent = nullptr;
    trackMakerEvent = nullptr;
    trackingIOManualInit = nullptr;
    trackingRegister = nullptr;
    showGameTips = nullptr;
    isNetworkReachable = nullptr;
}

}  // namespace VexaGames::ad
