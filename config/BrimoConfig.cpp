/*
 * Turns BrimoConfig into JSON and back: the two global functions, which JSON code can find by
 * argument type, forward to the macro-made pair in wire.
 */
#include "config/BrimoConfig.h"

#include "runtime/json/Record.h"

namespace {
namespace wire {
BRIMO_RECORD_DERIVED(BrimoConfig, VexaGames::Config::RedPacketGameConfig, adConfigs, noAdTipsNum,
                     startMergeCountShowRed, showCommentLevel, isCreateBrimo)
}  // namespace wire
}  // namespace

void to_json(rt::json::Json& j, const BrimoConfig& config) {
    wire::to_json(j, config);
}

void from_json(const rt::json::Json& j, BrimoConfig& config) {
    wire::from_json(j, config);
}
