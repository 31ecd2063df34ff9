#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "net/TipsManager.h"
#include "platform/Format.h"
#include "platform/LanguageLocalizationManager.h"
#include "red_packet/GetCashWindow.h"
#include "red_packet/GetCashWindowCtrl.h"
#include "red_packet/GoldInfoWindow.h"
#include "runtime/core/Scene.h"
#include "runtime/storage/Prefs.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Text.h"
#include "tests/red_packet/RewardLayerFixture.h"
#include "ui_framework/GameUIManager.h"

namespace {

using nlohmann::json;
using rt::LogType;
using vexa::RedEnvelopeManager;
using vexa::RedPacketConfig;
using VexaGames::Utils::Format;

// The helpers for the form work on manager, which only Start() sets, so a test calls Start()
// before Fill() or Submit().
class WithdrawalTest : public brimo::test::RewardLayerFixture {
  protected:
    static std::string Loc(const std::string& key) {
        return vexa::LanguageLocalizationManager::GetInstance()->GetString(key);
    }

    RedEnvelopeManager* Start(float sumCash, bool abroad = false) {
        // Set before StartLayer, whose three frames already send the login and dispatch its
        // answer. The id 42 returns at the end of the order ids below, and 100 is the limit the
        // balances are measured against.
        Answer("login/v2", {200, R"({"id": 42, "goldList": "[]", "cashLimit": 100, "sumCash": )" +
                                     std::to_string(sumCash) + "}"});
        RedPacketConfig config = Config();
        config.isAbroad = abroad;
        config.debugOn = true;  // even then, nothing of the form reaches the log
        manager = StartLayer({}, config);
        return manager;
    }
    void Fill(const std::string& name, const std::string& account, const std::string& phone) {
        manager->nameInput->SetText(name);
        manager->acountInput->SetText(account);
        manager->phoneInput->SetText(phone);
    }
    /// Lets the toast on screen go, so that the next one is shown.
    void ToastGone() {
        // Bounded at 200 frames, 4 s of simulated time, so a toast that never ends cannot hang the
        // test.
        for (int i = 0; i < 200 && TipsManager::Instance()->IsPlaying(); ++i) Frame();
    }
    /// The toast shown since the last ToastGone, or "".
    std::string Toast() {
        TipsManager* toast = TipsManager::Instance();
        return toast->IsPlaying() ? toast->LastTips() : "";
    }
    void Submit() {
        ToastGone();
        // Runs the handler directly; the three frames after it send the request, queue its answer
        // and dispatch it.
        manager->OnSubInfoHandle();
        Frames(3);
    }
    // Counts from the start of the test, as the list of seen requests is not cleared in between.
    std::size_t Triggers() { return SeenAt("/api/cash/trigger/v2").size(); }
    // Looks at the panel's own flag, not at its parents; an empty reference counts as inactive.
    bool Active(const rt::Ref<rt::SceneObject>& panel) { return panel && panel->activeOwn(); }

    RedEnvelopeManager* manager = nullptr;
};

// Tries a balance just under the limit and one equal to it. With 99.5 the tip names the missing
// 100 - 99.5 = 0.50 and the button image is faded; with 100 the withdrawal is open, so the limit
// itself is enough.
TEST_F(WithdrawalTest, TheProgressTipAndTheWithdrawTapFollowTheLimit) {
    struct Case {
        float balance;
        const char* tip;
        float imageAlpha;
        bool form;  // else the not-enough panel
    };
    for (const Case& c : {Case{99.5f, "再赚0.50元即可以提现", 0.7058824f, false},
                          Case{100.0f, "当前可提现", 1.0f, true}}) {
        SCOPED_TRACE(c.balance);
        // Both cases run inside one test, so prefs saved by the first would still be there for the
        // second.
        rt::Prefs::Instance().DeleteAll();
        Start(c.balance);
        EXPECT_EQ(manager->haveOpenCashTips->text(), c.tip);
        EXPECT_FLOAT_EQ(manager->haveOpenGetCashImg->color().a, c.imageAlpha);
        EXPECT_EQ(manager->cashNoEnoughTips->text(), "红包金额达到100.00元方可提现");
        EXPECT_EQ(manager->fillInfoCashTips->text(), "提现金额：100元");

        // Opens the layer's panel as a plain balance view: the title reads as a balance and the
        // labels for a newly won amount are hidden.
        manager->GetCashHandler();
        EXPECT_TRUE(manager->isShowingRedEnvelope());
        EXPECT_TRUE(Active(manager->haveOpen));
        EXPECT_FALSE(manager->currRedNum->object().activeOwn());
        EXPECT_EQ(manager->haveOpenTitle->text(), "红包余额");
        EXPECT_FALSE(manager->haveOpenGetCashTitle->object().activeOwn());
        EXPECT_EQ(manager->allRedNum->text(), "<color=#A05614><size=120>" +
                                                  RedEnvelopeManager::FloatText(c.balance) +
                                                  "</size></color>");
        EXPECT_EQ(manager->allRedNum->transform().localPosition().y, 303);

        // The same tap leads to one of two panels, the form when the balance reaches the limit and
        // the not-enough panel otherwise.
        manager->OpenCashTips();
        EXPECT_EQ(Active(manager->fillInfo), c.form);
        EXPECT_EQ(Active(manager->cashTips), !c.form);
        if (!c.form) {
            manager->CloseCashTips();
            // Closing takes a moment, so the panel is checked after 15 frames.
            Seconds(0.3);
            EXPECT_FALSE(Active(manager->cashTips));
        }
        // Removes this round's layer, and runs a frame, before the next round clones its own.
        rt::Destroy(&manager->object());
        Frame();
    }
}

TEST_F(WithdrawalTest, BeforeTheLoginAnswerWithdrawShowsTheNotEnoughPanel) {
    // The stored 100 would meet the limit used in the other tests, so it is the missing login that
    // keeps the form shut. MakeLayer() calls neither Init() nor Show(), and manager stays null
    // here.
    rt::Prefs::Instance().SetFloat(RedEnvelopeManager::PLAYER_MONEY_KEY(), 100);
    RedEnvelopeManager* layer = MakeLayer();
    ASSERT_FALSE(layer->isLoginSuccess);
    layer->OpenCashTips();
    EXPECT_TRUE(Active(layer->cashTips));
    EXPECT_FALSE(Active(layer->fillInfo));
}

TEST_F(WithdrawalTest, TheFormIsCheckedInOrderAndOnlyAWholeFormIsSent) {
    Start(100);
    manager->OpenCashTips();
    struct Case {
        const char* name;
        const char* account;
        const char* phone;
        std::string toast;  // "" when the request goes out
    };
    const Case cases[] = {
        {"", "", "", Loc("shuruxingming")},
        {"张三", "", "", "请输入支付宝账号"},
        {"张三", "zs@example.com", "", "请输入手机号"},
        {"张三", "zs@example.com", "1380013800", "请输入正确的手机号"},
        {"张三", "zs@example.com", "138001380000", "请输入正确的手机号"},
        // Blank, invisible or control characters fill nothing in.
        {" ", "zs@example.com", "13800138000", Loc("shuruxingming")},
        {"\xEF\xBB\xBF", "zs@example.com", "13800138000", Loc("shuruxingming")},
        {"张\n三", "zs@example.com", "13800138000", Loc("shuruxingming")},
        {"张三", "\n\n", "13800138000", "请输入支付宝账号"},
        {"张三", "\u3000\u200B", "13800138000", "请输入支付宝账号"},
        {"张三", "zs@example.com", "138\t00138000", "请输入正确的手机号"},
        // Inner blanks are content, the edges are trimmed; the phone is 11 characters of any kind.
        {" 张 三\u00A0", " a b ", "1 3-8x00138", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.account + "|" + c.phone);
        const std::size_t before = Triggers();
        manager->phoneInput->SetMaxLength(0);
        Fill(c.name, c.account, c.phone);
        Submit();
        EXPECT_EQ(Toast(), c.toast);
        EXPECT_EQ(Triggers(), before + (c.toast.empty() ? 1 : 0));
    }
    const json body = LastBody("/api/cash/trigger/v2");
    EXPECT_EQ(body["cashNum"], 100.0);
    EXPECT_EQ(body["aliPayAccount"], "a b");
    EXPECT_EQ(body["phoneNumber"], "1 3-8x00138");
    EXPECT_EQ(body["realName"], "张 三");
}

TEST_F(WithdrawalTest, ASubmitOnItsWayLocksTheFormUntilItsAnswerOrFailure) {
    Start(100);
    Answer("cash/trigger/v2", {200, R"({"isCash": false, "surplusCash": 100, "TIP": "余额不足"})"});
    Fill("张三", "zs@example.com", "13800138000");
    // Called directly, because the frames inside Submit() would bring the answer and release the
    // lock before the second call.
    manager->OnSubInfoHandle();
    manager->OnSubInfoHandle();  // the same frame: still on its way
    EXPECT_TRUE(manager->isHaveSub);
    Frames(3);
    EXPECT_EQ(Triggers(), 1u);
    EXPECT_FALSE(manager->isHaveSub);
    EXPECT_EQ(Toast(), "余额不足");
    EXPECT_FALSE(Active(manager->SubInfo));

    // A refusal without a TIP falls back to a fixed text. The inputs keep their content, so the
    // form can be submitted again without Fill().
    Answer("cash/trigger/v2", {200, R"({"isCash": false})"});
    Submit();
    EXPECT_EQ(Toast(), "ERROR");

    // A failed exchange takes the error path instead of the answer's handler, and that path has to
    // release the lock too.
    Answer("cash/trigger/v2", {500, ""});
    Submit();
    EXPECT_EQ(Toast(), "网络连接失败!");
    EXPECT_FALSE(manager->isHaveSub) << "the form may be sent again";
    EXPECT_EQ(Triggers(), 3u);
}

TEST_F(WithdrawalTest, AnAcceptedWithdrawalShowsTheOrderAndTheRecordInUtcPlus8) {
    Start(120);
    ClearLog();
    Answer("cash/trigger/v2",
           {200, R"({"isCash": true, "surplusCash": 0, "uuid": "abcdefghij", "TIP": ""})"});
    Answer("cash/record/v2", {200, R"({"uuid": "abcdefghij", "cashNum": 100, "createTime": "0"})"});
    manager->GetCashHandler();
    manager->OpenCashTips();
    Fill("张三", "zs@example.com", "13800138000");
    Submit();
    Frames(3);  // the record it asks for
    EXPECT_TRUE(Active(manager->SubInfo));
    EXPECT_EQ(manager->acountText->text(), "zs@example.com（已绑定）");
    EXPECT_EQ(manager->idText->text(), "abcdefgh42");
    EXPECT_EQ(RedEnvelopeManager::GetPlayerMoney(), 0) << "the server's surplus of 0";
    ASSERT_TRUE(Active(manager->haveOpen)) << "the balance panel behind the form";
    EXPECT_EQ(manager->haveOpenTitle->text(), "红包余额");
    EXPECT_FALSE(manager->haveOpenGetCashTitle->object().activeOwn())
        << "nothing left that could be withdrawn";
    EXPECT_EQ(manager->allRedNum->text(), "<color=#A05614><size=120>0</size></color>");

    ASSERT_TRUE(manager->lastCashRecord.has_value());
    EXPECT_EQ(manager->lastCashRecord->cashDate, "1970/01/01 08:00:00");
    EXPECT_EQ(manager->lastCashRecord->cashID, "abcdefgh42");
    EXPECT_EQ(manager->lastCashRecord->cashNum, 100);
    EXPECT_TRUE(manager->cashRecordBtn->activeOwn());

    manager->CloseInfo();
    Seconds(0.3);
    EXPECT_FALSE(Active(manager->SubInfo));
    manager->SetCashLimit(150);
    manager->OpenCashRecord();
    EXPECT_TRUE(Active(manager->cashRecord));
    EXPECT_EQ(manager->recordID->text(), Format(Loc("dingdanhao"), {"abcdefgh42"}));
    EXPECT_EQ(manager->recordDate->text(), Format(Loc("riqi"), {"1970/01/01 08:00:00"}));
    EXPECT_EQ(manager->recordCashNum->text(), Format(Loc("jine"), {"150元"}))
        << "the current limit";
    manager->CloseInfo();
    Seconds(0.3);
    EXPECT_FALSE(Active(manager->cashRecord));

    for (const char* typed : {"张三", "zs@example.com", "13800138000"})
        for (rt::LogType type : {LogType::Log, LogType::Warning, LogType::Error})
            EXPECT_FALSE(LoggedLine(type, typed)) << typed << " reached the log";
}

TEST_F(WithdrawalTest, AnOrderIdTooShortToCutStopsTheHandler) {
    Start(120);
    // The uuid has 3 characters where the order id needs 8. The handler stores the surplus of 20
    // first, then fails at the cut, and so never gets to ask for the record.
    Answer("cash/trigger/v2", {200, R"({"isCash": true, "surplusCash": 20, "uuid": "abc"})"});
    Fill("张三", "zs@example.com", "13800138000");
    ClearLog();
    Submit();
    // The failure is caught around the handler and logged with the message type, so the test can
    // go on and look at what was done before it.
    EXPECT_TRUE(LoggedLine(LogType::Error, "捕获到消息错误,类型为:vexa.GCCashTrigger"));
    EXPECT_EQ(RedEnvelopeManager::GetPlayerMoney(), 20) << "done before the cut";
    EXPECT_EQ(SeenAt("/api/cash/record/v2").size(), 1u) << "only the login's";
}

TEST_F(WithdrawalTest, AbroadThePhoneIsNotAskedFor) {
    Start(100, true);
    EXPECT_EQ(manager->cashNoEnoughTips->text(), Format(Loc("cashLimit"), {"$100"}));
    EXPECT_EQ(manager->recordInfoCashLimitTips->text(), Format(Loc("jine"), {"$100"}));
    EXPECT_EQ(manager->haveOpenCashTips->text(), Format(Loc("cashnum"), {"$100"}));
    Answer("cash/trigger/v2",
           {200, R"({"isCash": true, "surplusCash": 5, "uuid": "0123456789ab"})"});
    Fill("Ann", "", "");
    Submit();
    EXPECT_EQ(Toast(), Loc("shuruzhanghao"));
    Fill("Ann", "ann@example.com", "");
    Submit();
    EXPECT_EQ(manager->phoneInput->text(), "12345678910");
    EXPECT_EQ(LastBody("/api/cash/trigger/v2")["phoneNumber"], "12345678910");
    EXPECT_EQ(manager->acountText->text(), "ann@example.com");
    EXPECT_EQ(RedEnvelopeManager::GetPlayerMoney(), 5);
}

// Reuses the login and toast helpers for the cash window, which has its own inputs and its own
// isHaveSub lock. Submit() and Fill() act on the layer's form, so these tests call the window's
// handler directly.
class CashWindowTest : public WithdrawalTest {
  protected:
    vexa::GetCashWindow* Open(vexa::GoldInfoCashType type) {
        // The type is static and decides the amount the window offers, so it is set before the
        // window opens. A window still open is closed first and given a frame.
        vexa::GoldInfoWindow::GoldInfoCashType = type;
        auto* windows = vexa::uiframework::GameUIManager::GetInstance();
        windows->CloseUI<vexa::GetCashWindow>();
        Frame();
        return windows->OpenUI<vexa::GetCashWindow>();
    }
    void FillWindow(vexa::GetCashWindow* w, const std::string& name, const std::string& account) {
        w->Ctrl()->nameInput->SetText(name);
        w->Ctrl()->accountInput->SetText(account);
    }
};

TEST_F(CashWindowTest, AMoneyWithdrawalSendsItsAmountAndTakesTheBalanceLeft) {
    Start(250);
    vexa::GetCashWindow* window = Open(vexa::GoldInfoCashType::Three);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->Ctrl(), nullptr);
    EXPECT_EQ(window->Ctrl()->cashLimitText->text(), Format(Loc("cashLimit"), {"200元"}));
    EXPECT_TRUE(window->Ctrl()->fillInfoObj->activeOwn());
    EXPECT_FALSE(window->Ctrl()->subInfoObj->activeOwn());

    FillWindow(window, "", "acc");
    ToastGone();
    window->OnSubInfoHandle();
    EXPECT_EQ(Toast(), Loc("shuruxingming"));
    FillWindow(window, "Ann", "");
    ToastGone();
    window->OnSubInfoHandle();
    EXPECT_EQ(Toast(), Loc("shuruzhanghao"));
    FillWindow(window, "\xEF\xBB\xBF", "acc");
    ToastGone();
    window->OnSubInfoHandle();
    EXPECT_EQ(Toast(), Loc("shuruxingming")) << "a byte-order mark is no name";
    FillWindow(window, "Ann", "\r\n");
    ToastGone();
    window->OnSubInfoHandle();
    EXPECT_EQ(Toast(), Loc("shuruzhanghao")) << "line breaks are no account";
    EXPECT_EQ(Triggers(), 0u);

    Answer("cash/trigger/v2",
           {200, R"({"isCash": true, "surplusCash": 50, "uuid": "1234567890"})"});
    FillWindow(window, "Ann", " acc-1\u3000");
    window->OnSubInfoHandle();
    window->OnSubInfoHandle();
    Frames(3);
    ASSERT_EQ(Triggers(), 1u);
    const json body = LastBody("/api/cash/trigger/v2");
    EXPECT_EQ(body["cashNum"], 200.0);
    EXPECT_EQ(body["phoneNumber"], "00000000");
    EXPECT_EQ(body["aliPayAccount"], "acc-1");
    EXPECT_FALSE(window->isHaveSub);
    EXPECT_EQ(window->uuid, "12345678");
    EXPECT_FALSE(window->Ctrl()->fillInfoObj->activeOwn());
    EXPECT_TRUE(window->Ctrl()->subInfoObj->activeOwn());
    EXPECT_EQ(window->Ctrl()->accountText->text(), "acc-1");
    EXPECT_EQ(window->Ctrl()->idText->text(), "1234567842");
    EXPECT_EQ(RedEnvelopeManager::GetPlayerMoney(), 50) << "what the server says is left";
}

TEST_F(CashWindowTest, AGoldWithdrawalTakesTheGoldBalanceWhateverTheAnswer) {
    Start(0);
    vexa::GetCashWindow* window = Open(vexa::GoldInfoCashType::One);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Ctrl()->cashLimitText->text(), Loc("goldLimit"))
        << "gold goes by the million, not by an amount of money";
    Answer("gold/cash", {200, R"({"result": false, "currentGold": 7, "TIP": ""})"});
    FillWindow(window, "Ann", "acc-1");
    ToastGone();
    window->OnSubInfoHandle();
    Frames(3);
    const json body = LastBody("/api/gold/cash");
    EXPECT_EQ(body["cashId"], 1);
    EXPECT_EQ(body["phoneNumber"], "00000000");
    EXPECT_EQ(Toast(), "ERROR");
    EXPECT_EQ(RedEnvelopeManager::GetPlayerGold(), 7);
    EXPECT_FALSE(window->Ctrl()->subInfoObj->activeOwn());

    Answer("gold/cash", {500, ""});
    window->OnSubInfoHandle();
    Frames(3);
    EXPECT_FALSE(window->isHaveSub) << "its error action unlocks it";

    Answer("gold/cash", {200, R"({"result": true, "currentGold": 0, "uuid": "goldorder1"})"});
    window->OnSubInfoHandle();
    Frames(3);
    EXPECT_TRUE(window->Ctrl()->subInfoObj->activeOwn());
    EXPECT_EQ(window->Ctrl()->idText->text(), "goldorde42");
    EXPECT_EQ(RedEnvelopeManager::GetPlayerGold(), 0);
}

// The balance on screen is the server's: an answer that states one is taken, 0 included; one
// that states none (a refusal without it, a partial answer) leaves the stored balance.
TEST_F(CashWindowTest, EveryMoneyAnswerThatStatesABalanceSetsItAndNoneOtherDoes) {
    struct Case {
        const char* what;
        const char* login;  // the login answer's balance key, or "" for none
        const char* path;   // the exchange driven after the login, or ""
        const char* answer;
        vexa::money::Cents cents;
    };
    const Case cases[] = {
        {"login of a balance of 0", R"("sumCash": 0,)", "", "", 0},
        {"login stating no balance", "", "", "", 100},
        {"withdrawal of everything", R"("sumCash": 1,)", "cash/trigger/v2",
         R"({"isCash": true, "surplusCash": 0, "uuid": "abcdefghij"})", 0},
        {"refusal without a balance", R"("sumCash": 1,)", "cash/trigger/v2",
         R"({"isCash": false, "TIP": "余额不足"})", 100},
        {"gold window withdrawal", R"("sumCash": 1,)", "window cash/trigger/v2",
         R"({"isCash": true, "surplusCash": 0.5, "uuid": "1234567890"})", 50},
        {"opened packet", R"("sumCash": 1,)", "cash/v2", R"({"redMoney": 0.3, "sumCash": 1.3})",
         130},
        {"opened packet without its total", R"("sumCash": 1,)", "cash/v2", R"({"redMoney": 0.3})",
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::Prefs::Instance().DeleteAll();
        rt::Prefs::Instance().SetString("PlayerId", "42");
        rt::Prefs::Instance().SetFloat("42PlayerMoney", 1.0f);
        Answer("login/v2", {200, std::string(R"({"id": 42, )") + c.login +
                                     R"( "cashLimit": 1, "goldList": "[]"})"});
        manager = StartLayer({}, Config());
        ASSERT_TRUE(manager->isLoginSuccess);
        const std::string path = c.path;
        if (!path.empty()) Answer(path.substr(path.find(' ') + 1), {200, c.answer});
        if (path == "cash/trigger/v2") {
            Fill("张三", "zs@example.com", "13800138000");
            Submit();
        } else if (path == "window cash/trigger/v2") {
            vexa::GetCashWindow* window = Open(vexa::GoldInfoCashType::Two);
            ASSERT_NE(window, nullptr);
            FillWindow(window, "Ann", "acc-1");
            window->OnSubInfoHandle();
            Frames(3);
        } else if (path == "cash/v2") {
            manager->OpenRedPacket();
            Frames(3);
        }
        EXPECT_EQ(RedEnvelopeManager::GetPlayerCents(), c.cents);
        EXPECT_EQ(manager->playerCents, c.cents);
        vexa::uiframework::GameUIManager::GetInstance()->CloseUI<vexa::GetCashWindow>();
        rt::Destroy(&manager->object());
        Frame();
    }
}

// A window closed before its answer came: the balance the answer states is the player's still.
TEST_F(CashWindowTest, AnAnswerAfterTheWindowClosedStillSetsItsBalance) {
    struct Case {
        vexa::GoldInfoCashType type;
        const char* path;
        const char* answer;
    };
    const Case cases[] = {
        {vexa::GoldInfoCashType::One, "gold/cash",
         R"({"result": true, "currentGold": 0, "uuid": "goldorder1"})"},
        {vexa::GoldInfoCashType::Two, "cash/trigger/v2",
         R"({"isCash": true, "surplusCash": 150, "uuid": "1234567890"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        rt::Prefs::Instance().DeleteAll();
        Answer("login/v2",
               {200, R"({"id": 42, "sumCash": 250, "currentGold": 2000000, "goldList": "[]"})"});
        manager = StartLayer({}, Config());
        Answer(c.path, {200, c.answer});
        vexa::GetCashWindow* window = Open(c.type);
        ASSERT_NE(window, nullptr);
        FillWindow(window, "Ann", "acc-1");
        window->OnSubInfoHandle();
        vexa::uiframework::GameUIManager::GetInstance()->CloseUI<vexa::GetCashWindow>();
        Frames(3);
        EXPECT_EQ(RedEnvelopeManager::GetPlayerGold(),
                  c.type == vexa::GoldInfoCashType::One ? 0 : 2000000);
        EXPECT_EQ(RedEnvelopeManager::GetPlayerCents(),
                  c.type == vexa::GoldInfoCashType::One ? 25000 : 15000);
        // A new window is free to send again.
        window = Open(c.type);
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->isHaveSub);
        vexa::uiframework::GameUIManager::GetInstance()->CloseUI<vexa::GetCashWindow>();
        rt::Destroy(&manager->object());
        Frame();
    }
}

}  // namespace
