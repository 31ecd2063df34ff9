// The reward layer against a seeded development server over real HTTP on loopback: every fault
// kind on every reward path, played through the controls as a player would, and whatever the
// exchanges brought, the money and gold the game shows at the end are the server's.
#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "devserver/DevServer.h"
#include "red_packet/BubblePlane.h"
#include "red_packet/GetCashWindow.h"
#include "red_packet/GetCashWindowCtrl.h"
#include "red_packet/GoldInfoWindow.h"
#include "red_packet/GoldListManager.h"
#include "red_packet/ReceiveGoldWindow.h"
#include "runtime/core/Scene.h"
#include "runtime/storage/Prefs.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Text.h"
#include "tests/red_packet/GoldLayerFixture.h"
#include "ui_framework/GameUIManager.h"
#include "ui_framework/WindowRegistry.h"

namespace {

using brimo::devserver::DevServer;
using brimo::devserver::DevServerOptions;
using brimo::devserver::EconomyConfig;
using brimo::devserver::Fault;
using brimo::devserver::FaultKind;
using brimo::devserver::FaultSwitches;
using nlohmann::json;
using vexa::GoldListManager;
using vexa::RedEnvelopeManager;
using vexa::uiframework::GameUIManager;

/// Opens a held packet at once, as the game's listener does once the rewarded video paid.
struct OpensAtOnce : vexa::RedPacketListener {
    void onOpen() override {
        if (auto* manager = RedEnvelopeManager::Instance()) manager->OpenRedPacket();
    }
    void onInitSuccess(const vexa::GCLogin&) override {}
    void onRedPacketOpenCount() override {}
    void onRedPacketCloseCount() override {}
    void onShowWaitOpen() override {}
    void onCloseWaitOpen() override {}
};

/// The paths a player's session goes through, in the order it reaches them.
const char* const kPaths[] = {"login/v2",       "look/ad/v2", "cash/v2",        "cash/trigger/v2",
                              "cash/record/v2", "gold/list",  "bubble/receive", "gold/cash"};

class RewardBalanceTableTest : public brimo::test::GoldLayerFixture {
  protected:
    void SetUp() override {
        GoldLayerFixture::SetUp();
        // The real cash window, not the fixture's stand-in.
        vexa::uiframework::WindowRegistry::Register<vexa::GetCashWindow>();
        for (const char* file : {"UI/GetCashWindow.json"})
            std::filesystem::copy_file(std::filesystem::path(std::getenv("BRIMO_ASSETS")) / file,
                                       dir_ / "assets" / file,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override {
        if (server_) server_->stop();
        GoldLayerFixture::TearDown();
    }

    /// Every ask granted at once; the first packet pays `firstPacketCents`, the limit is 1, so a
    /// withdrawal of the limit after a packet of 1.00 takes everything; two gold amounts a list;
    /// bubbles pay 200; a gold withdrawal takes 50 gold.
    static EconomyConfig Economy(std::int64_t firstPacketCents = 100) {
        EconomyConfig e;
        e.cashLimit = 1;
        e.grantProbability = e.newPlayerGrantProbability = 1.0;
        e.minGrantIntervalMs = 0;
        e.firstPacketMinCents = e.firstPacketMaxCents = firstPacketCents;
        e.goldListLength = 2;
        e.goldAmounts = {5, 10, 20};
        e.goldIntervalMs = 0;
        e.bubbleGoldMin = e.bubbleGoldMax = 200;
        e.goldCashLimit = 50;
        return e;
    }

    /// A fresh device and a fresh seeded server.
    void Fresh(EconomyConfig economy = Economy()) {
        if (server_) server_->stop();
        Restart();
        rt::Prefs::Instance().DeleteAll();
        DevServerOptions o;
        o.port = 0;
        o.dbPath = dir_ / ("devserver-" + std::to_string(++servers_) + ".db");
        o.seed = 7;
        o.economy = std::move(economy);
        o.log = [](const std::string&) {};
        server_ = std::make_unique<DevServer>(o);
        server_->start();
    }
    void Arm(const std::string& path, FaultKind kind) {
        // Well inside the client's 5 s: the answer comes, late.
        server_->faults().set(Fault{"/api/" + path, kind, 1, 1500});
    }
    bool Armed() { return !server_->faults().active().empty(); }

    vexa::RedPacketConfig LayerConfig() {
        vexa::RedPacketConfig config = GoldConfig(0, 100);
        config.redPacketServerUrl = {server_->baseUrl() + "/api"};
        return config;
    }
    /// Clones the layer with a gold counter and a bubble and logs in; a login that did not
    /// come through is asked for again by the next request, as the board's checks would.
    bool Play() {
        MakeCounter();
        bubble_ = MakeBubble();
        manager_ = StartLayer(std::make_shared<OpensAtOnce>(), LayerConfig());
        return manager_ && Until(
                               "the login", [&] { return manager_->isConnectServer(); },
                               [&] { manager_->CheckRedPacket(); });
    }

    /// Acts until `done`, a reaction time apart; false (and a failure naming `what`) when it
    /// never comes.
    bool Until(const char* what, const std::function<bool()>& done,
               const std::function<void()>& act, int tries = 30, double every = 0.4) {
        for (int i = 0; i < tries; ++i) {
            if (done()) return true;
            act();
            Seconds(every);
        }
        if (done()) return true;
        ADD_FAILURE() << what << " never happened";
        return false;
    }

    bool OpenPacket() {
        const int before = RedEnvelopeManager::RedPacketOpenAllCount();
        const bool opened = Until(
            "an opened packet",
            [&] { return RedEnvelopeManager::RedPacketOpenAllCount() > before; },
            [&] {
                if (!manager_->isHaveRedCash)
                    manager_->CheckRedPacket();
                else if (!manager_->waitOpen->activeOwn())
                    manager_->GetADHandler();
                else
                    manager_->waitOpenClickButton->Press();
            });
        manager_->CloseRedEnvelope();
        Seconds(0.5);
        return opened;
    }
    /// Merges until the login's list is used up and a new one came.
    bool EarnGold() {
        GoldListManager& keeper = GoldListManager::Instance();
        const bool listed = Until(
            "a new gold list", [&] { return keeper.gcGoldList.currentGold.has_value(); },
            [&] {
                manager_->CheckGold({0, 0, 0});
            },
            60);
        Seconds(3);  // the last coins land
        return listed;
    }
    bool TapBubble() {
        const int before = vexa::BubblePlane::BubblesPaid();
        const bool paid = Until(
            "a paid bubble", [&] { return vexa::BubblePlane::BubblesPaid() > before; },
            [&] {
                if (!bubble_->clickBtn->object().activeOwn()) bubble_->SetPlaneActive(true);
                bubble_->clickBtn->Press();
            });
        GameUIManager::GetInstance()->CloseUI<vexa::ReceiveGoldWindow>();
        Seconds(3);
        return paid;
    }
    /// The red-packet panel's withdrawal of the limit, filled in as a player does.
    bool WithdrawFromThePanel() {
        manager_->GetCashHandler();
        Seconds(0.6);
        manager_->OpenCashTips();
        Seconds(0.6);
        manager_->nameInput->SetText("张三");
        manager_->acountInput->SetText("zs@example.com");
        manager_->phoneInput->SetText("13800138000");
        const bool sent = Until(
            "an accepted withdrawal", [&] { return manager_->SubInfo->activeOwn(); },
            [&] { manager_->fillInfoSubmit->Press(); });
        manager_->CloseInfo();
        Seconds(0.5);
        manager_->CloseRedEnvelope();
        Seconds(0.5);
        return sent;
    }
    vexa::GetCashWindow* OpenCashWindow(vexa::GoldInfoCashType type) {
        vexa::GoldInfoWindow::GoldInfoCashType = type;
        auto* window = GameUIManager::GetInstance()->OpenUI<vexa::GetCashWindow>();
        if (!window || !window->Ctrl()) return nullptr;
        window->Ctrl()->nameInput->SetText("Ann");
        window->Ctrl()->accountInput->SetText("ann@example.com");
        return window;
    }
    bool WithdrawFromTheGoldWindow(vexa::GoldInfoCashType type) {
        vexa::GetCashWindow* window = OpenCashWindow(type);
        if (!window) {
            ADD_FAILURE() << "no cash window";
            return false;
        }
        const bool sent = Until(
            "an accepted withdrawal from the cash window",
            [&] { return window->Ctrl()->subInfoObj->activeOwn(); },
            [&] { window->Ctrl()->submitBtn->Press(); });
        GameUIManager::GetInstance()->CloseUI<vexa::GetCashWindow>();
        Frame();
        return sent;
    }

    /// The player's row on the server.
    json ServerPlayer() {
        httplib::Client client("127.0.0.1", server_->port());
        auto res = client.Get("/admin/players");
        const json players = res ? json::parse(res->body, nullptr, false) : json();
        if (players.is_array())
            for (const json& p : players)
                if (p["id"] == manager_->playerId) return p;
        return json();
    }
    /// The game shows the server's money, and its gold is the server's plus only what it has
    /// not reported yet; no request is left busy. Then the player quits and comes back: the
    /// new run reports that gold before its login and shows the server's figure to the coin.
    void ExpectTheServersBalances() {
        Seconds(3);
        json player = ServerPlayer();
        ASSERT_TRUE(player.is_object()) << "player " << manager_->playerId;
        EXPECT_EQ(RedEnvelopeManager::GetPlayerCents(), player["cents"].get<std::int64_t>());
        EXPECT_EQ(manager_->playerCents, player["cents"].get<std::int64_t>());
        EXPECT_EQ(GoldListManager::Instance().ServerGoldFigure(),
                  player["gold"].get<std::int64_t>());
        EXPECT_FALSE(manager_->isHaveSub);
        EXPECT_FALSE(GoldListManager::Instance().isSendMsg);
        EXPECT_FALSE(bubble_ && bubble_->isSendMsg);
        const std::int64_t shown = RedEnvelopeManager::GetPlayerGold();

        Restart();
        ASSERT_TRUE(Play());
        player = ServerPlayer();
        ASSERT_TRUE(player.is_object());
        EXPECT_EQ(RedEnvelopeManager::GetPlayerGold(), player["gold"].get<std::int64_t>());
        EXPECT_GE(RedEnvelopeManager::GetPlayerGold(), shown) << "nothing shown is taken back";
        EXPECT_EQ(RedEnvelopeManager::GetPlayerCents(), player["cents"].get<std::int64_t>());
        EXPECT_EQ(GoldListManager::Instance().useCount, 0) << "every amount used was reported";
    }

    std::unique_ptr<DevServer> server_;
    int servers_ = 0;
    RedEnvelopeManager* manager_ = nullptr;
    vexa::BubblePlane* bubble_ = nullptr;
};

// Each row arms one fault for the first request of one path and plays a whole session: login,
// a packet, gold from merges and a new list, a bubble, a withdrawal of everything, a gold
// withdrawal. The faulted exchange ends, the player tries again, and the balances agree.
TEST_F(RewardBalanceTableTest, EveryFaultOnEveryPathEndsWithTheServersBalances) {
    for (FaultKind kind : {FaultKind::Tips, FaultKind::Empty, FaultKind::Malformed,
                           FaultKind::Http500, FaultKind::Delay}) {
        for (const char* path : kPaths) {
            SCOPED_TRACE(std::string(FaultSwitches::name(kind)) + " on " + path);
            Fresh();
            Arm(path, kind);
            if (!Play() || !OpenPacket() || !EarnGold() || !TapBubble()) continue;
            // Gold from both lists and the bubble: enough for the server's gold withdrawal.
            EXPECT_TRUE(WithdrawFromThePanel());
            EXPECT_TRUE(WithdrawFromTheGoldWindow(vexa::GoldInfoCashType::One));
            // The record request comes after the withdrawal; give it an answer to end.
            Seconds(1);
            EXPECT_FALSE(Armed()) << "the session reached the faulted path";
            ExpectTheServersBalances();
            EXPECT_EQ(RedEnvelopeManager::GetPlayerCents(), 0) << "everything was withdrawn";
        }
    }
}

TEST_F(RewardBalanceTableTest, AMoneyWithdrawalFromTheGoldWindowLowersTheBalanceShown) {
    Fresh(Economy(15000));  // a first packet of 150
    ASSERT_TRUE(Play() && OpenPacket());
    ASSERT_EQ(RedEnvelopeManager::GetPlayerCents(), 15000);
    EXPECT_TRUE(WithdrawFromTheGoldWindow(vexa::GoldInfoCashType::Two));
    EXPECT_EQ(RedEnvelopeManager::GetPlayerCents(), 5000);
    ExpectTheServersBalances();
}

// The answer of a window closed during its exchange still brings its balance.
TEST_F(RewardBalanceTableTest, AWindowClosedDuringItsExchangeStillTakesTheAnswersBalance) {
    struct Case {
        vexa::GoldInfoCashType type;
        const char* path;
    };
    for (const Case& c : {Case{vexa::GoldInfoCashType::One, "gold/cash"},
                          Case{vexa::GoldInfoCashType::Two, "cash/trigger/v2"}}) {
        SCOPED_TRACE(c.path);
        Fresh(Economy(15000));
        ASSERT_TRUE(Play() && OpenPacket() && TapBubble());
        Arm(c.path, FaultKind::Delay);
        vexa::GetCashWindow* window = OpenCashWindow(c.type);
        ASSERT_NE(window, nullptr);
        window->Ctrl()->submitBtn->Press();
        GameUIManager::GetInstance()->CloseUI<vexa::GetCashWindow>();
        Frames(3);
        ExpectTheServersBalances();
        EXPECT_LT(RedEnvelopeManager::GetPlayerGold() + RedEnvelopeManager::GetPlayerCents(),
                  200 + 15000)
            << "the withdrawal was taken";
    }
}

// A session ends with gold used and not reported (a coin still flying, too): the next run
// reports it before its login, and shows what the server then holds.
TEST_F(RewardBalanceTableTest, ARestartAfterUnreportedGoldShowsTheServersFigure) {
    Fresh();
    ASSERT_TRUE(Play());
    manager_->CheckGold({0, 0, 0});
    Seconds(3);
    manager_->CheckGold({0, 0, 0});  // in flight when the game ends
    ASSERT_EQ(GoldListManager::Instance().useCount, 2);
    const std::int64_t shown = RedEnvelopeManager::GetPlayerGold();
    ASSERT_GT(shown, 0);
    EXPECT_EQ(ServerPlayer()["gold"], 0) << "the server knows of nothing yet";

    Restart();
    ASSERT_TRUE(Play());
    EXPECT_GT(RedEnvelopeManager::GetPlayerGold(), shown) << "the lost coin is paid too";
    EXPECT_EQ(RedEnvelopeManager::GetPlayerGold(), ServerPlayer()["gold"].get<std::int64_t>());
    EXPECT_EQ(GoldListManager::Instance().useCount, 0);
}

}  // namespace
