#pragma once

#include <optional>
#include <string>

#include "tracking/EventParameters.h"

namespace VexaGames::Tracking {

/// One analytics service behind the tracking façade. Each tracker decides on its own whether
/// and under which name an event leaves the device. Called on the main thread; a tracker that
/// throws is logged by the façade and skipped for that call only.
class DataTracker {
  public:
    virtual ~DataTracker() = default;

    /// Starts the tracker.
    virtual void init(const std::string& parameters) = 0;
    /// The player logged in.
    virtual void login() = 0;
    /// One event. `label` is the device's user-group label; `atadInfoParameters` carries
    /// ad-revenue data as JSON text under "callbackInfo". Either map may be absent.
    virtual void trackEvent(const std::string& eventName, const std::string& label,
                            const std::optional<EventParameters>& parameters,
                            const std::optional<EventParameters>& atadInfoParameters) = 0;
    /// A level event.
    virtual void trackLevel(const std::string& type, const std::string& level) = 0;
    /// User properties as JSON object text.
    virtual void userSet(const std::string& parameters) = 0;
};

}  // namespace VexaGames::Tracking
