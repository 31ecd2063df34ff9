#pragma once

#include <functional>
#include <string>

/// The game's own layer over the ad façade: shows a rewarded video or an interstitial for a
/// named place in the game and runs the given action when the ad reports its close (the
/// reward earned, the interstitial closed), never on a dismissal, a failed show or no ad.
/// When no ad is ready the player gets a tip whose wording depends on the language, the
/// network and how many requests in a row found none. Main thread.
class BrimoADManager {
  public:
    using Callback = std::function<void()>;

    static BrimoADManager& Instance();

    void ShowRewardVideo(const std::string& position, Callback callback = {});
    /// With `needTips` false a request that finds no ad shows nothing (and still counts).
    void ShowInterstitialWithKey(const std::string& position, bool needTips = false,
                                 Callback callback = {});

    /// The tip for a request that finds no ad, for the current count.
    std::string NoAdTips() const;

    /// Requests in a row that found no ad; back to 0 at the first that finds one.
    int noAdTipsCount = 0;

  private:
    BrimoADManager() = default;
};
