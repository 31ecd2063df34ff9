/*
 * Plays a red packet through its cycle against a scripted server and a fake ad network: check,
 * grant, wait-open panel, video, opening, closing, money flight. A test sets the answers with
 * Grant and Pays, starts the layer with Start, calls the layer's handlers and lets frames or
 * seconds pass before it looks at panels, labels, balances and counted requests. An answer has to
 * be in place before the call that sends its request. The settings store and the request record
 * outlive a single layer, so tests that loop over cases wipe the store, destroy the layer and
 * compare with counts taken beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/AdAdapterRegistry.h"
#include "ads/AdManager.h"
#include "ads/AdSeams.h"
#include "ads/BrimoADManager.h"
#include "config/DefaultGameConfig.h"
#include "platform/Format.h"
#include "platform/LanguageLocalizationManager.h"
#include "red_packet/RedPacketADListener.h"
#include "runtime/core/Scene.h"
#include "runtime/storage/Prefs.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiRect.h"
#include "tests/ads/AdTestSupport.h"
#include "tests/red_packet/RewardLayerFixture.h"

namespace {

using brimo::test::FakeNetwork;
using brimo::test::RecordingListener;
using rt::LogType;
using vexa::RedEnvelopeManager;
using vexa::RedPacketConfig;

/// The layer logged in as player 42 with a chosen balance, a reward server whose look/ad and
/// cash answers the test sets, and a fake ad network behind the real ad façade and glue.
class OpeningCycleTest : public brimo::test::RewardLayerFixture {
  protected:
    // The order matters: the base fixture comes first, the ad seams are reset before this test
    // hooks its own, and the adapter is registered before InitAd, which creates it and so fills
    // `network`. The closing assertion stops a test whose ad chain was not built, since later
    // lines use `network` without a check.
    void SetUp() override {
        RewardLayerFixture::SetUp();
        VexaGames::ad::AdSeams::Reset();
        // The hook collects the tips in a member so that a test can count them. It captures
        // `this`, so it must be taken off before the fixture dies.
        VexaGames::ad::AdSeams::showGameTips = [this](const std::string& t) {
            adTips.push_back(t);
        };
        // The ad manager is one instance for the whole process; a count left by an earlier test
        // would carry over into this one.
        BrimoADManager::Instance().noAdTipsCount = 0;
        // The factory keeps its own reference to the adapter it hands out, so the tests steer and
        // question the same object that the ad manager uses.
        VexaGames::ad::AdAdapterRegistry::Register("FakeAdAdapter", [this] {
            network = std::make_shared<FakeNetwork>();
            return network;
        });
        VexaGames::Config::AdConfig ad;
        ad.adID = "fake";
        ad.appID = "A";
        ad.enableReward = ad.enableInterstitial = true;
        ad.rewardID = "A-reward";
        ad.interstitialID = "A-interstitial";
        VexaGames::ad::AdManager::Instance()->InitAd({ad}, &adSettings);
        ASSERT_NE(network, nullptr);
    }
    // Undoes SetUp before the base fixture goes: both the adapter factory and the tip hook hold
    // `this`, which is invalid once the test object is destroyed.
    void TearDown() override {
        VexaGames::ad::AdAdapterRegistry::Unregister("FakeAdAdapter");
        VexaGames::ad::AdSeams::Reset();
        RewardLayerFixture::TearDown();
    }

    /// Logs the layer in with `sumCash`; `tweak` changes the configuration first.
    RedEnvelopeManager* Start(float sumCash,
                              const std::function<void(RedPacketConfig&)>& tweak = {},
                              std::shared_ptr<vexa::RedPacketListener> with = {}) {
        // The login answer is set before StartLayer, because the login goes out while the layer
        // starts. The gold list is an empty array in a string and not left out: a login without a
        // list stops before it reports success.
        Answer("login/v2", {200, R"({"id": 42, "goldList": "[]", "sumCash": )" +
                                     std::to_string(sumCash) + "}"});
        RedPacketConfig config = Config();
        // Debug lines are written only with this switch on, and some tests look for them in the
        // log.
        config.debugOn = true;
        if (tweak) tweak(config);
        // An empty `with` means the recording listener, so passing nullptr to Start does not give
        // a layer without a listener.
        manager = StartLayer(with ? with : listener, config);
        // The domestic texts are those of a Chinese-language device.
        if (manager && !config.isAbroad) manager->isCN = true;
        return manager;
    }
    // Scripts the server's answer to a check: whether the player now holds a packet. It sends
    // nothing itself; CheckRedPacket does.
    void Grant(bool granted) {
        Answer("look/ad/v2",
               {200, granted ? R"({"hasRedPacket": true})" : R"({"hasRedPacket": false})"});
    }
    // Scripts the answer to an opening. `redMoney` is what the packet held, `sumCash` the balance
    // with it included, so a packet of 0.37 on a balance of 2 is Pays(0.37f, 2.37f). `more` tells
    // the layer that it holds the next packet already, so that one needs no asking.
    void Pays(float redMoney, float sumCash, bool more = false) {
        Answer("cash/v2", {200, R"({"redMoney": )" + std::to_string(redMoney) + R"(, "sumCash": )" +
                                    std::to_string(sumCash) + R"(, "hasRedPacket": )" +
                                    (more ? "true" : "false") + "}"});
    }
    /// One check of the board, with the frames that answer it.
    void Check() {
        manager->CheckRedPacket();
        Frames(3);
    }
    // Both counts run over the whole test, across layers; a test with several cases subtracts what
    // was there before.
    std::size_t Asks() { return SeenAt("/api/look/ad/v2").size(); }
    std::size_t Opens() { return SeenAt("/api/cash/v2").size(); }
    // Reads the panel's own flag, so a hidden parent does not matter, and takes a missing panel as
    // not active.
    bool Active(const rt::Ref<rt::SceneObject>& panel) { return panel && panel->activeOwn(); }
    /// Opens the held packet as the listener would after the reward, and closes the panel.
    void OpenAndClose() {
        // Calls the manager directly, past the listener, so no ad is involved. The three frames
        // bring the cash answer; each 0.3 s outlasts a panel's pop-out, which takes about 11
        // frames of 0.02 s, or 0.22 s.
        manager->OpenRedPacket();
        Frames(3);
        Seconds(0.3);  // the wait-open panel has popped out
        manager->CloseRedEnvelope();
        Seconds(0.3);
    }
    int Interstitials() const { return network ? network->Count("showInterstitial") : 0; }

    // One recorder serves the layers a test starts, so its calls pile up over the cases unless the
    // test clears them.
    std::shared_ptr<RecordingListener> listener = std::make_shared<RecordingListener>();
    RedEnvelopeManager* manager = nullptr;
    VexaGames::Config::DefaultGameConfig adSettings;
    // Null until InitAd runs the registered factory.
    std::shared_ptr<FakeNetwork> network;
    std::vector<std::string> adTips;
};

// A refusal chooses the next interval by the balance: 0.3 counts as a new player and waits 15 s,
// 2.0 waits 30 s. The first ask needs no wait at all.
TEST_F(OpeningCycleTest, TheFirstCheckAsksAtOnceAndARefusalSetsTheNextWait) {
    struct Case {
        float balance;
        double wait;  // the first interval for a new player, else the fail interval
    };
    for (const Case& c : {Case{0.3f, 15}, Case{2.0f, 30}}) {
        SCOPED_TRACE(c.balance);
        // Player id, balances and counters live in the store, so wiping it makes each case a fresh
        // install.
        rt::Prefs::Instance().DeleteAll();
        Grant(false);
        const std::size_t before = Asks();
        Start(c.balance);
        ClearLog();
        Check();
        ASSERT_EQ(Asks(), before + 1) << "the interval starts at 0";
        EXPECT_EQ(LastBody("/api/look/ad/v2")["currentPassedID"], -1);
        EXPECT_TRUE(LoggedLine(LogType::Log, "CheckRedEnvelope"));
        EXPECT_EQ(manager->currRedPacketInterval, c.wait);
        EXPECT_FALSE(manager->isShowingRedEnvelope());

        // For the 15 s case the second check comes about 14 s after the first and must stay
        // silent; the third comes about 15.1 s after it, the frames of the checks included, and
        // asks.
        Seconds(c.wait - 1);
        Check();
        EXPECT_EQ(Asks(), before + 1) << "too early";
        Seconds(1);
        Check();
        EXPECT_EQ(Asks(), before + 2);
        // The old layer has to be gone before the next case starts its own.
        rt::Destroy(&manager->object());
        Frame();
    }
}

// MakeLayer builds the layer without Init. A grant is waiting on the server, so an ask sent by
// mistake would be answered and counted. The check is called on `layer` because the Check helper
// uses `manager`, which only Start sets.
TEST_F(OpeningCycleTest, NothingIsCheckedBeforeInit) {
    RedEnvelopeManager* layer = MakeLayer();
    Grant(true);
    layer->CheckRedPacket();
    Frames(3);
    EXPECT_EQ(Asks(), 0u);
}

// Follows one granted packet along a single time line: shown, put away, reminded of, opened, and
// the next ask. The waits are measured from the check that asked, not from the closing or the
// opening.
TEST_F(OpeningCycleTest, AGrantWaitsToBeOpenedAndIsRemindedOfUntilThen) {
    Grant(true);
    Start(2.0f);
    Check();
    ASSERT_TRUE(manager->isHaveRedCash);
    EXPECT_TRUE(Active(manager->waitOpen));
    EXPECT_TRUE(manager->isShowingRedEnvelope()) << "the board takes no touches";
    EXPECT_TRUE(manager->getAD->activeOwn()) << "the icon behind the panel";
    EXPECT_EQ(listener->calls.back(), "onShowWaitOpen");
    // The grant itself sets the 50 s interval, before the packet is opened.
    EXPECT_EQ(manager->currRedPacketInterval, 50);
    EXPECT_EQ(manager->waitOpenDesc->text(), "恭喜发财,大吉大利")
        << "a balance of 2 opens with a video: no \"tap to claim\" for a first packet";

    // The close button comes after two seconds of real time, whatever the time scale.
    rt::Time::SetScale(0.25f);
    EXPECT_FALSE(manager->waitOpenClose->object().activeOwn());
    // 1.9 s and then 0.2 s straddle the two-second mark. At a scale of 0.25 these 2.1 s are only
    // about 0.5 s of game time, so a button driven by scaled time would still be hidden at the
    // end.
    Seconds(1.9);
    EXPECT_FALSE(manager->waitOpenClose->object().activeOwn());
    Seconds(0.2);
    EXPECT_TRUE(manager->waitOpenClose->object().activeOwn());
    // The scale is global, and the waits below count on normal speed.
    rt::Time::SetScale(1);

    manager->CloseRedEnvelope();
    Seconds(0.3);
    EXPECT_FALSE(Active(manager->waitOpen));
    EXPECT_FALSE(manager->isShowingRedEnvelope());
    EXPECT_TRUE(manager->getAD->activeOwn()) << "held";

    // Reminders: 10 s after the asking check nothing, 25 s after it the panel again.
    Seconds(10 - 2.4);
    // The 2.4 s taken off are the 1.9, 0.2 and 0.3 s already spent, so this check falls about 10 s
    // after the ask, too early for a reminder.
    Check();
    EXPECT_FALSE(Active(manager->waitOpen));
    Seconds(15);
    Check();
    EXPECT_TRUE(Active(manager->waitOpen));
    // Two more checks have run by now, yet the count stays at one: while a packet is held, a check
    // can only remind.
    EXPECT_EQ(Asks(), 1u) << "no ask while a packet is held";
    manager->CloseRedEnvelope();
    Seconds(0.3);

    // Opened 25.5 s after the ask: the next ask comes 50 s after the asking check.
    Pays(0.37f, 2.37f);
    OpenAndClose();
    EXPECT_FALSE(manager->isHaveRedCash);
    EXPECT_TRUE(manager->getCash->activeOwn());
    // With the frames of the calls in between, this check comes about 49.6 s after the ask and the
    // next one about 50.7 s after it, on either side of the 50 s interval.
    Seconds(50 - 26.5);
    Check();
    EXPECT_EQ(Asks(), 1u);
    Seconds(1);
    Check();
    EXPECT_EQ(Asks(), 2u);
}

// With isForceOpenRed off, a reminder does not bring the wait-open panel back. A packet drops in
// at the top, rests a moment and vanishes into the icon, which stays on because the packet is
// still held.
TEST_F(OpeningCycleTest, WithoutForcedOpeningAReminderReplaysTheFlyIn) {
    Grant(true);
    Start(2.0f, [](RedPacketConfig& c) { c.isForceOpenRed = false; });
    Check();
    manager->CloseRedEnvelope();
    Seconds(21);
    // Calls the manager instead of Check, whose three frames would move the packet before its
    // starting height of 452 is read.
    manager->CheckRedPacket();
    EXPECT_FALSE(Active(manager->waitOpen));
    EXPECT_TRUE(Active(manager->haveOne));
    EXPECT_EQ(manager->haveOne->transform().localPosition().y, 452);
    Seconds(0.52);
    // The drop covers 200 units, from 452 to 252, in about half a second; the tolerance of 1
    // leaves room for the last step.
    EXPECT_NEAR(manager->haveOne->transform().localPosition().y, 252, 1);
    Seconds(1.1);
    EXPECT_FALSE(Active(manager->haveOne)) << "landed in the icon";
    EXPECT_TRUE(manager->getAD->activeOwn());
}

// With isADSuccessCountTime on, the 50 s interval is set by the opening and not by the grant.
// Until then the interval stays at 0, and the held packet is what keeps further checks from
// asking.
TEST_F(OpeningCycleTest, WithTheOpeningRestartingTheClockTheAskLeavesTheIntervalAlone) {
    Grant(true);
    Start(2.0f, [](RedPacketConfig& c) { c.isADSuccessCountTime = true; });
    Check();
    EXPECT_EQ(manager->currRedPacketInterval, 0) << "the grant leaves it";
    Pays(0.37f, 2.37f);
    OpenAndClose();
    EXPECT_EQ(manager->currRedPacketInterval, 50);
    // OpenAndClose has used about 0.6 s since the opening, so this check comes at about 49.6 s and
    // is refused; the one after the next wait comes past 50 s and asks.
    Seconds(49);
    Check();
    EXPECT_EQ(Asks(), 1u);
    Seconds(1.5);
    Check();
    EXPECT_EQ(Asks(), 2u);
}

// Each closing of the wait-open panel adds one to a stored count, which decides about
// interstitials and, at the third closing, raises onRedPacketCloseCount and starts again at 0.
TEST_F(OpeningCycleTest, ClosingTheWaitOpenPanelCountsShowsInterstitialsAndRaisesTheEvent) {
    struct Case {
        int interval;
        int interstitials;  // over three closings
    };
    // Of the closings 1, 2 and 3, an interval of 1 matches all three and an interval of 2 only the
    // second. Both -1 and 0 turn the interstitials off.
    for (const Case& c : {Case{1, 3}, Case{2, 1}, Case{-1, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.interval);
        rt::Prefs::Instance().DeleteAll();
        // The recorder is shared by the cases, and the counts below must cover this case alone.
        listener->calls.clear();
        Grant(true);
        Start(2.0f, [&](RedPacketConfig& cfg) { cfg.abroadCloseRedCpInterval = c.interval; });
        const int before = Interstitials();
        Check();
        for (int closing = 1; closing <= 3; ++closing) {
            manager->CloseRedEnvelope();
            Seconds(0.3);
            // The third closing is left out here because the event resets the count to 0, not 3;
            // that is checked after the loop.
            if (closing < 3) {
                EXPECT_EQ(RedEnvelopeManager::RedPacketCloseCount(), closing);
                manager->GetADHandler();  // a tap on the icon brings the panel back
                EXPECT_TRUE(Active(manager->waitOpen));
            }
        }
        EXPECT_EQ(Interstitials() - before, c.interstitials);
        if (c.interstitials > 0) EXPECT_EQ(network->lastPosition, "CloseRedPacketWaitOpen");
        EXPECT_EQ(RedEnvelopeManager::RedPacketCloseCount(), 0) << "reset by the event";
        EXPECT_EQ(std::count(listener->calls.begin(), listener->calls.end(), "onCloseWaitOpen"), 3);
        // The count event comes last, after the onCloseWaitOpen of the same closing.
        EXPECT_EQ(listener->calls.back(), "onRedPacketCloseCount");
        EXPECT_EQ(
            std::count(listener->calls.begin(), listener->calls.end(), "onRedPacketCloseCount"), 1);

        // An opening resets the count too.
        manager->GetADHandler();
        manager->CloseRedEnvelope();
        Seconds(0.3);
        // The count is raised to 1 first, so the 0 after the opening shows a reset by the opening
        // and not what the event left behind.
        EXPECT_EQ(RedEnvelopeManager::RedPacketCloseCount(), 1);
        Pays(0.37f, 2.37f);
        manager->GetADHandler();
        OpenAndClose();
        // OpenAndClose ends by closing the opened packet. That closing does not count, or the
        // value would be 1.
        EXPECT_EQ(RedEnvelopeManager::RedPacketCloseCount(), 0);
        rt::Destroy(&manager->object());
        Frame();
    }
}

// The event comes with the fifth opening. The running count then goes to -1, which marks it as
// spent, so openings 6 to 10 raise nothing while the total goes on to 10.
TEST_F(OpeningCycleTest, TheOpenEventFiresOnceAtTheConfiguredOpening) {
    Start(2.0f);
    // Each answer says that another packet is held, so the loop can open ten in a row without a
    // check in between.
    Pays(0.37f, 2.37f, true);
    ClearLog();
    for (int opening = 1; opening <= 10; ++opening) {
        OpenAndClose();
        const auto events =
            std::count(listener->calls.begin(), listener->calls.end(), "onRedPacketOpenCount");
        EXPECT_EQ(events, opening < 5 ? 0 : 1) << "after opening " << opening;
    }
    EXPECT_EQ(RedEnvelopeManager::RedPacketOpenAllCount(), 10);
    EXPECT_EQ(RedEnvelopeManager::RedPacketOpenCount(), -1);
    EXPECT_TRUE(LoggedLine(LogType::Log, "红包领取累计达5次 触发事件"));
    EXPECT_EQ(manager->waitOpenDesc->text(), "恭喜发财,大吉大利") << "no longer a first packet";
}

// Counters stored at the largest int stay there: an opening and a closing count on without
// wrapping to a negative number.
TEST_F(OpeningCycleTest, CountersAtTheLargestIntSaturate) {
    // One more than this value would overflow a signed int, which C++ leaves undefined, so the
    // layer has to stop at the limit instead of adding. The counter keys carry no player id, so
    // values set before the login still hold after it.
    constexpr int kMax = std::numeric_limits<int>::max();
    RedEnvelopeManager::SetRedPacketOpenAllCount(kMax);
    RedEnvelopeManager::SetRedPacketOpenCount(kMax);
    RedEnvelopeManager::SetRedPacketCloseCount(kMax);
    Grant(true);
    Start(2.0f);
    Check();
    manager->CloseRedEnvelope();
    Seconds(0.3);
    // The stored count is far beyond the event's number and never equals it, yet the closing still
    // resets it. A comparison for equality alone would leave it stuck.
    EXPECT_EQ(RedEnvelopeManager::RedPacketCloseCount(), 0) << "past any event number: reset";
    Pays(0.37f, 2.37f);
    manager->GetADHandler();
    OpenAndClose();
    EXPECT_EQ(RedEnvelopeManager::RedPacketOpenAllCount(), kMax);
    EXPECT_EQ(RedEnvelopeManager::RedPacketOpenCount(), kMax);
}

// Both ways end at 2.37; they differ in when the balance is stored. Without the flight this
// happens as the packet opens, with it when the money lands after the panel is closed.
TEST_F(OpeningCycleTest, TheBalanceIsPaidAtOnceOrAtTheEndOfTheMoneyFlight) {
    for (bool effect : {false, true}) {
        SCOPED_TRACE(effect ? "with the flight" : "without it");
        rt::Prefs::Instance().DeleteAll();
        Grant(true);
        Start(2.0f, [&](RedPacketConfig& c) { c.showGetEffect = effect; });
        Check();
        Pays(0.37f, 2.37f);
        manager->OpenRedPacket();
        Frames(3);
        ASSERT_TRUE(Active(manager->haveOpen));
        EXPECT_EQ(manager->currRedNum->text(), "0.37元");
        // The panel states the server's balance; with the flight the head-up label gets it
        // when the money lands, and meanwhile it is on its way.
        EXPECT_EQ(manager->allRedNum->text(), "<color=#FDD7AE><size=80>2.37</size></color>");
        EXPECT_EQ(manager->allRedNum->transform().localPosition().y, 14);
        EXPECT_EQ(RedEnvelopeManager::GetPlayerMoney(), effect ? 2.0f : 2.37f);
        // The difference is held in cents: 2.37 less 2.00 gives 37 still to come.
        EXPECT_EQ(manager->MoneyOnItsWay(), effect ? 37 : 0);
        // The missing amount is reckoned from the balance the server stated, 100 - 2.37 = 97.63,
        // even while the stored balance is still 2.
        EXPECT_EQ(manager->haveOpenCashTips->text(), "再赚97.63元即可以提现");
        Seconds(0.6);
        EXPECT_FALSE(Active(manager->waitOpen)) << "popped out";

        ClearLog();
        manager->CloseRedEnvelope();
        Seconds(0.3);
        EXPECT_FALSE(Active(manager->haveOpen));
        EXPECT_FALSE(manager->isShowingRedEnvelope());
        // Closing the panel starts the flight. The log was cleared just before, so the line can
        // only come from this closing.
        EXPECT_EQ(LoggedLine(LogType::Log, "显示红包领取特效"), effect);
        EXPECT_EQ(Active(manager->getPacketEffectObj), effect);
        if (effect) {
            EXPECT_EQ(manager->getPacketEffectText->text(), "0.37");
            EXPECT_EQ(RedEnvelopeManager::GetPlayerMoney(), 2.0f) << "not yet";
            // The flight ends in two stages: after about 1.1 s the packet is gone, and within
            // another 0.9 s the amount has vanished too and the balance is stored.
            Seconds(1.1);
            EXPECT_FALSE(Active(manager->getPacketEffectObj));
            EXPECT_LT(manager->getPacketEffectImgBgRotate, -55) << "the glow turned";
            Seconds(0.9);
            EXPECT_FALSE(manager->getPacketEffectText->object().activeOwn());
        }
        EXPECT_EQ(RedEnvelopeManager::GetPlayerMoney(), 2.37f);
        EXPECT_EQ(manager->MoneyOnItsWay(), 0);
        EXPECT_FALSE(manager->isHaveGetRedPacket);
        rt::Destroy(&manager->object());
        Frame();
    }
}

// A balance stated while a packet's money is still flying is newer: the flight's landing
// shows it, never the packet's older total.
TEST_F(OpeningCycleTest, ABalanceStatedDuringTheMoneyFlightIsNotTakenBack) {
    // The later balance of 5 arrives half a second into the flight and cancels the 37 cents still
    // under way. The 3 s that follow outlast the flight, so a landing that still stored its old
    // total would show up as 237 cents instead of 500.
    Grant(true);
    Start(2.0f, [&](RedPacketConfig& c) { c.showGetEffect = true; });
    Check();
    Pays(0.37f, 2.37f);
    manager->OpenRedPacket();
    Frames(3);
    manager->CloseRedEnvelope();
    Seconds(0.5);
    manager->SetPlayerMoney(5.0f, false);  // a later answer's balance
    EXPECT_EQ(manager->MoneyOnItsWay(), 0);
    Seconds(3);
    EXPECT_EQ(RedEnvelopeManager::GetPlayerCents(), 500);
}

// With 0.3 the game's own listener opens the packet at once: one cash request and no rewarded
// video. The cash answer is set before WaitOpenHandler because that call already sends the
// request.
TEST_F(OpeningCycleTest, TheGamesListenerOpensANewPlayersPacketWithoutAnAd) {
    Grant(true);
    Start(0.3f, {}, std::make_shared<RedPacketADListener>());
    Check();
    Pays(0.4f, 0.7f);
    manager->WaitOpenHandler();
    Frames(3);
    EXPECT_EQ(network->Count("showReward"), 0);
    EXPECT_EQ(Opens(), 1u);
    EXPECT_TRUE(Active(manager->haveOpen));
}

// The panel promises what Open does: a new player's packet opens without a video, so
// neither its text nor the line below the button asks for one.
TEST_F(OpeningCycleTest, OnlyAPacketThatNeedsAVideoSaysSo) {
    // Looks the text up at the time of the call, after Start, since the table's language depends
    // on the variant that is running.
    const auto loc = [](const char* key) {
        return vexa::LanguageLocalizationManager::GetInstance()->GetString(key);
    };
    struct Case {
        bool abroad;
        float balance;
        bool video;
    };
    // The balance decides about the video, the variant about where it is mentioned, so both
    // balances run in both variants.
    for (const Case& c : {Case{false, 0.3f, false}, Case{false, 2.0f, true},
                          Case{true, 0.3f, false}, Case{true, 2.0f, true}}) {
        SCOPED_TRACE(std::string(c.abroad ? "abroad" : "domestic") + ", balance " +
                     std::to_string(c.balance));
        rt::Prefs::Instance().DeleteAll();
        Grant(true);
        Start(c.balance, [&](RedPacketConfig& config) { config.isAbroad = c.abroad; });
        Check();
        ASSERT_TRUE(Active(manager->waitOpen));
        ASSERT_TRUE(manager->waitOpenHint);
        // Abroad the text itself asks for the video; at home the line below the button does.
        EXPECT_EQ(manager->waitOpenHint->activeOwn(), c.video && !c.abroad);
        if (c.abroad)
            EXPECT_EQ(manager->waitOpenDesc->text(),
                      loc("receivedreward") + "\n" + loc(c.video ? "watchvideo" : "tapToOpen"));
        else
            EXPECT_EQ(manager->waitOpenDesc->text(),
                      c.video ? "恭喜发财,大吉大利"
                              : "<size=84><color=#F7E5CF>恭喜!\n\n</color></size>"
                                "<size=50><color=#F7E5CF>你获得<size=58><color="
                                "#FFF000><b>新手专属红包!</b></color></size>\n"
                                "点击立即领取</color></size>");
        rt::Destroy(&manager->object());
        Frame();
    }
}

// The same listener with a balance of 2 goes through the video. Three states are checked in turn:
// no video ready, video shown but not finished, video finished; only the last sends the cash
// request.
TEST_F(OpeningCycleTest, OtherwiseThePacketOpensWhenTheRewardedVideoIsEarned) {
    Grant(true);
    Start(2.0f, {}, std::make_shared<RedPacketADListener>());
    Check();
    Pays(0.37f, 2.37f);

    network->rewardReady = false;
    manager->WaitOpenHandler();
    Frames(3);
    EXPECT_EQ(adTips.size(), 1u) << "the ad glue's tip";
    EXPECT_EQ(Opens(), 0u);
    EXPECT_TRUE(Active(manager->waitOpen)) << "open for another try";

    network->rewardReady = true;
    manager->WaitOpenHandler();
    Frames(3);
    ASSERT_EQ(network->Count("showReward"), 1);
    EXPECT_EQ(network->lastPosition, "openRedPacket");
    EXPECT_EQ(Opens(), 0u) << "not before the reward";
    // The test plays the network's part and reports the end of the video, under the reward ID set
    // in SetUp.
    network->lastListener->onClose("A-reward", 0);
    Frames(3);
    EXPECT_EQ(Opens(), 1u);
    EXPECT_TRUE(Active(manager->haveOpen));
}

// Once a video has been watched, a failed request must not cost a second one. The layer remembers
// that this packet is paid for and only repeats the request.
TEST_F(OpeningCycleTest, AnUnansweredOpenRequestIsSentAgainWithoutAnAd) {
    Grant(true);
    Start(2.0f, {}, std::make_shared<RedPacketADListener>());
    Check();
    Pays(0.37f, 2.37f, true);
    // This opening bypasses the listener, so no video is counted yet. Its answer grants the next
    // packet, which the check after 21 s brings up without an ask.
    OpenAndClose();
    ASSERT_EQ(Opens(), 1u);

    // The next packet's request fails: the panel stays, and Open sends it again at once.
    Seconds(21);
    Check();
    ASSERT_TRUE(Active(manager->waitOpen));
    Answer("cash/v2", {500, ""});
    manager->WaitOpenHandler();
    network->lastListener->onClose("A-reward", 0);
    Frames(3);
    EXPECT_EQ(Opens(), 2u);
    EXPECT_TRUE(Active(manager->waitOpen));
    EXPECT_EQ(network->Count("showReward"), 1);

    // A count above 0 lets the test see that a repeated request, once answered, resets the closing
    // count like any other opening.
    RedEnvelopeManager::SetRedPacketCloseCount(2);
    Pays(0.2f, 2.57f);
    manager->WaitOpenHandler();
    Frames(3);
    EXPECT_EQ(Opens(), 3u);
    EXPECT_EQ(network->Count("showReward"), 1) << "no second ad";
    EXPECT_EQ(RedEnvelopeManager::RedPacketCloseCount(), 0);
    EXPECT_TRUE(Active(manager->haveOpen));
}

TEST_F(OpeningCycleTest, WithoutAListenerOpenDoesNothing) {
    Grant(true);
    Start(2.0f, {}, nullptr);
    // Start has put the recording listener in place of the nullptr, so the listener is removed
    // here.
    manager->redPacketListener.reset();
    Check();
    manager->WaitOpenHandler();
    Frames(3);
    EXPECT_EQ(Opens(), 0u);
    EXPECT_TRUE(Active(manager->waitOpen));
}

TEST_F(OpeningCycleTest, TheOneShotActionsOfACheckRunAtTheNextMaskChanges) {
    Grant(true);
    Start(2.0f);
    std::vector<std::string> ran;
    manager->AddRedPacketCloseAction([&] { ran.push_back("standing close"); });
    manager->CheckRedPacket([&] { ran.push_back("open"); }, [&] { ran.push_back("close"); });
    Frames(3);
    manager->CloseRedEnvelope();
    Seconds(0.3);
    manager->GetADHandler();
    manager->CloseRedEnvelope();
    Seconds(0.3);
    // The first closing runs only the one-shot action, which takes the place of the standing one
    // for that change. The second closing finds no one-shot action left and runs the standing one.
    EXPECT_EQ(ran, (std::vector<std::string>{"open", "close", "standing close"}));
}

TEST_F(OpeningCycleTest, TheAbroadVariantShowsDollars) {
    Grant(true);
    Start(2.0f, [](RedPacketConfig& c) { c.isAbroad = true; });
    Check();
    Pays(0.37f, 2.37f);
    manager->OpenRedPacket();
    Frames(3);
    EXPECT_EQ(manager->currRedNum->text(), "+$0.37");
    // The expected line is built from the same table entry, so the check holds for whichever
    // language the table has loaded.
    EXPECT_EQ(
        manager->allRedNum->text(),
        VexaGames::Utils::Format(
            "<color=#F2740E>" + vexa::LanguageLocalizationManager::GetInstance()->GetString("yue") +
                "</color>",
            {"$2.37"}));
    // Its own title, and the balance below the amount rather than on it.
    EXPECT_EQ(manager->haveOpenTitle->text(),
              vexa::LanguageLocalizationManager::GetInstance()->GetString("gongxi"));
}

// The balance line's colour is for the art behind it: pale on the red of an opened packet at
// home, brown or orange on the light part of the balance panel and of the opened one abroad.
// The header's red reaches exactly as far as the texts drawn on it.
TEST_F(OpeningCycleTest, TheAmountAndTheBalanceSitOnTheArtTheirColoursAreFor) {
    // Own vertical span of what a label draws (its glyphs), or of a rect, in the panel's space.
    auto inkSpan = [](rt::Text& text) {
        const rt::Rect own = text.object().GetComponent<rt::UiRect>()->rect();
        const float base = text.transform().localPosition().y + own.y;
        // The bounds start the wrong way round, so a label without glyphs gives a low above its
        // high. The assertion on the balance below catches that; otherwise an empty label could
        // pass.
        float low = 1e9f, high = -1e9f;
        for (const rt::LaidGlyph& g : text.layout().glyphs) {
            low = std::min(low, base + g.min.y);
            high = std::max(high, base + g.max.y);
        }
        return std::pair{low, high};
    };
    auto rectSpan = [](rt::UiRect& rect) {
        const float y = rect.transform().localPosition().y;
        return std::pair{y + rect.rect().y, y + rect.rect().y + rect.rect().height};
    };
    struct Case {
        bool abroad, balancePanel;
        bool balanceOnHeader;
    };
    // Only the opened packet at home carries the balance on the red header; in the other three
    // cases the balance has to lie wholly below it.
    for (const Case& c : {Case{false, false, true}, Case{false, true, false},
                          Case{true, false, false}, Case{true, true, false}}) {
        SCOPED_TRACE(std::string(c.abroad ? "abroad" : "domestic") +
                     (c.balancePanel ? ", balance panel" : ", opened packet"));
        rt::Prefs::Instance().DeleteAll();
        Grant(true);
        Start(2.0f, [&](RedPacketConfig& config) { config.isAbroad = c.abroad; });
        // The balance panel opens without any packet, so there is no check and no answer to wait
        // for here, and no amount to compare at the end.
        if (c.balancePanel) {
            manager->GetCashHandler();
        } else {
            Check();
            Pays(0.37f, 2.37f);
            manager->OpenRedPacket();
        }
        Frames(3);
        // Lets the pop animations end before anything is measured.
        Seconds(0.6);
        ASSERT_TRUE(Active(manager->haveOpen));
        ASSERT_TRUE(manager->haveOpenHeader);
        Frame();
        const auto [headerLow, headerHigh] = rectSpan(*manager->haveOpenHeader);
        const auto [balanceLow, balanceHigh] = inkSpan(*manager->allRedNum);
        ASSERT_LT(balanceLow, balanceHigh) << "the balance is drawn";
        if (c.balanceOnHeader)
            EXPECT_TRUE(balanceLow >= headerLow && balanceHigh <= headerHigh)
                << "balance " << balanceLow << ".." << balanceHigh << ", header " << headerLow
                << ".." << headerHigh;
        else
            EXPECT_LE(balanceHigh, headerLow) << "balance " << balanceLow << ".." << balanceHigh;
        const auto [titleLow, titleHigh] = inkSpan(*manager->haveOpenTitle);
        EXPECT_TRUE(titleLow >= headerLow && titleHigh <= headerHigh) << "the title is on red";
        if (!c.balancePanel) {
            const auto [amountLow, amountHigh] = inkSpan(*manager->currRedNum);
            EXPECT_TRUE(amountLow >= headerLow && amountHigh <= headerHigh)
                << "amount " << amountLow << ".." << amountHigh;
            // Heights grow upwards, so the top of the balance may touch the bottom of the amount
            // but not reach above it.
            EXPECT_TRUE(balanceHigh <= amountLow) << "the balance is below the amount";
        }
        rt::Destroy(&manager->object());
        Frame();
    }
}

}  // namespace
