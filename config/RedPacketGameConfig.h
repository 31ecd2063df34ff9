#pragma once

#include "config/DefaultGameConfig.h"
#include "red_packet/RedPacketConfig.h"
#include "runtime/json/JsonFwd.h"

namespace VexaGames::Config {

/// Adds the reward layer's block to the maker's configuration record.
struct RedPacketGameConfig : DefaultGameConfig {
    /// A document without the block reads a block of defaults, whose master switch is off.
    vexa::RedPacketConfig redPacketConfig;
};

/// JSON form of the record: the base's keys, then "redPacketConfig".
void to_json(rt::json::Json& j, const RedPacketGameConfig& config);
void from_json(const rt::json::Json& j, RedPacketGameConfig& config);

}  // namespace VexaGames::Config
