#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ads/VexaAdConfigs.h"
#include "runtime/java/JavaBridge.h"

namespace VexaGames::ad {

class VexaAdListener;

/// The static calls of the maker's ad bridge, "cn.vexa.android.ad.VexaAdBridge", with their
/// argument order; an absent params text travels as Java null. Guarded: a bridge failure is
/// logged, and a readiness question then answers false. Any thread.
class VexaAdAndroidAgent {
  public:
    static constexpr const char* kBridgeClass = "cn.vexa.android.ad.VexaAdBridge";
    using Params = std::optional<std::string>;

    VexaAdAndroidAgent();

    /// The host activity, the configurations' JSON text and the listener proxy.
    void init(const rt::java::JavaObjectPtr& activity, const VexaAdConfigs& configs);
    void preloadRewardVideoAd(const std::string& rewardID, const Params& rewardAdParams = {});
    void preloadInterstitialAd(const std::string& interstitialID,
                               const Params& interstitialAdParams = {});
    void showBannerAd(const std::string& bannerID, const Params& bannerAdParams = {});
    void hideBannerAd();
    void showInterstitialAd(const std::string& interstitialID);
    void showRewardAd(const std::string& rewardID);
    bool canShowInterstitialAd(const std::string& interstitialID);
    bool canShowRewardAd(const std::string& rewardID);
    /// Pixels, origin at the top left.
    void showNative(float x, float y, float width, float height);
    void hideNative();
    void showSplash(const std::string& splashID);

    const std::shared_ptr<VexaAdListener>& Listener() const { return listener; }

  private:
    rt::java::JavaValue Call(const char* method, const rt::java::JavaArgs& args);
    bool Ask(const char* method, const std::string& id);

    rt::java::JavaClass androidBridge;
    std::shared_ptr<VexaAdListener> listener;
};

}  // namespace VexaGames::ad
