#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ads/AdConfig.h"
#include "config/ConfigEvent.h"
#include "config/ConfigManager.h"
#include "config/IGameConfig.h"

namespace VexaGames::Config {

/// The app-wide hub of the game configuration. Main thread only.
class GameConfigHelper {
  public:
    using Handler = vexa::uiframework::Handler<IGameConfig>;

    /// Asset path of the built-in copy of the remote document.
    static constexpr const char* kBuiltInConfigPath = "Configs/GameConfig/GameConfig";

    /// The configuration in force once the server copy arrived; null before, also while the
    /// built-in copy is in use.
    static const std::shared_ptr<const IGameConfig>& Instance();
    static void SetGameConfig(std::shared_ptr<const IGameConfig> config);

    /// Adds an app-wide handler raised right after the loader's first-configuration event.
    static void SetonConfigLoadedEvent(const std::optional<Handler>& handler);
    /// Adds an app-wide handler raised right after the loader's server-copy event.
    static void SetonRemoteConfigLoadedEvent(const std::optional<Handler>& handler);

    /// Instance() as a T; null before the server copy arrived (or when it is no T). Readers
    /// treat null as "switched off" or "not yet known".
    template <class T>
    static std::shared_ptr<const T> GetRemoteConfig() {
        return std::dynamic_pointer_cast<const T>(Instance());
    }
    static bool IsRemoteConfigLoaded() { return Instance() != nullptr; }
    /// The loader's current choice for T, or a record of defaults before any document.
    template <class T>
    static const T& GetConfig() {
        return ConfigManager<T>::Instance().GetConfig();
    }

    /// The built-in copy's text, read once and kept; "" when the asset is missing.
    static std::string GetLocalAdConfigJson();
    /// The built-in copy's first configuration as JSON text; "" on any failure.
    static std::string GetLocalConfig();
    /// The first ad source of the built-in copy's first configuration; none on any failure.
    static std::optional<AdConfig> GetLocalAdConfig();

    /// The loader's side: raises the app-wide events. A handler's exception reaches the caller.
    static bool HasConfigLoadedHandlers();
    static void RaiseConfigLoaded(const IGameConfig& config);
    static bool HasRemoteConfigLoadedHandlers();
    static void RaiseRemoteConfigLoaded(const IGameConfig& config);

    /// Forgets the configuration in force, the app-wide handlers and the cached built-in text,
    /// as at the start of a run (tests run many loads in one process).
    static void Reset();
};

}  // namespace VexaGames::Config
