#pragma once

#include <vector>

#include "ads/AdConfig.h"
#include "config/RedPacketGameConfig.h"
#include "runtime/json/JsonFwd.h"

/// One configuration (user group) of the game's remote document: the maker's switches, the
/// reward block, the ad list and the game's own settings. Read it through
/// `ConfigManager<BrimoConfig>::Instance().GetConfig()`, which yields these defaults until a
/// document has been parsed.
struct BrimoConfig : VexaGames::Config::RedPacketGameConfig {
    /// The ad sources in the order the composite adapter tries them; the first is the one kept
    /// in the settings store.
    std::vector<VexaGames::Config::AdConfig> adConfigs;
    /// Tips for an unavailable video that suggest trying later before one suggests a restart.
    int noAdTipsNum = 15;
    /// From this merge count on every merge asks for a red packet.
    int startMergeCountShowRed = 3;
    /// Opened red packets after which the rate-the-app prompt is offered once.
    int showCommentLevel = 3;
    /// Test switch: every next ball is of level 10.
    bool isCreateBrimo = false;
};

/// JSON form of the record: the base's keys, then the game's own.
void to_json(rt::json::Json& j, const BrimoConfig& config);
void from_json(const rt::json::Json& j, BrimoConfig& config);
