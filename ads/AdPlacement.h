#pragma once

#include <string>

namespace VexaGames::ad {

/// Stored as its integer.
enum class AdType : int { INTERSTITIAL = 0, REWARD_AD = 1 };

/// One placement of one network, for the queue adapter.
struct AdPlacementConfig {
    std::string adID;
    std::string placementID;
    AdType type = AdType::INTERSTITIAL;
};

struct AdPlacementInstance {
    AdPlacementConfig config;
    bool loaded = false;
    bool loading = false;
};

}  // namespace VexaGames::ad
