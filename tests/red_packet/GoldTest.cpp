/*
 * Plays the gold reward through from login to balance: a merge check takes an amount from the
 * server's list, coins carry it to the counter, and an exhausted list is reported and replaced.
 * Each test scripts the peer's answers before the step that sends the request, then moves
 * simulated time on with frames and compares balance, keeper, requests and toasts. The keeper and
 * the stored preferences are shared state, so tests that loop over cases clear or destroy what the
 * previous pass left. The later tests cover bubble gold and the windows, which read the same
 * balances.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/Format.h"
#include "red_packet/GoldInfoWindow.h"
#include "red_packet/GoldListManager.h"
#include "net/Requests.h"
#include "red_packet/ReceiveGoldWindow.h"
#include "runtime/core/Scene.h"
#include "runtime/storage/Prefs.h"
#include "runtime/ui/Button.h"
#include "net/TipsManager.h"
#include "red_packet/RedPacketTexts.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiRect.h"
#include "tests/red_packet/GoldLayerFixture.h"
#include "ui_framework/GameUIManager.h"

namespace {

using nlohmann::json;
using vexa::GoldInfoWindow;
using vexa::GoldListManager;
using vexa::GoldPlane;
using vexa::RedEnvelopeManager;
using brimo::test::PeerAnswer;
using vexa::uiframework::GameUIManager;

class GoldTest : public brimo::test::GoldLayerFixture {
  protected:
    GoldListManager& Keeper() { return GoldListManager::Instance(); }
    // The balance as booked, without coins still in flight, which is why the tests read it both
    // before and after a landing.
    static std::int64_t Gold() { return RedEnvelopeManager::GetPlayerGold(); }
};

// One timeline measured from t0 with a 3 second interval. The extra check at 2.6 s falls after the
// flight but inside the interval, so the two reasons for refusing a check are tested apart.
TEST_F(GoldTest, MergesAtZeroOneFourAndEightSecondsPayFiveThenTenThenAskWithTheCountUsed) {
    RedEnvelopeManager* manager =
        Login(R"({"id": 7, "currentGold": 0, "goldList": "[5, 10]"})", GoldConfig(3));
    ASSERT_TRUE(manager->isConnectServer());
    // 999 is far from the 15 earned locally, so the end of the test can tell a balance taken from
    // the server from one added up here.
    Answer("gold/list", {200, R"({"currentGold": 999, "goldList": [20]})"});
    const double t0 = Now();

    // The front amount, 5, leaves the list as soon as the check is accepted, while the balance
    // waits for the landing. The position passed in becomes the flight's target.
    manager->CheckGold({1, 2, 0});
    EXPECT_TRUE(Keeper().isAddingGold) << "5 flies";
    EXPECT_EQ(Keeper().remainList, std::vector<int>{10});
    EXPECT_TRUE(LoggedLine(rt::LogType::Log, "ShowGoldReward1:5"));
    EXPECT_EQ(Gold(), 0) << "added when the coins land";

    RunUntil(t0 + 1);
    // Kept to show that a refused check leaves the time of the last accepted one alone; otherwise
    // frequent merges could put off the next reward again and again.
    const auto firstShown = Keeper().lastShowDateTime;
    manager->CheckGold({3, 4, 0});
    EXPECT_EQ(Keeper().useCount, 1) << "ignored";
    EXPECT_EQ(Keeper().lastShowDateTime, firstShown);
    EXPECT_EQ(Keeper().endPos, (rt::Vec3{1, 2, 0}));

    RunUntil(t0 + 2.42);
    EXPECT_EQ(Gold(), 5) << "the flight ends within 2.4 s";
    EXPECT_FALSE(Keeper().isAddingGold);
    RunUntil(t0 + 2.6);
    manager->CheckGold({3, 4, 0});
    EXPECT_EQ(Keeper().useCount, 1) << "within 3 s of the last accepted check";

    RunUntil(t0 + 4);
    // Accepted because 4 s have passed since t0. Had the refused check at 2.6 s restarted the
    // interval, only 1.4 s would have passed and this one would be refused too.
    manager->CheckGold({5, 6, 0});
    EXPECT_TRUE(Keeper().isAddingGold) << "10 flies";
    EXPECT_TRUE(Keeper().remainList.empty());
    EXPECT_EQ(Keeper().endPos, (rt::Vec3{5, 6, 0}));
    RunUntil(t0 + 6.42);
    EXPECT_EQ(Gold(), 15);

    RunUntil(t0 + 8);
    // Using up the list sends nothing by itself; the request goes out with the next check that
    // finds the list empty.
    ASSERT_TRUE(SeenAt("/api/gold/list").empty());
    manager->CheckGold({7, 8, 0});
    EXPECT_TRUE(Keeper().isSendMsg);
    Frames(3);
    const auto asked = SeenAt("/api/gold/list");
    ASSERT_EQ(asked.size(), 1u);
    // The report carries the balance 5 + 10 = 15 and the number of amounts used, 2, both taken
    // before the answer changes them.
    EXPECT_EQ(json::parse(asked[0].body), json({{"userID", 7}, {"currentGold", 15}, {"useCount", 2}}));
    EXPECT_FALSE(Keeper().isSendMsg);
    // The answer resets the count, and the check that was waiting at once takes 20 from the new
    // list, so the count is 1 and not 0.
    EXPECT_EQ(Keeper().useCount, 1) << "the new list's first amount is on its way";
    EXPECT_TRUE(Keeper().isAddingGold);
    EXPECT_EQ(Gold(), 999) << "the server's figure, which holds the two amounts reported";
    // 999 from the server plus the 20 that lands now makes 1019.
    RunFor(2.42);
    EXPECT_EQ(Gold(), 1019) << "and the new amount, once it landed";
}

TEST_F(GoldTest, AMergeDuringAFlightAZeroAmountAndAFailedListRequest) {
    // An interval of 0 takes the pause out of play, so only a flight or a pending request can hold
    // back a check here.
    RedEnvelopeManager* manager =
        Login(R"({"id": 7, "currentGold": 3, "goldList": "[0, 7]"})", GoldConfig(0));

    manager->CheckGold({1, 1, 0});
    EXPECT_FALSE(Keeper().isAddingGold) << "0 is consumed without a flight";
    EXPECT_EQ(Gold(), 3);
    // A frame passes before counting, to give any coins a chance to appear in the scene.
    Frame();
    EXPECT_EQ(CoinsInFlight(), 0);

    manager->CheckGold({2, 2, 0});
    ASSERT_TRUE(Keeper().isAddingGold);
    // The time and the target are both compared after the refused merge, so a flight under way can
    // be neither restarted nor redirected.
    const auto shown = Keeper().lastShowDateTime;
    RunFor(0.5);
    EXPECT_GT(CoinsInFlight(), 0);
    manager->CheckGold({9, 9, 0});
    EXPECT_EQ(Keeper().lastShowDateTime, shown) << "a merge during the flight is ignored";
    EXPECT_EQ(Keeper().endPos, (rt::Vec3{2, 2, 0}));
    RunFor(2);
    // The starting 3 plus the 7 that landed; the 0 used before added nothing.
    EXPECT_EQ(Gold(), 10);
    EXPECT_EQ(CoinsInFlight(), 0) << "every coin landed and went";

    // Both amounts are used, so the next check has to ask the server, which answers with an error.
    Answer("gold/list", {500, ""});
    manager->CheckGold({3, 3, 0});
    Frames(3);
    EXPECT_FALSE(Keeper().isSendMsg) << "a failed request frees the next check";
    EXPECT_EQ(Toast(), RedEnvelopeManager::kNetworkErrorTips);
    // This answer names no currentGold, so the balance stays at 10 and only the 4 is added once it
    // lands, giving 14.
    Answer("gold/list", {200, R"({"goldList": [4]})"});
    manager->CheckGold({3, 3, 0});
    Frames(3);
    // Two requests in all: the failed one and its repeat.
    EXPECT_EQ(SeenAt("/api/gold/list").size(), 2u) << "and it asks again";
    RunFor(2.42);
    EXPECT_EQ(Gold(), 14);
}

// Gold used and not reported when the game ends is reported by the next run before its login:
// the login hands out a new list, and the server would never learn of the old one's amounts.
TEST_F(GoldTest, AfterARestartTheUnreportedCountIsReportedBeforeTheLogin) {
    // Runs the restart twice: once with the report answered, once with a first report refused,
    // which must hold the login back until a later report succeeds.
    for (bool reportFails : {false, true}) {
        SCOPED_TRACE(reportFails ? "the first report fails" : "the report is answered");
        // Preferences outlive the restart on purpose, so each pass has to begin by wiping those of
        // the previous one.
        rt::Prefs::Instance().DeleteAll();
        RedEnvelopeManager* manager =
            Login(R"({"id": 7, "currentGold": 100, "goldList": "[5, 10]"})", GoldConfig(0));
        manager->CheckGold({0, 0, 0});
        RunFor(2.5);
        ASSERT_EQ(Gold(), 105);
        manager->CheckGold({0, 0, 0});  // 10 flies when the game ends
        // The key begins with the player's id. The count already includes the 10 in flight,
        // although the balance is still 105, so the amount is not lost to the server when the game
        // ends now.
        EXPECT_EQ(rt::Prefs::Instance().GetInt("7PlayerGoldUseCount"), 2) << "stored";

        Restart();
        // Requests from before the restart stay in the record; this index marks where the new
        // run's begin.
        const std::size_t seen = Seen().size();
        // The refusal comes with status 200 and a body that is not JSON, so the status alone does
        // not tell whether the report went through.
        Answer("gold/list", reportFails ? PeerAnswer{200, "TIPS:busy"}
                                        : PeerAnswer{200, R"({"currentGold": 115, "goldList": [20]})"});
        // The login's list [1] differs from the report's [20], so the list left at the end shows
        // which answer was kept.
        Answer("login/v2", {200, R"({"id": 7, "currentGold": 115, "goldList": "[1]"})"});
        MakeCounter();
        manager = StartLayer({}, GoldConfig(0));
        Frames(2);  // the report's answer sends the login
        if (reportFails) {
            EXPECT_FALSE(manager->isConnectServer()) << "the login waits for the report";
            Answer("gold/list", {200, R"({"currentGold": 115, "goldList": [20]})"});
            std::make_shared<vexa::CGLookAd>(-1)->SendMessage(5000);  // asks for a login
            Frames(4);
        }
        std::vector<std::string> paths;
        for (std::size_t i = seen; i < Seen().size(); ++i) paths.push_back(Seen()[i].path);
        // These two requests are not part of the order under test and are dropped before the paths
        // are compared.
        std::erase(paths, "/api/cash/record/v2");
        std::erase(paths, "/api/look/ad/v2");
        const std::vector<std::string> reportThenLogin = {"/api/gold/list", "/api/login/v2"};
        std::vector<std::string> expected = reportThenLogin;
        // A refused report is sent again, so the expected order becomes report, report, login.
        if (reportFails) expected.insert(expected.begin(), "/api/gold/list");
        EXPECT_EQ(paths, expected);
        // The balance of 105 holds only the landed 5, yet the count says 2; the count is what
        // tells the server about the amount that never landed.
        EXPECT_EQ(json::parse(SeenAt("/api/gold/list").back().body),
                  json({{"userID", 7}, {"currentGold", 105}, {"useCount", 2}}));
        EXPECT_TRUE(manager->isConnectServer());
        EXPECT_EQ(Gold(), 115) << "the server's figure, the lost coin's 10 included";
        // The old count must end with the report. Carried over to the login's list, it would claim
        // amounts of that list as used.
        EXPECT_EQ(Keeper().useCount, 0);
        EXPECT_EQ(rt::Prefs::Instance().GetInt("7PlayerGoldUseCount"), 0);
        EXPECT_EQ(Keeper().remainList, std::vector<int>{1}) << "the login's list, not the report's";
        rt::Destroy(&manager->object());
        Restart();
    }
}

// A new figure never takes back what the counter shows: gold the server holds that has not
// landed yet (a reported coin in flight, bubble gold whose window is open) is kept apart.
TEST_F(GoldTest, AFigureFromTheServerNeverTakesBackWhatIsShown) {
    RedEnvelopeManager* manager =
        Login(R"({"id": 7, "currentGold": 100, "goldList": "[5]"})", GoldConfig(0));
    manager->CheckGold({0, 0, 0});  // 5 flies
    ASSERT_TRUE(Keeper().isAddingGold);
    // The gold window reports it while it flies; the answer's first amount is added at once.
    Answer("gold/list", {200, R"({"currentGold": 105, "goldList": [7]})"});
    // Sends the report without a merge, while the 5 is still in the air.
    Keeper().SyncGoldData(false);
    Frames(3);
    EXPECT_EQ(Gold(), 107) << "105 less the 5 still flying, and the 7 at once";
    RunFor(2.5);
    EXPECT_EQ(Gold(), 112) << "the 5 landed";

    // A bubble paid 300: the server's figure holds it, the open reward window owes it.
    vexa::BubblePlane* bubble = MakeBubble();
    ASSERT_NE(bubble, nullptr);
    // The login answer above carries no bubble count, so one is set by hand before the bubble is
    // pressed.
    manager->GcLogin.surplusBubbleCount = 1;
    Answer("bubble/receive", {200, R"({"currentGold": 405, "surplusBubbleCount": 0, "gold": 300})"});
    bubble->SetPlaneActive(true);
    bubble->clickBtn->Press();
    Frames(3);
    ASSERT_NE(GameUIManager::GetInstance()->GetUI<vexa::ReceiveGoldWindow>(), nullptr);
    EXPECT_EQ(Gold(), 112) << "405 less the 300 the window owes, and the unreported 7";
    // 412 is 405 plus the 7 now reported, and the list's 0 adds nothing. With the 300 still owed
    // by the window, 412 - 300 keeps the counter at 112.
    Answer("gold/list", {200, R"({"currentGold": 412, "goldList": [0]})"});
    Keeper().SyncGoldData(false);
    Frames(3);
    EXPECT_EQ(Gold(), 112);
    // Closing the window sets the owed 300 free: it flies, lands, and brings 112 up to the
    // server's 412.
    GameUIManager::GetInstance()->CloseUI<vexa::ReceiveGoldWindow>();
    RunFor(2.5);
    EXPECT_EQ(Gold(), 412) << "the server's figure once everything landed";
}

TEST_F(GoldTest, WithTheGoldSwitchOffMergesLeaveTheListAndTheCounterStaysHidden) {
    vexa::RedPacketConfig off = GoldConfig(0);
    // Only the switch differs from a normal setup; the interval is 0, so the pause cannot be what
    // stops the merge.
    off.abroad_isGoldPlaneEnable = false;
    RedEnvelopeManager* manager = Login(R"({"id": 7, "goldList": "[5]"})", off);
    GoldPlane* counter = GoldPlane::LastInstance();
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(counter->isInit);
    // The counter exists and is initialised even when switched off; only its contents are
    // inactive.
    EXPECT_FALSE(counter->allObj->activeOwn());
    manager->CheckGold({0, 0, 0});
    EXPECT_EQ(Keeper().remainList, std::vector<int>{5});
    EXPECT_EQ(Keeper().useCount, 0);

    // Switched on, the counter shows the balance from the login on.
    rt::Destroy(&counter->object());
    // The old counter and manager are destroyed first, so the second login is judged on its own
    // objects.
    rt::Destroy(&manager->object());
    Frame();
    Login(R"({"id": 7, "currentGold": 12, "goldList": "[5]"})", GoldConfig(0));
    counter = GoldPlane::LastInstance();
    ASSERT_NE(counter, nullptr);
    EXPECT_TRUE(counter->allObj->activeOwn());
    EXPECT_EQ(counter->moneyNum->text(), "12");
    // No frame runs between this call and the comparison, so the label has to follow the balance
    // immediately.
    RedEnvelopeManager::SetPlayerGold(40);
    EXPECT_EQ(counter->moneyNum->text(), "40");
}

// The counter holds its goal and more: seven digits stay whole, inside the label's own place
// and clear of its button, in a smaller font when they must.
TEST_F(GoldTest, TheCounterFitsSevenDigitsBesideItsButton) {
    // Gives a node's left and right edges from its local position and its rectangle. Two such
    // spans can be compared only when both nodes have the same parent.
    auto across = [](rt::SceneObject& node) {
        const rt::Rect r = node.GetComponent<rt::UiRect>()->rect();
        const float x = node.transform().localPosition().x;
        return std::pair{x + r.x, x + r.x + r.width};
    };
    for (bool abroad : {false, true}) {
        vexa::RedPacketConfig config = GoldConfig();
        config.isAbroad = abroad;
        RedEnvelopeManager* manager = Login(R"({"id": 7, "goldList": "[]"})", config);
        GoldPlane* counter = GoldPlane::LastInstance();
        ASSERT_NE(counter, nullptr);
        ASSERT_TRUE(counter->moneyNum && counter->show2Btn);
        // Read once before the loop, so the lower limit of half the size refers to the starting
        // font and not to one already shrunk for a longer figure.
        const int largest = counter->moneyNum->fontSize();
        for (std::int64_t gold : {0LL, 9999LL, 987654LL, 9999999LL}) {
            SCOPED_TRACE(std::string(abroad ? "abroad " : "domestic ") + std::to_string(gold));
            RedEnvelopeManager::SetPlayerGold(gold);
            Frame();
            rt::Text& label = *counter->moneyNum;
            EXPECT_EQ(label.text(), std::to_string(gold)) << "the whole figure";
            EXPECT_LE(label.preferredWidth(), label.uiRect().rect().width);
            EXPECT_GE(label.fontSize(), largest / 2);
            EXPECT_LE(across(label.object()).second, across(counter->show2Btn->object()).first)
                << "clear of the button";
        }
        // The money button holds a large balance the same way.
        manager->SetPlayerMoney(99999.99f, false);
        Frame();
        EXPECT_LE(manager->cashNum->preferredWidth(), manager->cashNum->uiRect().rect().width);
        for (GoldPlane* live : GoldPlane::InstanceList()) rt::Destroy(&live->object());
        rt::Destroy(&manager->object());
        Frame();
    }
}

TEST_F(GoldTest, TheGoldWindowShowsProgressAndOpensTheCashWindowOnlyWhenReached) {
    Login(R"({"id": 7, "goldList": "[]"})", GoldConfig());
    GoldPlane* counter = GoldPlane::LastInstance();
    ASSERT_NE(counter, nullptr);

    // The toast field holds a key that is turned into the expected text further down, and cashType
    // counts only when that key is empty.
    struct Case {
        const char* what;
        std::int64_t gold;
        float money;
        const char* button;
        const char* toast;  // empty: the cash window opens
        int cashType;
    };
    const std::string cash200 = VexaGames::Utils::Format(Loc("cashLimit"), {"200元"});
    // The rows sit around the limits: 999999 is one short of the gold goal and 1000000 meets it
    // exactly, while 150 is enough for the 100 button but not for the 200 one.
    const Case cases[] = {
        {"gold 999999", 999999, 0, "gold", "goldLimit", 0},
        {"gold 1000000", 1000000, 0, "gold", "", 50},
        {"money 150, the 100 button", 0, 150, "money", "", 100},
        {"money 150, the 200 button", 0, 150, "money2", "cashLimit 200", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty toast that is over, so the last toast names this case's only.
        RunFor(3);
        TipsManager::Instance()->ShowTips("");
        RunFor(3);
        CashWindowOpens().clear();
        tracked_.clear();
        // Requests add up over the cases, so each case compares with the number at its own start.
        const std::size_t listRequests = SeenAt("/api/gold/list").size();
        RedEnvelopeManager::SetPlayerGold(c.gold);
        rt::Prefs::Instance().SetFloat(RedEnvelopeManager::PLAYER_MONEY_KEY(), c.money);

        counter->show2Btn->Press();
        ASSERT_EQ(tracked_.size(), 1u);
        EXPECT_EQ(tracked_[0].event, "clickGoldPlane");
        EXPECT_EQ(tracked_[0].parameters,
                  (std::map<std::string, std::string>{
                      {"playerId", "7"},
                      {"playerMoney", RedEnvelopeManager::FloatText(c.money)},
                      {"playerGold", std::to_string(c.gold)}}));
        auto* window = GameUIManager::GetInstance()->GetUI<GoldInfoWindow>();
        ASSERT_NE(window, nullptr);
        vexa::GoldInfoWindowCtrl* ctrl = window->Ctrl();
        EXPECT_EQ(ctrl->goldProgress->text(),
                  "<color=#FFFFFF>" + std::to_string(c.gold) + "</color>/1000000");
        EXPECT_EQ(ctrl->moneyProgress->text(),
                  "<color=#FFFFFF>" + vexa::redpacket::Fixed2(c.money) + "</color>/100");
        EXPECT_EQ(ctrl->moneyProgress2->text(),
                  "<color=#FFFFFF>" + vexa::redpacket::Fixed2(c.money) + "</color>/200");
        EXPECT_EQ(ctrl->moneyProgressTips->text(),
                  VexaGames::Utils::Format(Loc("satisfyWithdraw"), {"100元"}));

        const std::string button = c.button;
        (button == "gold"     ? ctrl->goldCashBtn
         : button == "money" ? ctrl->moneyCashBtn
                             : ctrl->moneyCashBtn2)
            ->Press();
        const std::string toast = c.toast;
        if (toast.empty()) {
            EXPECT_EQ(CashWindowOpens(), std::vector<int>{c.cashType});
            EXPECT_EQ(Toast(), "");
        } else {
            EXPECT_TRUE(CashWindowOpens().empty());
            EXPECT_EQ(Toast(), toast == "goldLimit" ? Loc("goldLimit") : cash200);
        }
        // Lets a request sent by the button reach the peer before the requests are counted.
        Frames(3);
        // Only the gold withdrawal reports the gold first.
        EXPECT_EQ(SeenAt("/api/gold/list").size(), listRequests + (c.cashType == 50 ? 1 : 0));
        ctrl->closeBtn->Press();
        EXPECT_EQ(GameUIManager::GetInstance()->GetUI<GoldInfoWindow>(), nullptr);
        // Closed, the window no longer follows the balances; nothing reaches it.
        RedEnvelopeManager::SetPlayerGold(1);
        rt::Prefs::Instance().SetFloat(RedEnvelopeManager::PLAYER_MONEY_KEY(), 0);
    }
}

TEST_F(GoldTest, TheOpenGoldWindowFollowsBothBalances) {
    RedEnvelopeManager* manager = Login(R"({"id": 7, "goldList": "[]"})", GoldConfig());
    // The window opens before either balance changes, so the texts below can only be right if it
    // updates while open. Money shows two decimals: 12.5 becomes 12.50.
    auto* window = GameUIManager::GetInstance()->OpenUI<GoldInfoWindow>();
    ASSERT_NE(window, nullptr);
    RedEnvelopeManager::SetPlayerGold(250);
    manager->SetPlayerMoney(12.5f, false);
    EXPECT_EQ(window->Ctrl()->goldProgress->text(), "<color=#FFFFFF>250</color>/1000000");
    EXPECT_EQ(window->Ctrl()->moneyProgress->text(), "<color=#FFFFFF>12.50</color>/100");
}

TEST_F(GoldTest, ClosingTheGoldRewardWindowFliesTheBubbleGoldOrAddsItAtOnceWithoutACounter) {
    for (bool counterAlive : {false, true}) {
        SCOPED_TRACE(counterAlive ? "a counter lives" : "no counter alive");
        Login(R"({"id": 7, "currentGold": 100, "goldList": "[]"})", GoldConfig(), counterAlive);
        vexa::BubblePlane* bubble = MakeBubble();
        ASSERT_NE(bubble, nullptr);
        // Fills in the bubble's answer by hand, so the window has 300 to show and pay out without
        // a request to the server.
        bubble->gcBubble.emplace();
        bubble->gcBubble->gold = 300;

        auto* window = GameUIManager::GetInstance()->OpenUI<vexa::ReceiveGoldWindow>();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->Ctrl()->moneyNum->text(), "+300<size=40>" + Loc("gold") + "</size>");
        window->Ctrl()->confirmBtn->Press();
        EXPECT_EQ(GameUIManager::GetInstance()->GetUI<vexa::ReceiveGoldWindow>(), nullptr);
        if (counterAlive) {
            EXPECT_EQ(RedEnvelopeManager::GetPlayerGold(), 100) << "added when the coins land";
            RunFor(2.42);
        }
        // Both passes end at 100 + 300 = 400. Without a counter no time has passed since the
        // press, so the gold must have been added directly.
        EXPECT_EQ(RedEnvelopeManager::GetPlayerGold(), 400);

        for (GoldPlane* counter : GoldPlane::InstanceList()) rt::Destroy(&counter->object());
        rt::Destroy(&bubble->object());
        Frame();
    }
}

}  // namespace

// The ad layer takes the slot's position as its centre, and the medium rectangle the desktop
// and the phone show (300 × 250 dp) must fit the slot, or it covers the confirm button.
TEST_F(GoldTest, TheGoldRewardWindowsAdSlotHoldsAMediumRectangleAboveTheConfirmButton) {
    Login(R"({"id": 7, "currentGold": 100, "goldList": "[]"})", GoldConfig());
    auto* window = GameUIManager::GetInstance()->OpenUI<vexa::ReceiveGoldWindow>();
    ASSERT_NE(window, nullptr);
    Frame();
    const rt::UiRect& slot = *window->Ctrl()->adRect;
    // Reduces a rectangle to two opposite corners in screen pixels, the low one first, so that
    // sizes and positions compare in one coordinate system.
    const auto screen = [&](const rt::UiRect& r) {
        const auto c = r.WorldCorners();
        return std::pair{r.WorldToScreen(c[0]), r.WorldToScreen(c[2])};
    };
    const auto [slotLow, slotHigh] = screen(slot);
    const rt::Vec2 centre = slot.WorldToScreen(slot.object().transform().position());
    // The node's position must lie midway up its rectangle, within a pixel; an off-centre pivot
    // would shift an ad that is centred on that position.
    EXPECT_NEAR(centre.y, (slotLow.y + slotHigh.y) / 2, 1.0f);

    constexpr float kPhoneDensity = 2.75f;  // this fixture's 1080-pixel-wide screen
    // 250 dp at this density are 250 × 2.75 = 687.5 pixels, the least height the slot may have.
    EXPECT_GE(slotHigh.y - slotLow.y, 250 * kPhoneDensity);
    const auto* button = window->Ctrl()->confirmBtn->object().GetComponent<rt::UiRect>();
    ASSERT_NE(button, nullptr);
    EXPECT_LE(screen(*button).second.y, slotLow.y) << "the button's top stays below the slot";
}
