/*
 * Drives the ad manager against fake networks and checks what reaches them, which events are
 * tracked, and what is kept in the preferences. A test sets the configuration switches it needs,
 * starts the manager, asks it for an ad, and then plays the network's part by calling the listener
 * that the fake received. Starting the manager already causes preloads, so tests that compare a
 * whole call list clear it first. The settings object is passed by pointer and some tests change
 * it after the start, expecting the manager to see the new value.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ads/AdManager.h"
#include "ads/ReenterAd.h"
#include "game/GameSeams.h"
#include "runtime/app/Screen.h"
#include "runtime/json/Record.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/UIRegistration.h"
#include "runtime/ui/UiRect.h"
#include "tests/ads/AdTestSupport.h"

namespace brimo::test {
namespace {

using VexaGames::ad::AdManager;
using VexaGames::ad::AdShowListener;

class AdManagerTest : public AdTest {};

// The count sent with a readiness event is the length of the current run of equal answers, so
// true, true, false sends 1, 2, 1.
TEST_F(AdManagerTest, ReadinessAnswersCountRunsOfEqualAnswers) {
    FakeNetwork& net = InitWithOneNetwork();
    for (bool ready : {true, true, false}) {
        net.rewardReady = ready;
        EXPECT_EQ(Ads().canShowRewardAd(), ready);
    }
    EXPECT_EQ(Counts("CanShowReward"), (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_EQ(Events("CanShowReward").back().parameters->at("canShow"), "False");

    // The untracked form moves the same run without sending anything.
    net.rewardReady = true;
    // Three true answers follow the false one: this is number 1, the untracked query is number 2
    // and sends nothing, and the next tracked one sends 3.
    Ads().canShowRewardAd();
    EXPECT_TRUE(Ads().isRewardReady());
    Ads().canShowRewardAd();
    EXPECT_EQ(Counts("CanShowReward"), (std::vector<std::string>{"1", "2", "1", "1", "3"}));

    // A first answer of false also starts at 1; image interstitials share the run.
    net.interstitialReady = net.imageReady = false;
    // Two false answers in a row across the two interstitial kinds: the plain query sends 1 and
    // the image query continues with 2.
    EXPECT_FALSE(Ads().canShowInterstitialAd());
    EXPECT_FALSE(Ads().canShowImageInterstitialAd());
    EXPECT_EQ(Counts("CanShowInterstitial"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Counts("CanShowImageInterstitial"), (std::vector<std::string>{"2"}));
    EXPECT_EQ(net.Count("preloadInterstitial 1080x1920"), 1) << "only the first load at start";
}

TEST_F(AdManagerTest, HighPriceQueriesPreloadBeforeTrackingAndTheUntrackedFormDoesNeither) {
    settings.preloadBeforeCheck = true;
    FakeNetwork& net = InitWithOneNetwork();
    // Drops the calls made at start, so the exact list below holds only what the query itself
    // causes.
    net.calls.clear();
    net.highInterstitialReady = false;
    EXPECT_FALSE(Ads().canShowHighInterstitialAdPrice(12.5f));
    // A price query for one interstitial preloads both kinds, plain first, and still answers false
    // afterwards.
    EXPECT_EQ(net.calls, (std::vector<std::string>{"preloadInterstitial 1080x1920",
                                                   "preloadImageInterstitial"}));
    auto e = Events("canShowHighInterstitial");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(*e[0].parameters, (VexaGames::ad::AdSeams::Parameters{
                                    {"canShowHighInterstitial", "False"}, {"numCount", "1"}}));

    net.calls.clear();
    // The untracked query makes no call and sends no event, yet it counts as number 2 of the run,
    // which is why the next tracked one reports 3.
    EXPECT_FALSE(Ads().canShowHighInterstitialAdPrice(12.5f, false));
    EXPECT_TRUE(net.calls.empty());
    EXPECT_EQ(Events("canShowHighInterstitial").size(), 1u);
    Ads().canShowHighInterstitialAdPrice(12.5f);
    EXPECT_EQ(Counts("canShowHighInterstitial"), (std::vector<std::string>{"1", "3"}));

    net.calls.clear();
    net.highRewardReady = false;
    EXPECT_FALSE(Ads().canShowHighRewardAdPrice(3));
    // The reward query preloads rewarded videos only, so neither interstitial call may appear
    // here.
    EXPECT_EQ(net.calls, (std::vector<std::string>{"preloadReward"}));
    EXPECT_EQ(Events("canShowHighReward").at(0).parameters->at("canShowHighReward"), "False");
}

TEST_F(AdManagerTest, AnInterstitialWithoutAListenerStillRunsTheCloseWrapper) {
    settings.preloadAdAfterClose = true;
    FakeNetwork& net = InitWithOneNetwork();
    int shown = 0, closed = 0;
    Ads().SetInterstitialShowAction([&] { ++shown; });
    Ads().SetInterstitialCloseAction([&] { ++closed; });
    // A second registration adds to the first instead of replacing it. The different steps, 1 and
    // 10, make a sum of 11 possible only if each action ran once.
    Ads().SetInterstitialCloseAction([&] { closed += 10; });

    Ads().ShowInterstitialWithKey(nullptr, "CloseRedPacketWaitOpen");
    // The caller passed no listener, so the one the network holds is the manager's own wrapper.
    // The rest of the test dereferences it, hence the assertion.
    ASSERT_TRUE(net.lastListener);
    EXPECT_EQ(net.lastPosition, "CloseRedPacketWaitOpen");
    EXPECT_TRUE(Ads().isShowInterstitial);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Events("Interstitial_RequestShow").size(), 1u);
    EXPECT_EQ(rt::Prefs::Instance().GetInt(AdManager::kInterstitialShowCountKey), 1);

    // Leaves out the preload from the start, so the count of 1 below can only come from the close.
    net.calls.clear();
    net.lastListener->onClose("A-interstitial");
    EXPECT_EQ(closed, 11) << "both registered close actions";
    EXPECT_EQ(net.Count("preloadInterstitial 1080x1920"), 1) << "preload after close";
    EXPECT_FALSE(Ads().isShowInterstitial);
    EXPECT_EQ(Ads().shownCounts().interstitial, 1);

    // A dismissal runs the preload but not the close actions.
    Ads().ShowImageInterstitialWithKey(nullptr, "p");
    EXPECT_EQ(net.calls.back(), "showImageInterstitial");
    net.lastListener->onDissmiss("A-image");
    EXPECT_EQ(closed, 11);
    EXPECT_FALSE(Ads().isShowInterstitial);
    // Image interstitials have their own counters, in memory and in the preferences, apart from
    // the plain ones.
    EXPECT_EQ(Ads().shownCounts().imageInterstitial, 1);
    EXPECT_EQ(rt::Prefs::Instance().GetInt(AdManager::kImageInterstitialShowCountKey), 1);
}

TEST_F(AdManagerTest, OnlyARewardsCloseRunsTheCloseActionAndTheCloseHandler) {
    FakeNetwork& net = InitWithOneNetwork();
    // The close handler must be initialised before the first show; its work is seen below through
    // the "OpenRewardAdTimes" preference.
    VexaGames::ad::RewardAdCloseHandler::Instance().Init(settings);
    int closeActions = 0;
    Ads().SetRewardCloseAction([&] { ++closeActions; });
    std::vector<std::string> heard;
    // Builds a fresh listener for each show. The callbacks write to the shared list, so the order
    // of what the caller hears can be checked across both shows.
    auto listener = [&] {
        auto l = std::make_shared<AdShowListener>();
        l->onCloseListener =
            VexaGames::ad::TTListenerParams3::Function([&](const std::string& id, double price) {
                heard.push_back("close " + id + " " + std::to_string(int(price)));
            });
        l->onDissmissListener = VexaGames::ad::TTListenerParams1::Function(
            [&](const std::string& id) { heard.push_back("dismiss " + id); });
        return l;
    };

    Ads().ShowRewardBasedVideoWithKey(listener(), "openRedPacket");
    EXPECT_TRUE(Ads().isShowReward);
    net.lastListener->onDissmiss("A-reward");
    EXPECT_EQ(heard, (std::vector<std::string>{"dismiss A-reward"}));
    EXPECT_EQ(closeActions, 0);
    // A dismissal reaches the caller's listener and ends the showing state, but neither the close
    // action nor the close handler runs, so this stays 0.
    EXPECT_EQ(rt::Prefs::Instance().GetInt("OpenRewardAdTimes"), 0);
    EXPECT_FALSE(Ads().isShowReward);

    Ads().ShowRewardBasedVideoWithKey(listener(), "openRedPacket");
    net.lastListener->onClose("A-reward", 2.0);
    EXPECT_EQ(heard.back(), "close A-reward 2");
    EXPECT_EQ(closeActions, 1);
    EXPECT_EQ(rt::Prefs::Instance().GetInt("OpenRewardAdTimes"), 1);
    // Shows are counted when requested, however they end: the dismissed one and the closed one
    // make 2, while the close handler counted 1.
    EXPECT_EQ(rt::Prefs::Instance().GetInt(AdManager::kRewardShowCountKey), 2);
    EXPECT_EQ(Events("RewardVideo_ReqeustShow").size(), 2u);
    EXPECT_EQ(Ads().shownCounts().reward, 2);
}

TEST_F(AdManagerTest, FailuresInCallbacksAreLoggedAndTheWrapperGoesOn) {
    FakeNetwork& net = InitWithOneNetwork();
    VexaGames::ad::RewardAdCloseHandler::Instance().Init(settings);
    auto listener = std::make_shared<AdShowListener>();
    listener->onCloseListener = VexaGames::ad::TTListenerParams3::Function(
        [](const std::string&, double) { throw std::runtime_error("caller broke"); });
    // Both the show action and the caller's close callback throw. The test expects the request to
    // go out and the close handler to count regardless.
    Ads().SetRewardShowAction([] { throw std::runtime_error("show action broke"); });
    Ads().ShowRewardBasedVideoWithKey(listener, "p");
    ASSERT_EQ(net.Count("showReward"), 1) << "a failing show action does not stop the request";
    net.lastListener->onClose("id");
    EXPECT_TRUE(log.Contains("caller broke"));
    EXPECT_EQ(rt::Prefs::Instance().GetInt("OpenRewardAdTimes"), 1);
    EXPECT_FALSE(Ads().isShowReward);

    // A failing close action skips the close handler (one guarded block), not the rest.
    Ads().SetRewardCloseAction([] { throw std::runtime_error("close action broke"); });
    Ads().ShowRewardBasedVideoWithKey(nullptr, "p");
    net.lastListener->onClose("id");
    EXPECT_TRUE(log.Contains("close action broke"));
    // Still 1 from the first show: the close action threw before the handler's turn. The showing
    // flag is cleared all the same, so a later show is not blocked by a stale state.
    EXPECT_EQ(rt::Prefs::Instance().GetInt("OpenRewardAdTimes"), 1);
    EXPECT_FALSE(Ads().isShowReward);
}

TEST_F(AdManagerTest, WithoutAnAdapterOnlyTheBannerWishIsKept) {
    GameSeams::Reset();
    GameSeams::ShowBannerAd();  // the game controller asks on creation, before any configuration
    EXPECT_TRUE(Ads().NeedShowBanner());
    EXPECT_TRUE(Ads().isShowBanner);
    // With no adapter the queries answer false and the show requests are dropped before anything
    // is tracked or counted, as the empty event list and the zero count confirm.
    EXPECT_FALSE(Ads().canShowRewardAd());
    EXPECT_FALSE(Ads().canShowInterstitialAd());
    Ads().ShowRewardBasedVideoWithKey(nullptr, "p");
    Ads().ShowInterstitialWithKey(nullptr, "p");
    Ads().showSplash();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(rt::Prefs::Instance().GetInt(AdManager::kRewardShowCountKey), 0);
    EXPECT_FALSE(Ads().isShowReward);
    EXPECT_FALSE(Ads().IsFirstShowSplash());

    FakeNetwork& net = InitWithOneNetwork();
    // The banner asked for before the start is requested once the first adapter exists, without a
    // second call by the game.
    EXPECT_EQ(net.Count("showBanner"), 1) << "the wish from before InitAd";
    Ads().hideBanner();
    EXPECT_FALSE(Ads().NeedShowBanner());
    EXPECT_EQ(net.calls.back(), "hideBanner");
}

TEST_F(AdManagerTest, TheBackgroundPreloadRepeatsByTheIntervalReadEachTime) {
    // An interval of 0 means one preload at start and no repeat, so 300 frames later each kind
    // still stands at 1.
    settings.adLoadInterval = 0;
    FakeNetwork& net = InitWithOneNetwork();
    for (int i = 0; i < 300; ++i) engine.Frame();
    EXPECT_EQ(net.Count("preloadReward"), 1);
    EXPECT_EQ(net.Count("preloadInterstitial 1080x1920"), 1);
    EXPECT_EQ(net.Count("preloadImageInterstitial"), 1);

    // A second InitAd starts a fresh pair, with the interval now 1 s: 0, 1, 2 s, ...
    settings.adLoadInterval = 1;
    Ads().InitAd({Fake("B")}, &settings);
    // The new fake is appended at index 1. The list keeps the first one too, so `net` can still be
    // checked at the end.
    FakeNetwork& second = *networks.at(1);
    for (int i = 0; i < 150; ++i) engine.Frame();  // 2.5 s at 60 frames a second
    // Preloads fall at 0, 1 and 2 s, which makes three within 2.5 s.
    EXPECT_EQ(second.Count("preloadReward"), 3);
    // The wait that began at 2 s still runs out and gives a fourth preload at 3 s. Only then is
    // the 0 read, and the loop ends.
    settings.adLoadInterval = 0;
    for (int i = 0; i < 300; ++i) engine.Frame();
    EXPECT_EQ(second.Count("preloadReward"), 4) << "the interval is read after each preload";
    EXPECT_EQ(net.Count("preloadReward"), 1) << "the old adapter is no longer asked";
}

TEST_F(AdManagerTest, ManualPreloadNeedsTheConfigurationsSwitch) {
    FakeNetwork& net = InitWithOneNetwork();
    net.calls.clear();
    Ads().preloadADIngoreReady();
    EXPECT_TRUE(net.calls.empty());
    // Switched on after the start, so the manager has to read it at the time of the call.
    settings.openManualADLoad = true;
    Ads().preloadADIngoreReady();
    // The image request carries no ignoreReady mark, unlike the other two.
    EXPECT_EQ(net.calls, (std::vector<std::string>{"preloadReward ignoreReady",
                                                   "preloadInterstitial 1080x1920 ignoreReady",
                                                   "preloadImageInterstitial"}));
    EXPECT_TRUE(log.Contains("doPreloadReward isIgnoreReady"));
}

// Adds a real canvas and rects to the ad fixture, so the native ad's position is computed from an
// actual layout. The screen size is set before any canvas is created.
class AdManagerNativeTest : public AdTest {
  protected:
    AdManagerNativeTest() {
        rt::Screen::SetSize(1080, 1920);
        rt::RegisterUIComponents();
    }
    // A 600 × 300 slot on an overlay canvas, `offset` from the screen centre.
    rt::UiRect* Slot(rt::Vec2 offset) {
        rt::SceneObject* canvas = engine.scene().CreateObject("Canvas");
        canvas->AddComponent<rt::UiRect>();
        canvas->AddComponent<rt::Canvas>();
        rt::SceneObject* panel = engine.scene().CreateObject("Panel", canvas);
        // The panel is as large as the screen, and the slot's default anchors sit at its centre,
        // so the slot's place is its offset from the screen centre.
        panel->AddComponent<rt::UiRect>()->SetSize({1080, 1920});
        rt::SceneObject* slot = engine.scene().CreateObject("Slot", panel);
        auto* rect = slot->AddComponent<rt::UiRect>();
        rect->SetSize({600, 300});
        rect->SetPlace(offset);
        return rect;
    }
};

TEST_F(AdManagerNativeTest, TheSlotBecomesTopLeftPixelsWithTheBoundAndOffScreenIsOnlyLogged) {
    FakeNetwork& net = InitWithOneNetwork();
    Ads().showNative(Slot({0, 0}), 0, 0, "ReceiveGoldWindow");
    // Centred on 1080 × 1920: left is 540 - 300 = 240, and top is 960 - 150 = 810.
    EXPECT_EQ(net.lastNative, (std::vector<float>{240, 810, 600, 300}));
    EXPECT_TRUE(Ads().isShowingNative);
    EXPECT_FALSE(log.Contains("原生的播放位置可能有误"));

    // 200 px up: the top moves up; the left is mirrored about the centre.
    Ads().showNative(Slot({100, 200}), 10, 1, "ReceiveGoldWindow");
    // The slot spans 340 to 940 across, so mirrored its left is 1080 - 940 = 140, and its top is
    // 960 - 200 - 150 = 610. The bound of 10 is added to both and taken off the width and the
    // height.
    EXPECT_EQ(net.lastNative, (std::vector<float>{150, 620, 590, 290}));

    net.calls.clear();
    // The slot spans -460 to 140, mirrored 940 to 1540, which runs past the 1080 edge.
    Ads().showNative(Slot({-700, 0}), 0, 0, "ReceiveGoldWindow");
    EXPECT_TRUE(log.Contains("原生的播放位置可能有误！请及时修复"));
    EXPECT_EQ(net.calls, (std::vector<std::string>{"showNative"})) << "the ad is still asked for";

    Ads().showLastNative();
    // One call from the off-screen request and one from the repeat, counted since the list was
    // cleared.
    EXPECT_EQ(net.Count("showNative"), 2);
    Ads().hideNative();
    EXPECT_FALSE(Ads().isShowingNative);
    EXPECT_EQ(net.calls.back(), "hideNative");
}

TEST_F(AdManagerTest, TheCompositeFallsBackInOrderAndPreloadsEveryNetwork) {
    AdConfig a = Fake("A"), b = Fake("B"), c = Fake("C", false);
    Ads().InitAd({a, b, c}, &settings);
    ASSERT_EQ(networks.size(), 3u);
    // The fakes stand in the order of the configurations, which is also the order in which the
    // networks are tried.
    FakeNetwork &na = *networks[0], &nb = *networks[1], &nc = *networks[2];
    EXPECT_EQ(na.calls.front(), "init A A-key");
    na.rewardReady = false;
    EXPECT_TRUE(Ads().canShowRewardAd());
    Ads().ShowRewardBasedVideoWithKey(nullptr, "p");
    EXPECT_EQ(na.Count("showReward"), 0);
    EXPECT_EQ(nb.Count("showReward"), 1);
    // Showing goes to the first network that is ready, but preloading went to A and B alike.
    EXPECT_EQ(na.Count("preloadReward"), 1);
    EXPECT_EQ(nb.Count("preloadReward"), 1);
    EXPECT_EQ(nc.Count("preloadReward"), 0) << "C serves no rewarded videos";

    nb.rewardReady = false;
    EXPECT_FALSE(Ads().canShowRewardAd()) << "C is never asked";
    Ads().ShowRewardBasedVideoWithKey(nullptr, "p");
    EXPECT_EQ(nb.Count("showReward"), 1) << "no network can serve: dropped";
    Ads().showBannerAd();
    EXPECT_EQ(na.Count("showBanner") + nb.Count("showBanner"), 1) << "the first banner network";
    Ads().hideBanner();
    EXPECT_EQ(na.Count("hideBanner") + nb.Count("hideBanner"), 2) << "every banner network";
}

TEST_F(AdManagerTest, AFirstConfigurationWithoutAdapterIsSkippedButSavedAndItsSplashFlagsRule) {
    AdConfig unknown;
    unknown.adID = "nosuch";
    AdConfig b = Fake("B");
    b.enableSplash = true;
    Ads().InitAd({unknown, b}, &settings);
    EXPECT_TRUE(log.Has(rt::LogType::Error, "AdAdapter is Null![adID=nosuch]"));
    // Only B produced a network, so it sits at index 0 although its configuration came second.
    ASSERT_EQ(networks.size(), 1u);
    // The skipped configuration still counts as the first: it is the one saved, and its splash
    // flag decides whether a splash is shown.
    EXPECT_EQ(Ads().FirstAdConfig()->adID, "nosuch");
    EXPECT_EQ(AdManager::LoadStoredConfig()->adID, "nosuch");
    EXPECT_EQ(networks[0]->Count("showSplash"), 0) << "the first configuration has no splash";
    EXPECT_FALSE(VexaGames::ad::ReenterAd::IsInstantiated());

    // The flag is now set on a configuration that has no adapter of its own, so the splash falls
    // to B, and the re-entry ad comes into being with it.
    unknown.enableSplash = true;
    Ads().InitAd({unknown, b}, &settings);
    ASSERT_EQ(networks.size(), 2u);
    EXPECT_EQ(networks[1]->Count("showSplash"), 1) << "shown by the first splash network";
    EXPECT_TRUE(Ads().IsFirstShowSplash());
    ASSERT_TRUE(VexaGames::ad::ReenterAd::IsInstantiated());
    EXPECT_TRUE(VexaGames::ad::ReenterAd::Instance()->StateListener());
}

TEST_F(AdManagerTest, TheStoredCopyReadsBackAndBadCopiesGiveNone) {
    EXPECT_FALSE(AdManager::LoadStoredConfig());
    rt::Prefs::Instance().SetString(AdManager::SAVE_CONFIG_NAME, "");
    EXPECT_FALSE(AdManager::LoadStoredConfig());
    // No parse error is logged up to this point, so the match after the loop must come from the
    // broken copies.
    EXPECT_FALSE(log.Contains("解析本地广告配置出错"));
    // Broken syntax, valid JSON that is not an object, and a field of the wrong type.
    for (const char* garbage : {"{not json", "[1, 2]", R"({"adID": 5})"}) {
        rt::Prefs::Instance().SetString(AdManager::SAVE_CONFIG_NAME, garbage);
        EXPECT_FALSE(AdManager::LoadStoredConfig()) << garbage;
    }
    EXPECT_TRUE(log.Contains("解析本地广告配置出错"));

    AdConfig c = Fake("A");
    c.percentWeight = 7;
    c.atadInfoParameters = {"revenue"};
    AdManager::SaveConfig(c);
    auto stored =
        rt::json::Json::parse(rt::Prefs::Instance().GetString(AdManager::SAVE_CONFIG_NAME));
    // The number of saved fields; adding or dropping one in the configuration's record changes it.
    EXPECT_EQ(stored.size(), 35u);
    auto back = AdManager::LoadStoredConfig();
    ASSERT_TRUE(back);
    // Comparing the serialised text covers all recorded fields at once, including the two set
    // above.
    EXPECT_EQ(rt::json::ToString(*back), rt::json::ToString(c));
}

TEST_F(AdManagerTest, PreProcessHandsTheStoredOrBuiltInSplashOverOnce) {
    std::vector<std::string> calls;
    Ads().SetPreSplashAction([&](const std::string& splash, const std::string& app,
                                 const std::string& slot, const std::string& source) {
        // Joining the four arguments in order also catches a swap between them.
        calls.push_back(splash + "|" + app + "|" + slot + "|" + source);
    });
    // Nothing stored yet: the built-in configuration's first network, the mediation
    // network, serves no splash.
    Ads().PreProcess();
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(Ads().FirstAdConfig());
    EXPECT_EQ(Ads().FirstAdConfig()->adID, "max");

    AdConfig stored = Fake("S");
    stored.enableSplash = true;
    stored.splashID = "splash";
    stored.app_id = "app";
    stored.slot_id = "slot";
    stored.adsourceId = "source";
    VexaGames::ad::AdManager::SaveConfig(stored);
    Ads().PreProcess();
    ASSERT_EQ(calls, (std::vector<std::string>{"splash|app|slot|source"}));
    // The stored configuration is unchanged, yet a second call hands nothing over.
    Ads().PreProcess();
    EXPECT_EQ(calls.size(), 1u);

    AdConfig b = Fake("B");
    b.enableSplash = true;
    Ads().InitAd({b}, &settings);
    // The hand-over is remembered across InitAd, so B shows no splash even though its own flag is
    // set.
    EXPECT_EQ(networks[0]->Count("showSplash"), 0) << "the pre-splash was the start-up splash";
}

}  // namespace
}  // namespace brimo::test
