/*
 * Checks what a player is told when no ad can be shown, and when the action tied to an ad runs.
 * BrimoADManager is one instance for the whole process, so its noAdTipsCount is shared by the
 * tests, and AdTest sets it to zero before each. Most tests set up no network, so every request
 * fails and its tip lands in `tips` through the showGameTips seam. The last test uses a fake
 * network and ends each ad by calling the listener the fake kept.
 */
#include <gtest/gtest.h>

#include "ads/BrimoADManager.h"
#include "desktop/plugins/DesktopPlugins.h"
#include "platform/PlatformComponents.h"
#include "platform/PlatformInfo.h"
#include "runtime/net/HttpSystem.h"
#include "tests/ads/AdScenarioSupport.h"
#include "tests/support/PostPeer.h"
#include "tests/ads/AdTestSupport.h"

namespace brimo::test {
namespace {

using VexaGames::Utils::PlatformFacts;
using VexaGames::Utils::SystemLanguage;

PlatformFacts Speaking(SystemLanguage language) {
    PlatformFacts facts;
    facts.systemLanguage = language;
    return facts;
}

class BrimoADManagerTest : public AdTest {
  protected:
    BrimoADManager& Glue() { return BrimoADManager::Instance(); }
};

TEST_F(BrimoADManagerTest, AChineseDeviceIsToldToRestartAfterTheConfiguredNumberOfTips) {
    FactsScope chinese(Speaking(SystemLanguage::ChineseSimplified));
    int rewarded = 0;
    // No network is set up, so each call fails and adds 1 to the count. Calls 1 to 15 ask the
    // player to try later, and the 16th suggests a restart.
    for (int i = 0; i < 16; ++i) Glue().ShowRewardVideo("openRedPacket", [&] { ++rewarded; });
    ASSERT_EQ(tips.size(), 16u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(tips[i], "视频还没准备好，请稍后再试") << i;
    EXPECT_EQ(tips[15], "视频还没准备好，请尝试重启游戏");
    EXPECT_EQ(Glue().noAdTipsCount, 16);
    EXPECT_EQ(rewarded, 0);

    Glue().noAdTipsCount = 0;
    VexaGames::ad::AdSeams::isNetworkReachable = [] { return false; };
    Glue().ShowRewardVideo("openRedPacket");
    EXPECT_EQ(tips.back(), "连接失败，请检查您的网络");

    FactsScope traditional(Speaking(SystemLanguage::ChineseTraditional));
    // One more failure makes 16, past the limit. The network is still reported unreachable from
    // the step above, so the restart tip shows that the count is looked at first.
    Glue().noAdTipsCount = 15;
    Glue().ShowRewardVideo("openRedPacket");
    EXPECT_EQ(tips.back(), "视频还没准备好，请尝试重启游戏") << "the limit before the network";
}

// Unless a test says otherwise, the network state is the run's HTTP client's: a Chinese
// device that could not reach its servers is told to check its network, one that could is
// told to try again later.
TEST_F(BrimoADManagerTest, TheNoAdTipFollowsWhetherTheRunsLastExchangeReachedItsServer) {
    FactsScope chinese(Speaking(SystemLanguage::ChineseSimplified));
    auto& http = engine.AddSystem(std::make_unique<rt::HttpSystem>(rt::HttpSystem::Delivery::Lockstep));
    RefusedPort refused;
    PostPeer peer;
    struct Step {
        std::string url;
        const char* tip;
    };
    // The refused exchange comes first, so the second step also shows that a later answer clears
    // the earlier failure. Two failures stay far below the restart limit, which would otherwise
    // decide the tip.
    for (const Step& step :
         {Step{"http://127.0.0.1:" + std::to_string(refused.port()) + "/config", "连接失败，请检查您的网络"},
          Step{peer.Url("/config"), "视频还没准备好，请稍后再试"}}) {
        http.client().Send(rt::HttpRequest::Get(step.url));
        engine.Frame();  // lockstep: the exchange has finished
        Glue().ShowRewardVideo("openRedPacket");
        ASSERT_FALSE(tips.empty());
        EXPECT_EQ(tips.back(), step.tip) << step.url;
    }
}

TEST_F(BrimoADManagerTest, OtherLanguagesGetTheLocalisedTip) {
    auto backend = std::make_shared<rt::java::DesktopJavaBackend>();
    rt::java::JavaBridge::SetBackend(backend);
    brimo::DesktopPluginSettings desktop;
    desktop.lang = "en";
    brimo::RegisterDesktopPlugins(*backend, desktop);
    VexaGames::Utils::RegisterPlatformComponents();
    Glue().ShowRewardVideo("openRedPacket");
    // The backend is shared by the process and a failing ASSERT leaves the test at once, so it is
    // taken away before the checks.
    rt::java::JavaBridge::SetBackend(nullptr);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0], "No video available right now. Please try again later.");
}

TEST_F(BrimoADManagerTest, AFailedInterstitialWithoutTipsStillCounts) {
    FactsScope chinese(Speaking(SystemLanguage::Chinese));
    // Leaving out the second argument means no tip, the same as false.
    Glue().ShowInterstitialWithKey("p");
    Glue().ShowInterstitialWithKey("p", false);
    EXPECT_TRUE(tips.empty());
    EXPECT_EQ(Glue().noAdTipsCount, 2);
    Glue().ShowInterstitialWithKey("p", true);
    EXPECT_EQ(tips, (std::vector<std::string>{"视频还没准备好，请稍后再试"}));
    EXPECT_EQ(Glue().noAdTipsCount, 3);
}

TEST_F(BrimoADManagerTest, TheActionRunsOnTheAdsCloseOnlyAndAFoundAdResetsTheCount) {
    FakeNetwork& net = InitWithOneNetwork();
    Glue().noAdTipsCount = 7;
    int paid = 0;
    Glue().ShowRewardVideo("openRedPacket", [&] { ++paid; });
    EXPECT_EQ(Glue().noAdTipsCount, 0) << "even if the player then leaves without the reward";
    EXPECT_EQ(net.lastPosition, "openRedPacket");
    // Each show replaces lastListener, so an ad is ended here before the next one is requested.
    net.lastListener->onDissmiss("A-reward");
    EXPECT_EQ(paid, 0);
    Glue().ShowRewardVideo("openRedPacket", [&] { ++paid; });
    net.lastListener->onError("A-reward", "failed to show");
    EXPECT_EQ(paid, 0);
    Glue().ShowRewardVideo("openRedPacket", [&] { ++paid; });
    net.lastListener->onClose("A-reward");
    EXPECT_EQ(paid, 1);
    // One event per reward request, whether the ad was dismissed, failed or closed.
    EXPECT_EQ(Events("CanShowReward").size(), 3u) << "asked with tracking";

    int closed = 0;
    Glue().ShowInterstitialWithKey("p", false, [&] { ++closed; });
    net.lastListener->onDissmiss("A-interstitial");
    EXPECT_EQ(closed, 0) << "a network that reports only the dismissal runs no action";
    Glue().ShowInterstitialWithKey("p", false, [&] { ++closed; });
    net.lastListener->onClose("A-interstitial");
    EXPECT_EQ(closed, 1);

    net.rewardReady = false;
    Glue().ShowRewardVideo("openRedPacket", [&] { ++paid; });
    EXPECT_EQ(Glue().noAdTipsCount, 1);
    // Still 3 after four requests: the last one was stopped by the readiness check, never reached
    // the network, and took the count from 0 to 1.
    EXPECT_EQ(net.Count("showReward"), 3);
}

}  // namespace
}  // namespace brimo::test
