/*
 * Carries ad events from Java proxy calls to the static slots of VexaAd. The constructor walks two
 * tables that pair a Java method name with a slot, one for plain events and one for errors, and
 * registers a handler for each pair. A handler runs on the calling thread, logs if the name is on
 * the list in Logged, and queues an action that calls the slot on the main thread. It returns an
 * empty value at once, without waiting for that action.
 */
#include "ads/VexaAdListener.h"

#include <string>

#include "ads/VexaAd.h"
#include "platform/MainThreadDispatcher.h"
#include "runtime/log/Log.h"

namespace VexaGames::ad {

using rt::java::JavaArgs;
using rt::java::JavaValue;

namespace {

// A Java string argument; null, absent or of another kind reads as "".
std::string TextArg(const JavaArgs& args, std::size_t index) {
    if (index >= args.size()) return "";
    try {
        return args[index].As<std::string>();
    } catch (const std::exception&) {
        return "";
    }
}

void OnMain(std::function<void()> action) {
    Thread::MainThreadDispatcher::Queue().Enqueue(std::move(action));
}

// The rewarded video-complete and show events are left out, as are all banner, interstitial,
// splash and native ones.
bool Logged(const std::string& method) {
    return method == "onRewardAdLoaded" || method == "onRewardAdRewarded" ||
           method == "onRewardAdClose" || method == "onRewardAdClicked" ||
           method == "onRewardAdError";
}

}  // namespace

VexaAdListener::VexaAdListener() : JavaProxy(kInterface) {
    // The table is local, but the slots it points to are static members, so the pointers captured
    // below stay valid after the constructor ends. A new event needs its row here, under the exact
    // Java method name.
    const std::pair<const char*, VexaAd::Slot*> slots[] = {
        {"onBannerAdShow", &VexaAd::onBannerAdShow},
        {"onBannerAdClicked", &VexaAd::onBannerAdClicked},
        {"onInterstitialAdLoaded", &VexaAd::onInterstitialAdLoaded},
        {"onInterstitialAdClicked", &VexaAd::onInterstitialAdClicked},
        {"onInterstitialAdVideoComplete", &VexaAd::onInterstitialAdVideoComplete},
        {"onInterstitialAdClose", &VexaAd::onInterstitialAdClose},
        {"onInterstitialAdShow", &VexaAd::onInterstitialAdShow},
        {"onRewardAdLoaded", &VexaAd::onRewardAdLoaded},
        {"onRewardAdRewarded", &VexaAd::onRewardAdRewarded},
        {"onRewardAdClose", &VexaAd::onRewardAdClose},
        {"onRewardAdClicked", &VexaAd::onRewardAdClicked},
        {"onRewardAdVideoComplete", &VexaAd::onRewardAdVideoComplete},
        {"onRewardAdShow", &VexaAd::onRewardAdShow},
        {"onSplashAdShow", &VexaAd::onSplashAdShow},
        {"onSplashAdClose", &VexaAd::onSplashAdClose},
        {"onSplashAdClicked", &VexaAd::onSplashAdClicked},
        {"onNativeAdShow", &VexaAd::onNativeAdShow},
        {"onNativeAdClose", &VexaAd::onNativeAdClose},
        {"onNativeAdClicked", &VexaAd::onNativeAdClicked},
    };
    for (const auto& [name, slot] : slots) {
        // slot = slot makes an ordinary captured variable, since C++17 doesn't let a lambda
        // capture a structured binding directly.
        On(name, Handler([method = std::string(name), slot = slot](const JavaArgs&) {
               if (Logged(method)) rt::Log::Info("VexaAdListener   " + method);
               OnMain([slot] {
                   // Tested when the action runs, not when Java calls, so a subscriber added in
                   // between is still called; an empty slot is skipped.
                   if (*slot) (*slot)();
               });
               return JavaValue();
           }));
    }
    const std::pair<const char*, VexaAd::ErrorSlot*> errorSlots[] = {
        {"onBannerAdError", &VexaAd::onBannerAdError},
        {"onInterstitialAdError", &VexaAd::onInterstitialAdError},
        {"onRewardAdError", &VexaAd::onRewardAdError},
        {"onSplashAdError", &VexaAd::onSplashAdError},
        {"onNativeAdError", &VexaAd::onNativeAdError},
    };
    for (const auto& [name, slot] : errorSlots) {
        On(name, Handler([method = std::string(name), slot = slot](const JavaArgs& args) {
               if (Logged(method)) rt::Log::Info("VexaAdListener   " + method);
               // The texts are read now and owned by the action, because args is only a reference
               // and the action runs after this handler may have returned.
               OnMain([slot, code = TextArg(args, 0), description = TextArg(args, 1)] {
                   if (*slot) (*slot)(code, description);
               });
               return JavaValue();
           }));
    }
}

TopOnNativeListener::TopOnNativeListener() : JavaProxy(kInterface) {
    // The Java argument is left unread, so success and failure take the same path.
    On("onNativeLoadOver", Handler([](const JavaArgs&) {
           OnMain([] {});
           return JavaValue();
       }));
}

}  // namespace VexaGames::ad
