#pragma once

#include <functional>

/// Where the game reaches the ad façade and its remote settings. Each hook is
/// filled by the layer that answers it once that layer exists; until then the defaults
/// stand for "the ad façade's banner, built-in settings".
class GameSeams {
  public:
    /// Asks for the banner; unset, the ad façade.
    static inline std::function<void()> showBannerAd;
    /// The remote game configuration's `isCreateBrimo` and `startMergeCountShowRed`; unset,
    /// they read ConfigManager<BrimoConfig>.
    static inline std::function<bool()> isCreateBrimo;
    static inline std::function<int()> startMergeCountShowRed;

    static void ShowBannerAd();
    static bool IsCreateBrimo();
    static int StartMergeCountShowRed();

    /// Back to the defaults (tests).
    static void Reset();
};
