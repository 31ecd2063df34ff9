#pragma once

#include "ads/AdConfig.h"

namespace VexaGames::ad::flags {

// Whether a network's configuration qualifies it for a kind of request; shared by the
// adapters that route to networks.
inline bool Reward(const Config::AdConfig& c) {
    return c.enableReward;
}
inline bool Interstitial(const Config::AdConfig& c) {
    return c.enableInterstitial;
}
/// Shows and queries: a non-empty image-interstitial id.
inline bool ImageInterstitial(const Config::AdConfig& c) {
    return !c.imageInterstitialID.empty();
}
/// Preloads: interstitials enabled as well.
inline bool ImageInterstitialPreload(const Config::AdConfig& c) {
    return c.enableInterstitial && !c.imageInterstitialID.empty();
}
inline bool Banner(const Config::AdConfig& c) {
    return c.enableBanner;
}
inline bool Native(const Config::AdConfig& c) {
    return c.enableNative;
}
inline bool Splash(const Config::AdConfig& c) {
    return c.enableSplash;
}

}  // namespace VexaGames::ad::flags
