#pragma once

#include <memory>
#include <optional>
#include <string>

#include "config/ConfigEvent.h"
#include "config/GameConfigGroup.h"
#include "config/ThirdPartyConfigLoader.h"
#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"
#include "runtime/routine/Routine.h"

namespace VexaGames::Config {

/// Loads the remote game configuration for record type T: downloads the document for the app's
/// language, falls back to the built-in copy ("Configs/GameConfig/GameConfig") so that play can
/// begin, keeps retrying the server copy in the background, and picks the device's user group.
/// The loading runs as routines on a host component, on the main thread; nothing blocks a frame.
///
/// The loading operations are defined in config/ConfigManagerImpl.h, which the one translation
/// unit that instantiates the loader for T includes (config/ConfigManager.cpp does so for
/// BrimoConfig); everything else needs only this header.
template <class T>
class ConfigManager {
  public:
    using ConfigHandler = vexa::uiframework::Handler<T>;
    using FailHandler = vexa::uiframework::Handler<>;

    /// Seconds between attempts while no configuration at all is in force.
    static constexpr float kFirstPhaseRetrySeconds = 5;
    /// Seconds between attempts at the server copy while the built-in copy is in force.
    static constexpr float kRemoteRetrySeconds = 1;

    /// The app's loader for T, made on first use and kept for the whole process.
    static ConfigManager& Instance() {
        static ConfigManager* const instance = new ConfigManager();
        return *instance;
    }

    /// The app uses Instance(); a loader of its own serves tests.
    ConfigManager() = default;
    /// Ends the loading. The loading's nested routines cannot be told apart from the host's
    /// others, so every routine of a live host is stopped; give a loader a host of its own.
    ~ConfigManager() {
        if (rt::Component* h = host.get()) h->StopAllRoutines();
    }
    ConfigManager(const ConfigManager&) = delete;
    ConfigManager& operator=(const ConfigManager&) = delete;

    /// As the six-argument form with no server-copy handler.
    void Init(rt::Component* host, std::string remoteURL, const ConfigHandler& onConfigLoaded,
              std::optional<FailHandler> onConfigFailed,
              std::shared_ptr<ThirdPartyConfigLoader> thirdPartyConfigLoader);
    /// Stores the address template ({0} = app version, {1} = Unix ms), the hook and the host,
    /// adds the handlers (a do-nothing server-copy handler when none is given, so that the
    /// background retry always runs) and starts loading on `host`.
    void Init(rt::Component* host, std::string remoteURL, const ConfigHandler& onConfigLoaded,
              std::optional<FailHandler> onConfigFailed,
              std::shared_ptr<ThirdPartyConfigLoader> thirdPartyConfigLoader,
              std::optional<ConfigHandler> onRemoteConfigLoaded);

    /// The chosen configuration, or before any document was parsed a record with all defaults.
    /// Cheap: no JSON work. The reference stays valid for the loader's lifetime, also after the
    /// server choice replaced the built-in one.
    const T& GetConfig() const { return config ? *config : Defaults(); }
    /// The chosen configuration; null before any document was parsed.
    const std::shared_ptr<const T>& GetConfigShared() const { return config; }

    /// Raised once, with the first configuration in force (server or built-in copy).
    void AddOnConfigLoadedEvent(const ConfigHandler& handler) {
        OnConfigLoadedEvent.AddEventHandler(handler);
    }
    void RemoveOnConfigLoadedEvent(const ConfigHandler& handler) {
        OnConfigLoadedEvent.RemoveEventHandler(handler);
    }
    /// Raised once, when the server copy is in use.
    void AddOnRemoteConfigLoadedEvent(const ConfigHandler& handler) {
        onRemoteConfigLoadedEvent.AddEventHandler(handler);
    }
    void RemoveOnRemoteConfigLoadedEvent(const ConfigHandler& handler) {
        onRemoteConfigLoadedEvent.RemoveEventHandler(handler);
    }

    /// A configuration text (server or built-in copy) was obtained.
    bool IsConfigLoaded() const { return configLoaded; }
    /// The server copy was obtained.
    bool IsRemoteLoaded() const { return remoteLoaded; }
    /// The last parsed document.
    const GameConfigGroup<T>& ConfigGroup() const { return _configGroup; }

  private:
    static const T& Defaults() {
        static const T defaults{};
        return defaults;
    }

    rt::Routine StartLoad();
    rt::Routine loadConfig(bool readLocal);
    /// Takes a parsed document: the config-loader hook may replace it, then the device's
    /// group is chosen from it.
    rt::Routine UseDocument(std::string text, GameConfigGroup<T> group);
    /// The document address for this attempt.
    std::string RemoteAddress() const;
    void UseConfig(const T& chosen);
    void RaiseConfigFailed();

    std::shared_ptr<const T> config;
    // The built-in choice once the server choice replaced it, so references stay valid.
    std::shared_ptr<const T> replacedConfig_;
    GameConfigGroup<T> _configGroup;
    std::string remoteURL;
    ConfigEvent<T> OnConfigLoadedEvent;
    ConfigEvent<> onConfigFailedEvent;
    ConfigEvent<T> onRemoteConfigLoadedEvent;
    bool configLoaded = false;
    bool remoteLoaded = false;
    std::shared_ptr<ThirdPartyConfigLoader> _configLoader;
    rt::Ref<rt::Component> host;
};

}  // namespace VexaGames::Config
