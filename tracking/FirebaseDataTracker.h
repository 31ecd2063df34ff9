#pragma once

#include <optional>
#include <string>

#include "runtime/core/Component.h"
#include "tracking/DataTracker.h"
#include "tracking/EventParameters.h"

namespace VexaGames::Tracking {

/// Forwards every event to the maker's Firebase wrapper (and a second, Facebook wrapper when
/// one is named). Present for builds that register it; this app does not.
class FirebaseDataTracker : public rt::Component, public DataTracker {
  public:
    static constexpr const char* kPluginClass = "cn.vexa.plugin.FirebasePlugin";

    /// The Facebook wrapper's class; empty: none.
    std::string facebookPluginClass;

    void init(const std::string& parameters) override;
    void login() override {}
    void trackEvent(const std::string& eventName, const std::string& label,
                    const std::optional<EventParameters>& parameters,
                    const std::optional<EventParameters>& atadInfoParameters) override;
    void trackLevel(const std::string&, const std::string&) override {}
    void userSet(const std::string&) override {}

    /// Hands the stored user label to the wrapper as the "UserABTag" user property.
    void UpdateUserLabel();
};

}  // namespace VexaGames::Tracking
