#pragma once

#include <functional>

/// Where the game reaches the reward and ad layers and its remote settings. Each hook is
/// filled by the layer that answers it once that layer exists; until then the defaults
/// stand for "no red-packet manager, the ad façade's banner, built-in settings".
class GameSeams {
  public:
    /// Asks the red-packet manager for a red packet, without callbacks.
    static inline std::function<void()> checkRedPacket;
    /// Asks for the banner; unset, the ad façade.
    static inline std::function<void()> showBannerAd;
    /// The remote game configuration's `isCreateBrimo` and `startMergeCountShowRed`; unset,
    /// they read ConfigManager<BrimoConfig>.
    static inline std::function<bool()> isCreateBrimo;
    static inline std::function<int()> startMergeCountShowRed;

    static void CheckRedPacket() {
        if (checkRedPacket) checkRedPacket();
    }
    static void ShowBannerAd();
    static bool IsCreateBrimo();
    static int StartMergeCountShowRed();

    /// Back to the defaults (tests).
    static void Reset();
};
