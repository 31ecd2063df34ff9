#pragma once

#include <string>
#include <vector>

#include "ads/AdConfig.h"
#include "runtime/json/JsonFwd.h"

/// What the native ad-SDK adapter hands to the Android side: exactly one record (that
/// network's own) and the build's first sub-platform.
struct VexaAdConfigs {
    std::vector<VexaGames::Config::AdConfig> adConfigs;
    std::string subAdPlatform;
};

/// JSON form: the keys "adConfigs" (each record with all its keys) and "subAdPlatform".
void to_json(rt::json::Json& j, const VexaAdConfigs& configs);
void from_json(const rt::json::Json& j, VexaAdConfigs& configs);
