/*
 * Answers the static calls of the Java ad bridge class by passing them to the ad simulator, and
 * turns the simulator's callbacks into named method calls on the listener given to "init". The
 * registered methods share one listener holder, so an event goes to whichever listener is current
 * when it fires, not the one present when the ad was requested. The simulator is held weakly: once
 * it is gone, loads and shows do nothing and the readiness checks answer false. "init" has to come
 * first, since events that fire without a listener are dropped.
 */
#include "desktop/plugins/AdBridgePlugin.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "desktop/AdSimulator.h"
#include "runtime/java/DesktopJavaBackend.h"
#include "runtime/log/Log.h"

namespace brimo {

using rt::java::Arg;
using rt::java::JavaArgs;
using rt::java::JavaObjectPtr;
using rt::java::JavaValue;

namespace {

constexpr const char* kBridgeClass = "cn.vexa.android.ad.VexaAdBridge";

// The listener proxy handed to "init", called from the simulator's thread.
class BridgeListener {
  public:
    // Replaces the previous listener; a null pointer turns delivery off until the next "init".
    void Set(JavaObjectPtr listener) {
        std::lock_guard lock(mutex_);
        listener_ = std::move(listener);
    }
    // Copies the pointer under the lock but makes the call after releasing it: a listener that
    // reaches "init" from inside its callback would otherwise lock the same mutex twice.
    // Exceptions from the listener are logged here, so they don't unwind into the simulator code
    // that raised the event.
    void Call(const std::string& method, JavaArgs args = {}) const {
        JavaObjectPtr listener;
        {
            std::lock_guard lock(mutex_);
            listener = listener_;
        }
        // Nothing is queued for later: an event without a listener is lost.
        if (!listener) return;
        try {
            listener->CallMethod(method, args);
        } catch (const std::exception& e) {
            rt::Log::Error("VexaAdBridge: listener " + method + ": " + e.what());
        }
    }

  private:
    mutable std::mutex mutex_;
    JavaObjectPtr listener_;
};

// Calls an error method with the code as text and a description.
std::function<void(int)> ErrorTo(std::shared_ptr<BridgeListener> listener, std::string method,
                                 std::string description) {
    // The description is fixed when the callback is built and only the code varies: code 3 with
    // "no fill" reaches the listener as the two texts "3" and "no fill".
    return [listener = std::move(listener), method = std::move(method),
            description = std::move(description)](int code) {
        listener->Call(method, {JavaValue(std::to_string(code)), JavaValue(description)});
    };
}

}  // namespace

void RegisterAdBridgePlugin(rt::java::DesktopJavaBackend& backend,
                            const std::shared_ptr<AdSimulator>& simulator) {
    // Kept by the registered methods, which outlive neither the backend nor the process.
    auto listener = std::make_shared<BridgeListener>();
    // The registered lambdas are stored in the backend, so a shared pointer in them would keep the
    // simulator alive as long as the backend.
    std::weak_ptr<AdSimulator> weak = simulator;
    using Format = AdSimulator::Format;
    // Captures the backend by reference, which is fine because this helper is used only during
    // registration; the functions it stores don't hold that reference.
    auto method = [&backend](const char* name, auto fn) {
        backend.RegisterStatic(kBridgeClass, name, std::move(fn));
    };
    // Each method holds the listener alive for the events it starts.
    method("init", [listener](const JavaArgs& args) {
        // With exceptions switched off, malformed text gives a discarded value, which is not an
        // object and so counts as 0 networks. In an object without "adConfigs", the lookup on this
        // non-const value inserts a null, which is not an array and also counts as 0.
        auto configs = nlohmann::json::parse(Arg<std::string>(args, 1, "init"), nullptr, false);
        listener->Set(Arg<JavaObjectPtr>(args, 2, "init"));
        // The record carries the network's keys: only its shape is logged.
        const std::size_t networks = configs.is_object() && configs["adConfigs"].is_array()
                                         ? configs["adConfigs"].size()
                                         : 0;
        rt::Log::Info("VexaAdBridge: init with " + std::to_string(networks) + " network(s)");
        return JavaValue();
    });
    // Builds the handler for one ad format: the outer call fixes the format and the two callback
    // names, the inner one runs on each preload. The names are kept as raw pointers, so they must
    // be string literals or otherwise outlive the registration.
    auto load = [weak, listener](Format format, const char* loaded, const char* error) {
        return [weak, listener, format, loaded, error](const JavaArgs& args) {
            const std::string id = Arg<std::string>(args, 0, "preload");
            if (auto sim = weak.lock())
                sim->Load(format, id,
                          {[listener, loaded] { listener->Call(loaded); },
                           ErrorTo(listener, error, "no fill")});
            return JavaValue();
        };
    };
    method("preloadRewardVideoAd", load(Format::Rewarded, "onRewardAdLoaded", "onRewardAdError"));
    method("preloadInterstitialAd",
           load(Format::Interstitial, "onInterstitialAdLoaded", "onInterstitialAdError"));
    // Builds a readiness check for one format. The id is read only while the simulator exists;
    // without it the answer is false straight away.
    auto ready = [weak](Format format) {
        return [weak, format](const JavaArgs& args) {
            auto sim = weak.lock();
            return JavaValue(sim && sim->IsReady(format, Arg<std::string>(args, 0, "canShow")));
        };
    };
    method("canShowRewardAd", ready(Format::Rewarded));
    method("canShowInterstitialAd", ready(Format::Interstitial));
    // A load failure and a show failure reach the listener through the same "onRewardAdError";
    // only the description, "no fill" or "no ad ready", tells them apart.
    method("showRewardAd", [weak, listener](const JavaArgs& args) {
        const std::string id = Arg<std::string>(args, 0, "showRewardAd");
        auto sim = weak.lock();
        if (!sim) return JavaValue();
        AdSimulator::ShowEvents e;
        e.displayed = [listener] { listener->Call("onRewardAdShow"); };
        e.clicked = [listener] { listener->Call("onRewardAdClicked"); };
        // One completion gives two events, the finished video first and then the reward. Closing
        // is reported separately, through the hidden callback.
        e.completed = [listener] {
            listener->Call("onRewardAdVideoComplete");
            listener->Call("onRewardAdRewarded");
        };
        e.hidden = [listener] { listener->Call("onRewardAdClose"); };
        e.displayFailed = ErrorTo(listener, "onRewardAdError", "no ad ready");
        sim->Show(Format::Rewarded, id, std::move(e));
        return JavaValue();
    });
    method("showInterstitialAd", [weak, listener](const JavaArgs& args) {
        const std::string id = Arg<std::string>(args, 0, "showInterstitialAd");
        auto sim = weak.lock();
        if (!sim) return JavaValue();
        AdSimulator::ShowEvents e;
        e.displayed = [listener] { listener->Call("onInterstitialAdShow"); };
        e.clicked = [listener] { listener->Call("onInterstitialAdClicked"); };
        // Unlike the rewarded format, completion sends a single event and grants nothing.
        e.completed = [listener] { listener->Call("onInterstitialAdVideoComplete"); };
        e.hidden = [listener] { listener->Call("onInterstitialAdClose"); };
        e.displayFailed = ErrorTo(listener, "onInterstitialAdError", "no ad ready");
        sim->Show(Format::Interstitial, id, std::move(e));
        return JavaValue();
    });
    // ShowBanner takes no callbacks, so the show event is handed to Deliver once the banner has
    // been requested.
    method("showBannerAd", [weak, listener](const JavaArgs& args) {
        Arg<std::string>(args, 0, "showBannerAd");
        if (auto sim = weak.lock()) {
            sim->ShowBanner();
            sim->Deliver([listener] { listener->Call("onBannerAdShow"); });
        }
        return JavaValue();
    });
    // Hiding a banner sends the listener no event, unlike hiding a native ad.
    method("hideBannerAd", [weak](const JavaArgs&) {
        if (auto sim = weak.lock()) sim->HideBanner();
        return JavaValue();
    });
    // The first four arguments fill the rectangle in the order they arrive. The placeholder's name
    // must match the one in "hideNative", which finds it by that name.
    method("showNative", [weak, listener](const JavaArgs& args) {
        AdSimulator::PixelRect place{
            Arg<float>(args, 0, "showNative"), Arg<float>(args, 1, "showNative"),
            Arg<float>(args, 2, "showNative"), Arg<float>(args, 3, "showNative")};
        if (auto sim = weak.lock()) {
            sim->ShowPlaceholder("AdNative", "Native ad (simulated)", place);
            sim->Deliver([listener] { listener->Call("onNativeAdShow"); });
        }
        return JavaValue();
    });
    // The close event is sent without checking whether a placeholder was on screen.
    method("hideNative", [weak, listener](const JavaArgs&) {
        if (auto sim = weak.lock()) {
            sim->HidePlaceholder("AdNative");
            sim->Deliver([listener] { listener->Call("onNativeAdClose"); });
        }
        return JavaValue();
    });
    // Both events are passed as callbacks, so the simulator decides when the splash counts as
    // shown and closed.
    method("showSplash", [weak, listener](const JavaArgs& args) {
        Arg<std::string>(args, 0, "showSplash");
        if (auto sim = weak.lock())
            sim->ShowSplash([listener] { listener->Call("onSplashAdShow"); },
                            [listener] { listener->Call("onSplashAdClose"); });
        return JavaValue();
    });
}

}  // namespace brimo
