/*
 * Keeps the app-wide configuration state in one object that is built on first use, and lets static
 * functions read and change it. Two paths meet there. The loader's side stores the configuration
 * in force and raises the two events, which are separate calls. The built-in document is loaded
 * from the assets on demand, its text is kept, and each request parses it again to cut out the
 * first configuration or that one's first ad source. No lock guards the state.
 */
#include "config/GameConfigHelper.h"

#include <exception>
#include <stdexcept>

#include "runtime/assets/Assets.h"
#include "runtime/json/Record.h"
#include "runtime/log/Log.h"

namespace VexaGames::Config {

namespace {

struct HelperState {
    std::shared_ptr<const IGameConfig> _Instance;
    std::string configText;
    // Held by pointer so that Reset can start them afresh (events cannot be reassigned).
    std::unique_ptr<ConfigEvent<IGameConfig>> onConfigLoadedEvent =
        std::make_unique<ConfigEvent<IGameConfig>>();
    std::unique_ptr<ConfigEvent<IGameConfig>> onRemoteConfigLoadedEvent =
        std::make_unique<ConfigEvent<IGameConfig>>();
};

HelperState& State() {
    // Never destroyed: handlers may still ask during exit.
    static HelperState* const state = new HelperState();
    return *state;
}

// The built-in document's first configuration, or none (with a warning).
std::optional<rt::json::Json> FirstLocalConfig() {
    const std::string text = GameConfigHelper::GetLocalAdConfigJson();
    // An empty text ends here without a log line; a failed parse or lookup warns below.
    if (text.empty()) return std::nullopt;
    try {
        rt::json::Result<rt::json::Json> document = rt::json::ParseText(text);
        // ParseText reports failure in its result, so it is turned into an exception to share the
        // one warning with a missing "configs" entry.
        if (!document) throw std::runtime_error(document.error);
        return document->at("configs").at(0);
    } catch (const std::exception& e) {
        rt::Log::Warning(std::string("built-in game configuration: ") + e.what());
        return std::nullopt;
    }
}

}  // namespace

// Returns a reference to the live slot, so a later SetGameConfig or Reset changes what it shows.
// Copy the pointer to keep a configuration alive.
const std::shared_ptr<const IGameConfig>& GameConfigHelper::Instance() {
    return State()._Instance;
}

void GameConfigHelper::SetGameConfig(std::shared_ptr<const IGameConfig> config) {
    // Raises no event, so handlers that read Instance() need this call made before the raise. Null
    // brings back the "not loaded" state.
    State()._Instance = std::move(config);
}

void GameConfigHelper::SetonConfigLoadedEvent(const std::optional<Handler>& handler) {
    if (handler) State().onConfigLoadedEvent->AddEventHandler(*handler);
}

void GameConfigHelper::SetonRemoteConfigLoadedEvent(const std::optional<Handler>& handler) {
    if (handler) State().onRemoteConfigLoadedEvent->AddEventHandler(*handler);
}

std::string GameConfigHelper::GetLocalAdConfigJson() {
    HelperState& s = State();
    // A missing asset is asked for again next time rather than remembered as "".
    if (s.configText.empty()) {
        // An asset that exists but is empty counts as missing and is loaded again on each call.
        if (auto text = rt::Assets::LoadText(kBuiltInConfigPath)) s.configText = std::move(*text);
    }
    return s.configText;
}

std::string GameConfigHelper::GetLocalConfig() {
    auto config = FirstLocalConfig();
    return config ? config->dump() : std::string();
}

std::optional<AdConfig> GameConfigHelper::GetLocalAdConfig() {
    auto config = FirstLocalConfig();
    if (!config) return std::nullopt;
    try {
        // A configuration without a usable first "adConfigs" entry is logged here, apart from
        // failures of the document itself.
        return rt::json::FromJson<AdConfig>(config->at("adConfigs").at(0));
    } catch (const std::exception& e) {
        rt::Log::Warning(std::string("built-in ad configuration: ") + e.what());
        return std::nullopt;
    }
}

bool GameConfigHelper::HasConfigLoadedHandlers() {
    return State().onConfigLoadedEvent->HasHandlers();
}

void GameConfigHelper::RaiseConfigLoaded(const IGameConfig& config) {
    State().onConfigLoadedEvent->BroadCastEvent(config);
}

bool GameConfigHelper::HasRemoteConfigLoadedHandlers() {
    return State().onRemoteConfigLoadedEvent->HasHandlers();
}

void GameConfigHelper::RaiseRemoteConfigLoaded(const IGameConfig& config) {
    State().onRemoteConfigLoadedEvent->BroadCastEvent(config);
}

void GameConfigHelper::Reset() {
    HelperState& s = State();
    s._Instance.reset();
    s.configText.clear();
    s.onConfigLoadedEvent = std::make_unique<ConfigEvent<IGameConfig>>();
    s.onRemoteConfigLoadedEvent = std::make_unique<ConfigEvent<IGameConfig>>();
}

}  // namespace VexaGames::Config
