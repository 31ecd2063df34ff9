/*
 * Converts the record to and from JSON by forwarding to functions that a record macro defines in a
 * file-local namespace.
 */
#include "config/RedPacketGameConfig.h"

#include "runtime/json/Record.h"

namespace VexaGames::Config {

namespace {
namespace wire {
BRIMO_RECORD_DERIVED(RedPacketGameConfig, DefaultGameConfig, redPacketConfig)
}  // namespace wire
}  // namespace

void to_json(rt::json::Json& j, const RedPacketGameConfig& config) {
    wire::to_json(j, config);
}

void from_json(const rt::json::Json& j, RedPacketGameConfig& config) {
    wire::from_json(j, config);
}

}  // namespace VexaGames::Config
