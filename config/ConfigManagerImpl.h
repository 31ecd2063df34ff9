/*
 * Fetches the game document, checks it and puts one of its user groups in force. Init stores the
 * settings and starts StartLoad, which works in two phases: loadConfig(true) repeats until the
 * server or the built-in copy yields a configuration, then loadConfig(false) repeats until the
 * server does. A text that parses goes to UseDocument, which picks the group and has UseConfig
 * install it. The routines share configLoaded and remoteLoaded: loadConfig sets them, and
 * StartLoad reads them after each attempt to decide whether to retry and which events to raise.
 */
#pragma once

// The loading operations of ConfigManager<T>. Include this in the one translation unit that
// instantiates the loader for T; it brings in the JSON library.

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "config/ConfigManager.h"
#include "config/GameConfigHelper.h"
#include "platform/Format.h"
#include "platform/GameUtils.h"
#include "platform/PlatformInfo.h"
#include "runtime/assets/Assets.h"
#include "runtime/json/Record.h"
#include "runtime/log/Log.h"
#include "runtime/net/HttpSystem.h"
#include "runtime/storage/Prefs.h"

namespace VexaGames::Config {

namespace detail {

/// Seconds a download may take in all. The loader sets no limit of its own; without one a
/// server that accepts the connection and never answers would hold the loader (and the app's
/// first configuration) forever. 10 s lets a slow phone network finish, and the retries carry
/// on after it.
inline constexpr double kConfigDownloadTimeout = 10.0;

inline const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}

/// Reads a document; keys without a field are ignored, absent ones keep the defaults. A
/// document that is not an object or holds no configuration is refused like malformed text.
template <class T>
rt::json::Result<GameConfigGroup<T>> ParseConfigGroup(std::string_view text) {
    rt::json::Result<rt::json::Json> parsed = rt::json::ParseText(text);
    if (!parsed) return {std::nullopt, std::move(parsed.error)};
    const rt::json::Json& document = *parsed;
    if (!document.is_object()) return {std::nullopt, "the game configuration is not an object"};
    GameConfigGroup<T> group;
    auto read = [&document](const char* key, auto& field) {
        auto it = document.find(key);
        // An explicit null counts as an absent key, so the field keeps its default instead of
        // failing the conversion.
        if (it == document.end() || it->is_null()) return;
        try {
            field = rt::json::FromJson<std::remove_reference_t<decltype(field)>>(*it);
        } catch (rt::JsonError& e) {
            // The exception is changed through the reference and the same object is thrown on, so
            // the error text returned below includes the top-level key.
            e.PrependKey(key);
            throw;
        }
    };
    try {
        read("configs", group.configs);
        read("enableConfigLoader", group.enableConfigLoader);
        read("configLoaderTimeout", group.configLoaderTimeout);
    } catch (const rt::JsonError& e) {
        return {std::nullopt, e.what()};
    }
    // Catches a missing "configs" as well as an empty list. UseDocument relies on this, because it
    // dereferences the result of GetConfigByLabel, which is null for an empty list.
    if (group.configs.empty())
        return {std::nullopt, "the game configuration holds no entry in \"configs\""};
    return {std::move(group), {}};
}

}  // namespace detail

template <class T>
void ConfigManager<T>::Init(rt::Component* host, std::string remoteURL,
                            const ConfigHandler& onConfigLoaded,
                            std::optional<FailHandler> onConfigFailed,
                            std::shared_ptr<ThirdPartyConfigLoader> thirdPartyConfigLoader) {
    Init(host, std::move(remoteURL), onConfigLoaded, std::move(onConfigFailed),
         std::move(thirdPartyConfigLoader), std::nullopt);
}

template <class T>
void ConfigManager<T>::Init(rt::Component* host, std::string remoteURL,
                            const ConfigHandler& onConfigLoaded,
                            std::optional<FailHandler> onConfigFailed,
                            std::shared_ptr<ThirdPartyConfigLoader> thirdPartyConfigLoader,
                            std::optional<ConfigHandler> onRemoteConfigLoaded) {
    this->remoteURL = std::move(remoteURL);
    _configLoader = std::move(thirdPartyConfigLoader);
    this->host = host;
    // Handlers are added before StartRoutine, so this load cannot raise an event ahead of them.
    OnConfigLoadedEvent.AddEventHandler(onConfigLoaded);
    if (onConfigFailed) onConfigFailedEvent.AddEventHandler(*onConfigFailed);
    if (onRemoteConfigLoaded) {
        onRemoteConfigLoadedEvent.AddEventHandler(*onRemoteConfigLoaded);
    } else {
        // The do-nothing handler makes HasHandlers true in StartLoad, whose last block also raises
        // the app-wide server-copy event and sets the debug log state. The static gives the
        // handler an address that lasts for the whole process.
        static const char kNothing = 0;
        onRemoteConfigLoadedEvent.AddEventHandler(
            ConfigHandler::Lambda(&kNothing, [](const T&) {}));
    }
    if (!host) {
        rt::Log::Error("ConfigManager.Init: no host component to load the configuration on");
        return;
    }
    host->StartRoutine(StartLoad());
}

template <class T>
rt::Routine ConfigManager<T>::StartLoad() {
    rt::Log::Info("Start Load Config!");
    // When an earlier load already set the flag, this phase is skipped and the handlers receive
    // the configuration already held.
    if (!configLoaded) {
        for (;;) {
            co_await loadConfig(true);
            if (configLoaded) break;
            // Reached when neither copy was usable. If the download used its full 10 seconds, the
            // next attempt starts about 15 seconds after the previous one.
            co_await rt::Delay{kFirstPhaseRetrySeconds};
        }
    }

    rt::Log::Info("Config Loaded!");
    if (OnConfigLoadedEvent.HasHandlers() && config) {
        const std::shared_ptr<const T> current = config;  // handlers cannot pull it away
        // The loader's own handlers run first, then the app-wide ones, then the log switch. An
        // exception skips the rest of this block but not the server phase below.
        try {
            OnConfigLoadedEvent.BroadCastEvent(*current);
            if (GameConfigHelper::HasConfigLoadedHandlers())
                GameConfigHelper::RaiseConfigLoaded(*current);
            Utils::GameUtils::DebugLogState(current->shouldOpenDebugLog());
        } catch (const std::exception& e) {
            rt::Log::Error(std::string("OnConfigLoadedEvent: ") + e.what());
        } catch (...) {
            rt::Log::Error("OnConfigLoadedEvent: unknown failure");
        }
    }

    if (remoteLoaded) {
        if (config) {
            const std::shared_ptr<const T> current = config;
            // Published before the server-copy events, so their handlers can already read the
            // record through GetRemoteConfig.
            GameConfigHelper::SetGameConfig(current);
            try {
                onRemoteConfigLoadedEvent.BroadCastEvent(*current);
                GameConfigHelper::RaiseRemoteConfigLoaded(*current);
            } catch (const std::exception& e) {
                rt::Log::Error(std::string("onRemoteConfigLoadedEvent: ") + e.what());
            } catch (...) {
                rt::Log::Error("onRemoteConfigLoadedEvent: unknown failure");
            }
        }
        GameConfigHelper::SetGameConfig(config);
        co_return;
    }

    rt::Log::Info("Start Load Remote Config!");
    // A failed attempt here leaves the configuration in force untouched, so play continues while
    // the loop waits one second and tries again, with no limit on attempts.
    for (;;) {
        co_await loadConfig(false);
        if (remoteLoaded) break;
        co_await rt::Delay{kRemoteRetrySeconds};
    }

    rt::Log::Info("Remote Config Loaded!");
    GameConfigHelper::SetGameConfig(config);
    if (onRemoteConfigLoadedEvent.HasHandlers() && config) {
        const std::shared_ptr<const T> current = config;
        try {
            onRemoteConfigLoadedEvent.BroadCastEvent(*current);
            GameConfigHelper::RaiseRemoteConfigLoaded(*current);
            Utils::GameUtils::DebugLogState(current->shouldOpenDebugLog());
        } catch (const std::exception& e) {
            rt::Log::Error(std::string("onRemoteConfigLoadedEvent: ") + e.what());
        } catch (...) {
            rt::Log::Error("onRemoteConfigLoadedEvent: unknown failure");
        }
    }
}

template <class T>
rt::Routine ConfigManager<T>::loadConfig(bool readLocal) {
    const std::string flag = detail::TrueFalse(readLocal);
    rt::Log::Info("Load Config. ReadLocal=" + flag);

    // Built anew for each attempt, so the time placed in the address is current on every retry.
    const std::string url = RemoteAddress();
    rt::Log::Info("config url:" + url);
    rt::HttpRequest request = rt::HttpRequest::Get(url);
    request.timeout = detail::kConfigDownloadTimeout;
    const rt::HttpResponse response = co_await rt::HttpExchange{std::move(request)};

    // An answer that is not a document (cut short, a tip, the wrong shape) is a failed
    // download like any other: the copy in force stays, and the retry follows.
    std::string error = response.ErrorText();
    // An empty body without a transport error is also a failure; the error text logged below is
    // then empty.
    if (error.empty() && !response.body.empty()) {
        auto parsed = detail::ParseConfigGroup<T>(response.body);
        if (parsed) {
            // Both flags are set before UseDocument finishes, so while the hook is awaited
            // IsConfigLoaded can be true although GetConfig still returns the earlier record or
            // the defaults.
            configLoaded = true;
            remoteLoaded = true;
            rt::Log::Info(response.body);
            co_await UseDocument(response.body, std::move(*parsed));
            co_return;
        }
        error = "the configuration answer is no document: " + parsed.error;
    }
    rt::Log::Info("error:" + error);
    rt::Log::Info("text:" + response.body);
    rt::Log::Error(error + ", readLocal:" + flag);
    // Background attempts stop here: they neither reload the built-in copy nor raise the failure
    // event.
    if (!readLocal) co_return;

    // The built-in copy is ours, but a damaged one is treated as missing: the first phase
    // goes on trying the server.
    std::optional<std::string> local = rt::Assets::LoadText(GameConfigHelper::kBuiltInConfigPath);
    std::optional<GameConfigGroup<T>> builtIn;
    if (local && !local->empty()) {
        auto parsed = detail::ParseConfigGroup<T>(*local);
        if (parsed)
            builtIn = std::move(*parsed);
        else
            error += "; the built-in copy is no document: " + parsed.error;
    }
    if (!builtIn) {
        rt::Log::Error("load config fail!" + error);
        configLoaded = false;
        // Raised for every failed first-phase attempt, so a failure handler may run many times
        // before a configuration arrives.
        RaiseConfigFailed();
        co_return;
    }
    // remoteLoaded stays false, which sends StartLoad on to its background phase.
    configLoaded = true;
    rt::Log::Info("use local gameconfig!");
    rt::Log::Info(*local);
    co_await UseDocument(std::move(*local), std::move(*builtIn));
}

template <class T>
rt::Routine ConfigManager<T>::UseDocument(std::string text, GameConfigGroup<T> group) {
    _configGroup = std::move(group);

    if (_configLoader && _configGroup.enableConfigLoader) {
        rt::Log::Info("Start load config from thirdparty config loader!");
        // The local pointer keeps the hook alive across the await, even if another Init replaces
        // the member.
        const std::shared_ptr<ThirdPartyConfigLoader> loader = _configLoader;
        co_await loader->loadConfig(text, _configGroup.configLoaderTimeout);
        const std::string loaded = loader->getConfig();
        rt::Log::Info("Config load from thirdparty config loader:" + loaded);
        // A replacement that does not parse leaves the downloaded document in use. The
        // replacement's own enableConfigLoader is not consulted, so the hook runs once per
        // document.
        auto replacement = detail::ParseConfigGroup<T>(loaded);
        if (replacement)
            _configGroup = std::move(*replacement);
        else
            rt::Log::Error("thirdparty config loader: " + replacement.error);
    }

    // An unmatched label leads to a draw. With UserA at 30 and UserB at 70, a draw of 45 fails 45
    // < 30, then passes 45 < 100 and picks UserB.
    const std::string label = Utils::GameUtils::GetUserLabel();
    rt::Log::Info("UserLabel:" + label);
    UseConfig(*_configGroup.GetConfigByLabel(label));  // a parsed group is never empty
    // Read after UseConfig, since the group drawn may differ from the label looked up. Storing its
    // label lets later loads match the same group without a draw.
    const std::string chosen = config->getUserLabel();
    rt::Prefs::Instance().SetString(Utils::GameUtils::kUserLabelKey, chosen);
    rt::Log::Info("UserLabel:" + chosen);
}

template <class T>
std::string ConfigManager<T>::RemoteAddress() const {
    return Utils::Format(remoteURL, {Utils::PlatformInfo::Get().version,
                                     std::to_string(Utils::GameUtils::CurrentTimeMillis())});
}

// Copies the record, so it does not depend on _configGroup, which the next document overwrites.
// Only one earlier record is kept: a third call frees the first. One run of StartLoad makes at
// most two choices, the built-in one and the server one.
template <class T>
void ConfigManager<T>::UseConfig(const T& chosen) {
    if (config) replacedConfig_ = std::move(config);
    config = std::make_shared<const T>(chosen);
}

// Handler exceptions end here; otherwise they would leave loadConfig and break the retry loop in
// StartLoad that awaits it.
template <class T>
void ConfigManager<T>::RaiseConfigFailed() {
    try {
        onConfigFailedEvent.BroadCastEvent();
    } catch (const std::exception& e) {
        rt::Log::Error(std::string("onConfigFailedEvent: ") + e.what());
    } catch (...) {
        rt::Log::Error("onConfigFailedEvent: unknown failure");
    }
}

}  // namespace VexaGames::Config
