#pragma once

#include <functional>

#include "runtime/core/Math.h"

/// Where the game reaches the gold drops, the ad façade and its remote settings. Each hook is
/// filled by the layer that answers it once that layer exists; until then the defaults
/// stand for "no gold, the ad façade's banner, built-in settings".
class GameSeams {
  public:
    /// Offers a merge point for a gold drop.
    static inline std::function<void(rt::Vec3)> checkGold;
    /// Asks for the banner; unset, the ad façade.
    static inline std::function<void()> showBannerAd;
    /// The remote game configuration's `isCreateBrimo` and `startMergeCountShowRed`; unset,
    /// they read ConfigManager<BrimoConfig>.
    static inline std::function<bool()> isCreateBrimo;
    static inline std::function<int()> startMergeCountShowRed;

    static void CheckGold(rt::Vec3 pos) {
        if (checkGold) checkGold(pos);
    }
    static void ShowBannerAd();
    static bool IsCreateBrimo();
    static int StartMergeCountShowRed();

    /// Back to the defaults (tests).
    static void Reset();
};
