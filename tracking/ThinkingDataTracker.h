#pragma once

#include <optional>
#include <string>

#include "tracking/DataTracker.h"
#include "tracking/EventParameters.h"
#include "ui_framework/VexaGames/SingletonComponent.h"

namespace VexaGames::Tracking {

/// Sends the events the build configuration maps to a ThinkingData name, under that name,
/// through the maker's Java wrapper, with the user properties and, for ad impressions and
/// withdrawals, revenue properties. Also sends the one-time "APP_Active".
class ThinkingDataTracker : public Singleton::SingletonComponent<ThinkingDataTracker>,
                            public DataTracker {
  public:
    static constexpr const char* kPluginClass = "cn.vexa.plugin.ThinkingDataPlugin";
    /// Key of the ad-revenue JSON in an event's ad data.
    static constexpr const char* AtadInfoKey = "callbackInfo";
    /// Carried; not read.
    static constexpr const char* AppIdKey = "appID";
    static constexpr const char* kFirstActiveTimeKey = "First_Active_Time";
    static constexpr const char* kFormatFirstActiveTimeKey = "Format_First_Active_Time";
    /// Where the ad manager keeps its ad configuration (read for `topon_appid`).
    static constexpr const char* kStoredAdConfigKey = "ADManagerConfig";

    /// When the app loads: with a `thinkingdataKey` configured, registers, starts and sends
    /// the activation event; without one nothing happens.
    static void StaticStart();

    void init(const std::string& parameters) override;
    void login() override {}
    void trackEvent(const std::string& eventName, const std::string& label,
                    const std::optional<EventParameters>& parameters,
                    const std::optional<EventParameters>& atadInfoParameters) override;
    void trackLevel(const std::string&, const std::string&) override {}
    void userSet(const std::string& parameters) override;

    /// thinkingdataAppcode + "@" + the Android ID.
    std::string GetUserId() const;
    /// The activation event "APP_Active", once per installation, through every tracker.
    static void appActive();
    /// The property JSON of one event: revenue, withdrawal or base properties; "" when the
    /// ad data reads as nothing or the withdrawal amount is no number.
    std::string GetShuJsonParams(const std::optional<EventParameters>& parameters,
                                 const std::optional<EventParameters>& atadInfoParameters) const;
};

}  // namespace VexaGames::Tracking
