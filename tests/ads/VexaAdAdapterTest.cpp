// The maker's ad-SDK adapter against a stand-in Java bridge: the static calls and their
// arguments, the listener proxy's way to the main thread, the handlers per init.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "ads/CompositeAdAdapter.h"
#include "ads/VexaAd.h"
#include "ads/VexaAdAdapter.h"
#include "ads/VexaAdAndroidAgent.h"
#include "ads/VexaAdListener.h"
#include "runtime/java/DesktopJavaBackend.h"
#include "tests/ads/AdTestSupport.h"

namespace brimo::test {
namespace {

using rt::java::JavaArgs;
using rt::java::JavaObjectPtr;
using rt::java::JavaValue;
using VexaGames::ad::AdShowListener;
using VexaGames::ad::VexaAd;
using VexaGames::ad::VexaAdAdapter;

// Renders an argument the way the expected call strings spell it: strings in quotes, objects by
// class name, floats with an f. Floats go through a stream because std::to_string would turn 2
// into "2.000000" where the tests expect "2f".
std::string Describe(const JavaValue& v) {
    const auto& s = v.storage();
    if (v.IsNull()) return "null";
    if (auto* b = std::get_if<bool>(&s)) return *b ? "true" : "false";
    if (auto* f = std::get_if<float>(&s)) {
        std::ostringstream o;
        o << *f << "f";
        return o.str();
    }
    if (auto* t = std::get_if<std::string>(&s)) return '"' + *t + '"';
    if (auto* o = std::get_if<JavaObjectPtr>(&s)) return (*o)->ClassName();
    return v.KindName();
}

// Stands in for the Java side: each bridge method records its call as text, and init also keeps
// the JSON and the listener it was handed. Tests check the outgoing calls in `calls` and send
// events back through `javaListener`.
class VexaAdAdapterTest : public AdTest {
  protected:
    VexaAdAdapterTest() {
        // The VexaAd state is shared by the whole process, so it is cleared both before and after
        // each test.
        VexaAd::Reset();
        const char* cls = VexaGames::ad::VexaAdAndroidAgent::kBridgeClass;
        for (const char* method :
             {"init", "preloadRewardVideoAd", "preloadInterstitialAd", "showBannerAd",
              "hideBannerAd", "showInterstitialAd", "showRewardAd", "canShowInterstitialAd",
              "canShowRewardAd", "showNative", "hideNative", "showSplash"}) {
            // The method name is copied into each lambda, which lets one body serve all the
            // methods and still tell them apart.
            bridge.backend->RegisterStatic(
                cls, method, [this, m = std::string(method)](const JavaArgs& args) {
                    std::string call = m + "(";
                    // The second argument of init is a long JSON text, so the recorded call only
                    // says "json" and the text itself is kept in initJson for separate checks.
                    for (std::size_t i = 0; i < args.size(); ++i)
                        call +=
                            (i ? ", " : "") + (m == "init" && i == 1 ? "json" : Describe(args[i]));
                    calls.push_back(call + ")");
                    // A later init overwrites both values, so after two inits JavaCalls speaks
                    // through the listener of the second one.
                    if (m == "init") {
                        initJson = args.at(1).As<std::string>();
                        javaListener = args.at(2).As<JavaObjectPtr>();
                    }
                    return m.rfind("canShow", 0) == 0 ? JavaValue(true) : JavaValue();
                });
        }
        // The lambda holds the shared pointer, so each read of the static field yields the same
        // activity object.
        auto activity =
            std::make_shared<rt::java::NativeJavaObject>(std::string(rt::java::ActivityClass()));
        bridge.backend->RegisterStaticField(std::string(rt::java::ActivityClass()),
                                            std::string(rt::java::kActivityField),
                                            [activity] { return activity; });
    }
    ~VexaAdAdapterTest() override { VexaAd::Reset(); }

    // The ids are filled in even when the formats are switched off, so a test with `everything`
    // false depends on the switches alone and not on missing ids.
    static AdConfig Vexa(bool everything = true) {
        AdConfig c;
        c.adID = "vexa";
        c.enableReward = c.enableInterstitial = c.enableBanner = c.enableNative = c.enableSplash =
            everything;
        c.rewardID = "r";
        c.interstitialID = "i";
        c.bannerID = "b";
        c.splashID = "s";
        return c;
    }
    std::shared_ptr<VexaAdAdapter> Make(const AdConfig& c) {
        auto adapter = std::make_shared<VexaAdAdapter>();
        adapter->init("app", "key", c);
        return adapter;
    }
    /// What the Java side does: calls the listener it was given, from a thread of its own.
    void JavaCalls(std::vector<std::string> methods) {
        // The thread is joined before returning. That keeps the by-reference capture of `methods`
        // valid and guarantees that the listener calls are over when the test looks at the
        // results, while no engine frame has run yet.
        std::thread java([&] {
            for (const auto& m : methods) {
                JavaArgs args;
                // Error callbacks carry a code and a description, here "-1" and null; the other
                // callbacks are called without arguments.
                if (m.find("Error") != std::string::npos) args = {JavaValue("-1"), JavaValue()};
                javaListener->CallMethod(m, args);
            }
        });
        java.join();
    }
    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    BridgeScope bridge;
    std::vector<std::string> calls;
    std::string initJson;
    JavaObjectPtr javaListener;
};

TEST_F(VexaAdAdapterTest, EveryOperationIsOneStaticBridgeCallWithItsArgumentsInOrder) {
    auto adapter = Make(Vexa());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "init(" + std::string(rt::java::ActivityClass()) +
                            ", json, cn.vexa.android.ad.VexaAdListener)");
    const auto sent = nlohmann::ordered_json::parse(initJson);
    ASSERT_EQ(sent["adConfigs"].size(), 1u);
    EXPECT_EQ(sent["adConfigs"][0].size(), 35u) << "every key of the record";
    EXPECT_EQ(sent["adConfigs"][0]["adID"], "vexa");
    EXPECT_EQ(sent["subAdPlatform"], "topon");

    // Drops the init call so that the comparison below starts with the first operation.
    calls.clear();
    // The flags, the sizes and the position given to these methods do not cross the bridge: the
    // expected calls hold just the configured id and, for preloads and the banner, the listener.
    adapter->preloadRewardVideoAd(true, nullptr);
    adapter->preloadInterstitialAd(1080, 1920, true, nullptr);
    adapter->showBannerAd(0, 0, false, nullptr);
    adapter->hideBanner();
    adapter->showInterstitialAd(nullptr, "p");
    adapter->showRewardVideo(nullptr, "p");
    EXPECT_TRUE(adapter->canShowRewardAd());
    EXPECT_TRUE(adapter->canShowInterstitialAd());
    // The whole numbers arrive as floats, and the window name stays on this side.
    adapter->showNative(1.5f, 2, 300, 250, "ReceiveGoldWindow");
    adapter->hideNative();
    adapter->showSplash();
    EXPECT_EQ(calls,
              (std::vector<std::string>{
                  "preloadRewardVideoAd(\"r\", null)", "preloadInterstitialAd(\"i\", null)",
                  "showBannerAd(\"b\", null)", "hideBannerAd()", "showInterstitialAd(\"i\")",
                  "showRewardAd(\"r\")", "canShowRewardAd(\"r\")", "canShowInterstitialAd(\"i\")",
                  "showNative(1.5f, 2f, 300f, 250f)", "hideNative()", "showSplash(\"s\")"}));
    // These two answer false although the formats are on and the bridge says yes to its own
    // canShow methods.
    EXPECT_FALSE(adapter->canShowHighRewardAdPrice(1));
    EXPECT_FALSE(adapter->canShowImageInterstitialAd());
}

TEST_F(VexaAdAdapterTest, AFormatThatIsOffNeverReachesTheBridge) {
    auto adapter = Make(Vexa(false));
    // Removes whatever creating the adapter sent, since only the operations below must stay off
    // the bridge.
    calls.clear();
    EXPECT_FALSE(adapter->canShowRewardAd());
    EXPECT_FALSE(adapter->canShowInterstitialAd());
    adapter->preloadRewardVideoAd(true, nullptr);
    adapter->preloadInterstitialAd(1080, 1920, true, nullptr);
    adapter->showRewardVideo(std::make_shared<AdShowListener>(), "p");
    adapter->showInterstitialAd(std::make_shared<AdShowListener>(), "p");
    adapter->showBannerAd(0, 0, false, nullptr);
    adapter->showSplash();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(calls.empty()) << calls.front();
}

TEST_F(VexaAdAdapterTest, ARewardThenACloseGivesTheCallerExactlyOneCloseOnTheMainThread) {
    auto adapter = Make(Vexa());
    std::vector<std::string> heard;
    auto listener = std::make_shared<AdShowListener>();
    listener->onAdShowListener +=
        [&](const std::string& id) { heard.push_back("show[" + id + "]"); };
    listener->onCloseListener += [&](const std::string& id, double price) {
        heard.push_back("close[" + id + "] " + std::to_string(price));
    };
    listener->onDissmissListener += [&](const std::string&) { heard.push_back("dismiss"); };
    adapter->showRewardVideo(listener, "openRedPacket");
    JavaCalls(
        {"onRewardAdShow", "onRewardAdVideoComplete", "onRewardAdRewarded", "onRewardAdClose"});
    // The listener has logged the reward and the close by now, but the caller's handlers wait
    // until the engine runs frames.
    EXPECT_TRUE(heard.empty()) << "nothing runs on the Java thread";
    EXPECT_TRUE(log.Contains("VexaAdListener   onRewardAdRewarded"));
    EXPECT_TRUE(log.Contains("VexaAdListener   onRewardAdClose"));
    EXPECT_FALSE(log.Contains("VexaAdListener   onRewardAdShow"));
    engine.RunFrames(2);
    // The reward and the close arrive as two Java events yet produce one onClose, with an empty id
    // and a price of 0, and no dismissal.
    EXPECT_EQ(heard, (std::vector<std::string>{"show[]", "close[] 0.000000"}));
    ASSERT_EQ(Events("Vexa_RewardVideoShow").size(), 1u);
    EXPECT_EQ(Events("Vexa_RewardVideoShow")[0].parameters->at("position"), "openRedPacket");

    // Closed without the reward, or failed: the caller hears nothing.
    heard.clear();
    // The reward of the first showing must not carry over: this close comes without one, so it may
    // not be reported as paid.
    JavaCalls({"onRewardAdClose", "onRewardAdError"});
    engine.RunFrames(2);
    EXPECT_TRUE(heard.empty());
}

TEST_F(VexaAdAdapterTest, AnInterstitialWithoutAListenerIsStillTrackedWithItsPosition) {
    auto adapter = Make(Vexa());
    adapter->showInterstitialAd(nullptr, "CloseRedPacketWaitOpen");
    // The Java events carry no position, so the one in the tracked events has to be the one given
    // to showInterstitialAd.
    JavaCalls({"onInterstitialAdShow", "onInterstitialAdClicked", "onInterstitialAdClose"});
    engine.RunFrames(2);
    for (const char* e : {"Vexa_InterstitialShow", "Vexa_InterstitialClicked"}) {
        ASSERT_EQ(Events(e).size(), 1u) << e;
        EXPECT_EQ(Events(e)[0].parameters->at("position"), "CloseRedPacketWaitOpen");
    }
}

TEST_F(VexaAdAdapterTest, TwoVexaNetworksInitTwiceAndReportEveryEventTwice) {
    auto composite = std::make_shared<VexaGames::ad::CompositeAdAdapter>();
    composite->Init({Vexa(), Vexa()});
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("init(", 0) == 0; }),
              2);
    // Only the listener of the second init is called here, yet the events count twice, so one Java
    // call reaches the handlers of both adapters.
    JavaCalls({"onBannerAdShow", "onSplashAdShow", "onRewardAdShow", "onNativeAdShow",
               "onBannerAdError"});
    engine.RunFrames(2);
    for (const char* e :
         {"Vexa_BannerShow", "Vexa_SplashShow", "Vexa_RewardVideoShow", "Vexa_NativeShow"})
        EXPECT_EQ(Events(e).size(), 2u) << e;
    EXPECT_TRUE(log.Contains("Banner Error, errorCode:-1, errorDescription:"));

    // The adapters of an earlier configuration are gone: their handlers stay silent.
    composite.reset();
    events.clear();
    JavaCalls({"onBannerAdShow"});
    engine.RunFrames(2);
    EXPECT_TRUE(Events("Vexa_BannerShow").empty());
}

TEST_F(VexaAdAdapterTest, WithoutTheBridgeQuestionsAnswerFalseAndNothingFails) {
    // The class goes before the adapter is made, so init already meets a missing bridge and must
    // not fail either.
    bridge.backend->RemoveClass(VexaGames::ad::VexaAdAndroidAgent::kBridgeClass);
    auto adapter = Make(Vexa());
    EXPECT_FALSE(adapter->canShowRewardAd());
    adapter->showRewardVideo(std::make_shared<AdShowListener>(), "p");
    EXPECT_TRUE(log.Contains("VexaAdBridge.showRewardAd"));
    // The native-ad proxy only knocks on the main thread's door.
    VexaGames::ad::TopOnNativeListener topOn;
    EXPECT_NO_THROW(topOn.CallMethod("onNativeLoadOver", {JavaValue(true)}));
}

}  // namespace
}  // namespace brimo::test
