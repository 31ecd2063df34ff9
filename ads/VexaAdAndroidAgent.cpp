/*
 * Sends each typed ad request to the Java bridge as a static call by method name. Requests funnel
 * through Call, which logs a thrown exception and yields an empty value; the two readiness
 * questions pass through Ask first, which turns the answer into a bool. The listener is made
 * together with the agent and handed to Java in init, so ad events come back through that object
 * and not as return values.
 */
#include "ads/VexaAdAndroidAgent.h"

#include "ads/VexaAdListener.h"
#include "runtime/json/Record.h"
#include "runtime/log/Log.h"

namespace VexaGames::ad {

using rt::java::JavaArgs;
using rt::java::JavaValue;

namespace {

// Only an absent optional becomes the empty JavaValue; a present but empty string is still sent as
// text.
JavaValue Text(const VexaAdAndroidAgent::Params& text) {
    return text ? JavaValue(*text) : JavaValue();
}

}  // namespace

VexaAdAndroidAgent::VexaAdAndroidAgent()
    : androidBridge(kBridgeClass), listener(std::make_shared<VexaAdListener>()) {}

// The catch covers the bridge call alone, since callers build the arguments before entering. A
// throw from "showSplash" is logged as "VexaAdBridge.showSplash: " plus the exception's text.
JavaValue VexaAdAndroidAgent::Call(const char* method, const JavaArgs& args) {
    try {
        return androidBridge.CallStaticMethod(method, args);
    } catch (const std::exception& e) {
        rt::Log::Error(std::string("VexaAdBridge.") + method + ": " + e.what());
        return JavaValue();
    }
}

void VexaAdAndroidAgent::init(const rt::java::JavaObjectPtr& activity,
                              const VexaAdConfigs& configs) {
    Call("init",
         {JavaValue(activity), JavaValue(rt::json::ToString(configs)), JavaValue(listener)});
}

void VexaAdAndroidAgent::preloadRewardVideoAd(const std::string& rewardID,
                                              const Params& rewardAdParams) {
    Call("preloadRewardVideoAd", {JavaValue(rewardID), Text(rewardAdParams)});
}

void VexaAdAndroidAgent::preloadInterstitialAd(const std::string& interstitialID,
                                               const Params& interstitialAdParams) {
    Call("preloadInterstitialAd", {JavaValue(interstitialID), Text(interstitialAdParams)});
}

void VexaAdAndroidAgent::showBannerAd(const std::string& bannerID, const Params& bannerAdParams) {
    Call("showBannerAd", {JavaValue(bannerID), Text(bannerAdParams)});
}

void VexaAdAndroidAgent::hideBannerAd() {
    Call("hideBannerAd", {});
}

void VexaAdAndroidAgent::showInterstitialAd(const std::string& interstitialID) {
    Call("showInterstitialAd", {JavaValue(interstitialID)});
}

void VexaAdAndroidAgent::showRewardAd(const std::string& rewardID) {
    Call("showRewardAd", {JavaValue(rewardID)});
}

bool VexaAdAndroidAgent::Ask(const char* method, const std::string& id) {
    const JavaValue answer = Call(method, {JavaValue(id)});
    try {
        // The null test comes first, so the empty value of a failed Call ends here as false
        // without a conversion. The conversion needs its own try because it runs after Call has
        // returned.
        return !answer.IsNull() && answer.As<bool>();
    } catch (const std::exception& e) {
        rt::Log::Error(std::string("VexaAdBridge.") + method + ": " + e.what());
        return false;
    }
}

bool VexaAdAndroidAgent::canShowInterstitialAd(const std::string& interstitialID) {
    return Ask("canShowInterstitialAd", interstitialID);
}

bool VexaAdAndroidAgent::canShowRewardAd(const std::string& rewardID) {
    return Ask("canShowRewardAd", rewardID);
}

void VexaAdAndroidAgent::showNative(float x, float y, float width, float height) {
    Call("showNative", {JavaValue(x), JavaValue(y), JavaValue(width), JavaValue(height)});
}

void VexaAdAndroidAgent::hideNative() {
    Call("hideNative", {});
}

void VexaAdAndroidAgent::showSplash(const std::string& splashID) {
    Call("showSplash", {JavaValue(splashID)});
}

}  // namespace VexaGames::ad
