#pragma once

#include <optional>
#include <string>

#include "tracking/DataTracker.h"
#include "tracking/EventParameters.h"
#include "ui_framework/VexaGames/SingletonComponent.h"

/// Sends the events the build configuration maps to an Adjust token, with their parameters
/// as partner parameters, through the Adjust client.
class AdjustDataTracker : public VexaGames::Singleton::SingletonComponent<AdjustDataTracker>,
                          public VexaGames::Tracking::DataTracker {
  public:
    using EventParameters = VexaGames::Tracking::EventParameters;

    /// Name of the persistent scene object that carries the client.
    static constexpr const char* kClientObjectName = "Adjust";

    /// When the app loads: init, then register with the tracking manager. An empty
    /// `adjustKey` is not checked here; the client reports the missing token itself.
    static void StaticStart();

    void init(const std::string& parameters) override;
    void login() override {}
    void trackEvent(const std::string& eventName, const std::string& label,
                    const std::optional<EventParameters>& parameters,
                    const std::optional<EventParameters>& atadInfoParameters) override;
    void trackLevel(const std::string&, const std::string&) override {}
    void userSet(const std::string&) override {}
};
