#pragma once

#include <string>

#include "ads/AdListeners.h"

namespace VexaGames::ad {

class VexaAdAndroidAgent;

/// The maker's ad SDK as the app sees it: one callback slot per SDK event, filled by the
/// adapters that subscribe (handlers are added, never replaced), and the one agent that makes
/// the bridge calls. The listener proxy calls the slots on the main thread.
class VexaAd {
  public:
    using Slot = AdCallback<>;
    /// errorCode, errorDescription
    using ErrorSlot = AdCallback<const std::string&, const std::string&>;

    static inline Slot onBannerAdShow, onBannerAdClicked;
    static inline ErrorSlot onBannerAdError;
    static inline Slot onInterstitialAdLoaded, onInterstitialAdClicked,
        onInterstitialAdVideoComplete, onInterstitialAdClose, onInterstitialAdShow;
    static inline ErrorSlot onInterstitialAdError;
    static inline Slot onRewardAdLoaded, onRewardAdRewarded, onRewardAdClose, onRewardAdClicked,
        onRewardAdVideoComplete, onRewardAdShow;
    static inline ErrorSlot onRewardAdError;
    static inline Slot onSplashAdShow, onSplashAdClose, onSplashAdClicked;
    static inline ErrorSlot onSplashAdError;
    static inline Slot onNativeAdShow, onNativeAdClose, onNativeAdClicked;
    static inline ErrorSlot onNativeAdError;

    /// Made at the first use.
    static VexaAdAndroidAgent& Agent();

    /// Empties every slot (tests).
    static void Reset();
};

}  // namespace VexaGames::ad
