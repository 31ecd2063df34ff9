#include "ads/AdSeams.h"

#include "runtime/log/Log.h"

namespace VexaGames::ad {

namespace {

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
    if (trackEvent)
        trackEvent(eventName, parameters);
    else
        rt::Log::Info("ad tracking: " + eventName + Describe(parameters));
}

void AdSeams::TrackMakerEvent(const std::string& eventName) {
    if (trackMakerEvent)
        trackMakerEvent(eventName);
    else
        rt::Log::Info("ad tracking (maker): " + eventName);
}

void AdSeams::TrackingIOManualInit() {
    if (trackingIOManualInit)
        trackingIOManualInit();
    else
        rt::Log::Info("ad tracking: trackingIOManualInit");
}

void AdSeams::TrackingRegister() {
    if (trackingRegister)
        trackingRegister();
    else
        rt::Log::Info("ad tracking: trackingRegister");
}

void AdSeams::ShowGameTips(const std::string& text) {
    if (showGameTips)
        showGameTips(text);
    else
        rt::Log::Info("ad tip: " + text);
}

bool AdSeams::IsNetworkReachable() {
    return !isNetworkReachable || isNetworkReachable();
}

void AdSeams::Reset() {
    trackEvent = nullptr;
    trackMakerEvent = nullptr;
    trackingIOManualInit = nullptr;
    trackingRegister = nullptr;
    showGameTips = nullptr;
    isNetworkReachable = nullptr;
}

}  // namespace VexaGames::ad
