/*
 * Creates the shared agent on demand and empties the static callback slots.
 */
#include "ads/VexaAd.h"

#include "ads/VexaAdAndroidAgent.h"

namespace VexaGames::ad {

VexaAdAndroidAgent& VexaAd::Agent() {
    // Never deleted, so the reference stays valid until the process ends.
    static auto* const androidAgent = new VexaAdAndroidAgent();
    return *androidAgent;
}

void VexaAd::Reset() {
    // Assigning a new slot drops its subscribed handlers. A slot added to the class must be listed
    // here too, or its handlers survive a reset.
    for (Slot* slot :
         {&onBannerAdShow, &onBannerAdClicked, &onInterstitialAdLoaded, &onInterstitialAdClicked,
          &onInterstitialAdVideoComplete, &onInterstitialAdClose, &onInterstitialAdShow,
          &onRewardAdLoaded, &onRewardAdRewarded, &onRewardAdClose, &onRewardAdClicked,
          &onRewardAdVideoComplete, &onRewardAdShow, &onSplashAdShow, &onSplashAdClose,
          &onSplashAdClicked, &onNativeAdShow, &onNativeAdClose, &onNativeAdClicked})
        *slot = Slot();
    for (ErrorSlot* slot : {&onBannerAdError, &onInterstitialAdError, &onRewardAdError,
                            &onSplashAdError, &onNativeAdError})
        *slot = ErrorSlot();
}

}  // namespace VexaGames::ad
