#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/java/JavaObject.h"
#include "tracking/DataTracker.h"
#include "tracking/EventParameters.h"
#include "ui_framework/VexaGames/SingletonComponent.h"

/// The maker's own tracker: events and logins go to the maker's event server through
/// EventReport. Sampled: once per run, when the server configuration is in force, a draw
/// against the configured probability decides whether this device reports at all. Nothing is
/// sent before that, so base events of the start-up are dropped.
class VexaDataTracker : public VexaGames::Singleton::SingletonComponent<VexaDataTracker>,
                        public VexaGames::Tracking::DataTracker {
  public:
    using EventParameters = VexaGames::Tracking::EventParameters;

    static constexpr const char* kAHPluginClass = "cn.vexa.vexalib.AHPlugin";
    /// Key of the ad-revenue JSON in the ad data of an event.
    static constexpr const char* AtadInfoKey = "callbackInfo";
    /// Revenue fields copied into ad events before the configured ones.
    inline static const std::vector<std::string> defaultAtadInfoParameters = {
        "adsource_index", "adsource_price", "publisher_revenue", "adunit_format", "channel"};

    /// True while the tracker object exists.
    inline static bool IsRegister = false;
    /// The sampling draw has been made in this run.
    inline static bool IsTrackInit = false;
    /// The draw's result; nothing is sent while false.
    inline static bool shouldTrack = false;
    /// Device identity used in the records, filled once at start.
    inline static std::map<std::string, std::string> allUserInfo;
    /// A second identity map; filled, not sent.
    inline static std::map<std::string, std::string> userInfo;
    /// The maker's plug-in, once initialised.
    inline static rt::java::JavaObjectPtr AHPlugin;

    /// When the app loads: fills the identity maps and registers with the tracking manager.
    static void StaticStart();
    /// Fills allUserInfo and userInfo from the platform and the build configuration.
    static void FillUserInfo();

    void init(const std::string&) override {}
    void login() override;
    void trackEvent(const std::string& eventName, const std::string& label,
                    const std::optional<EventParameters>& parameters,
                    const std::optional<EventParameters>& adparameters) override;
    void trackLevel(const std::string&, const std::string&) override {}
    void userSet(const std::string&) override {}

    /// A base event ("Base_StartGame", "Base_Reception", "Base_Backstage"), sent only when the
    /// server configuration has base events switched on.
    static void trackBase(const std::string& eventName,
                          const std::optional<EventParameters>& parameters = std::nullopt);
    /// Builds and sends one event record; `userinfo` is not used. The caller's maps are left
    /// as they are: enrichment works on a copy.
    static void track(const std::string& eventName,
                      const std::optional<EventParameters>& parameters,
                      const std::optional<EventParameters>& userinfo,
                      const std::optional<EventParameters>& atadInfoParameters);
    /// Adds the plug-in's parameters to ad-impression events (never replacing an entry).
    static EventParameters& ahExpand(const std::string& eventName, EventParameters& parameters);
    /// The plug-in's current parameters as JSON object text, or "".
    static std::string getAHParameters();

    /// Makes the sampling draw once the server configuration allows it.
    void OnFrame() override;

    /// Where the sampling draw comes from: uniform in [0, 1). Null restores the default, a
    /// generator of its own so that the draw never shifts the game's random sequence (tests).
    static void SetDrawSource(std::function<double()> draw);
    /// Forgets the draw, the identity and the plug-in, as at the start of a run (tests).
    static void ResetStatics();

  protected:
    void OnCreateValidly() override;
    void OnDestroy() override;

  private:
    static void MakeDraw();
    bool adopted_ = false;
};
