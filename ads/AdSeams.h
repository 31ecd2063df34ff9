#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace VexaGames::ad {

/// Where the ad layer reaches the tracking façade, the maker's own tracker, the game's tip
/// display and the network state. Unset, a hook goes to the real layer: the façade (or the
/// log, "ad tracking: ...", when there is none), the maker's tracker, the toast, and the
/// network state of the run's HTTP client (unreachable while its last exchange failed at the
/// network level). Tests set the hooks to fakes. Main thread.
class AdSeams {
  public:
    using Parameters = std::map<std::string, std::string>;

    /// The façade's trackEvent(eventName, parameters, no ad-revenue data).
    static inline std::function<void(const std::string&, const std::optional<Parameters>&)>
        trackEvent;
    /// An event for the maker's tracker alone, not through the façade.
    static inline std::function<void(const std::string&)> trackMakerEvent;
    /// The façade's trackingIOManualInit() and trackingRegister().
    static inline std::function<void()> trackingIOManualInit;
    static inline std::function<void()> trackingRegister;
    /// The game's short fading tip.
    static inline std::function<void(const std::string&)> showGameTips;
    /// Whether the device has a network connection.
    static inline std::function<bool()> isNetworkReachable;

    static void TrackEvent(const std::string& eventName,
                           const std::optional<Parameters>& parameters = std::nullopt);
    static void TrackMakerEvent(const std::string& eventName);
    static void TrackingIOManualInit();
    static void TrackingRegister();
    static void ShowGameTips(const std::string& text);
    static bool IsNetworkReachable();

    /// Back to the defaults (tests).
    static void Reset();
};

}  // namespace VexaGames::ad
