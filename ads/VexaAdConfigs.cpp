/*
 * Gives VexaAdConfigs its JSON conversions, forwarding both directions to functions in wire built
 * from one field list.
 */
#include "ads/VexaAdConfigs.h"

#include "runtime/json/Record.h"

namespace {
namespace wire {
BRIMO_RECORD(VexaAdConfigs, adConfigs, subAdPlatform)
}  // namespace wire
}  // namespace

void to_json(rt::json::Json& j, const VexaAdConfigs& configs) {
    wire::to_json(j, configs);
}

void from_json(const rt::json::Json& j, VexaAdConfigs& configs) {
    wire::from_json(j, configs);
}
