/*
 * Tests the reward layer around the opening cycle: login, stored balances, money texts, Init, the
 * mask, counters, and the variants at home and abroad. Most tests script an answer, start the
 * layer, which logs in by itself, and then compare the requests sent, the store and the labels.
 * Others use a layer that was built but not initialised and call its methods directly. Balances
 * are stored under keys that begin with the player id, so the id from the login decides where they
 * land. Store and static callbacks outlive a layer, which is why cases reset them and destroy the
 * layer at their end.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "net/NetworkManager.h"
#include "net/Requests.h"
#include "platform/Format.h"
#include "platform/LanguageLocalizationManager.h"
#include "runtime/core/Scene.h"
#include "runtime/java/DesktopJavaBackend.h"
#include "runtime/java/JavaBridge.h"
#include "runtime/storage/Prefs.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Text.h"
#include "tests/red_packet/RewardLayerFixture.h"

namespace {

using brimo::test::RecordingListener;
using nlohmann::json;
using rt::LogType;
using vexa::RedEnvelopeManager;
using vexa::RedPacketConfig;

class RedEnvelopeManagerTest : public brimo::test::RewardLayerFixture {
  protected:
    // Reads the table in the language that applies at the moment of the call, so it belongs after
    // the layer has chosen its variant.
    static std::string Loc(const std::string& key) {
        return vexa::LanguageLocalizationManager::GetInstance()->GetString(key);
    }
    std::string Label(RedEnvelopeManager* manager) { return manager->cashNum->text(); }
};

// A login on an empty store has to move from id 0 to the id in the answer before it stores
// anything; otherwise the 30 gold would stay behind under the keys of player 0.
TEST_F(RedEnvelopeManagerTest, FreshInstallLoginKeepsBalancesUnderTheNewPlayerId) {
    for (bool abroad : {false, true}) {
        SCOPED_TRACE(abroad ? "abroad" : "domestic");
        rt::Prefs::Instance().DeleteAll();
        EXPECT_EQ(RedEnvelopeManager::PLAYER_MONEY_KEY(), "0PlayerMoney") << "before any login";
        // The gold list is a string that holds an array, not an array itself. The cash limit of 0
        // stands for "not stated" and must not replace the 100.
        Answer("login/v2", {200, R"({"id": 42, "sumCash": 0, "cashLimit": 0, "currentGold": 30,
                                    "goldList": "[5, 10]"})"});
        RedPacketConfig config = Config();
        config.isAbroad = abroad;
        auto listener = std::make_shared<RecordingListener>();
        // The request record grows over both passes, so this index marks the first request of this
        // pass, which is the login.
        const std::size_t before = Seen().size();
        RedEnvelopeManager* manager = StartLayer(listener, config);

        ASSERT_GT(Seen().size(), before);
        EXPECT_EQ(json::parse(Seen()[before].body)["userID"], 0) << "a fresh install sends 0";
        EXPECT_EQ(rt::Prefs::Instance().GetString("PlayerId"), "42");
        EXPECT_EQ(vexa::CGBase::UserId(), 42);
        EXPECT_EQ(RedEnvelopeManager::PLAYER_MONEY_KEY(), "42PlayerMoney");
        EXPECT_EQ(RedEnvelopeManager::PLAYER_GOLD_KEY(), "42PlayerGold");
        EXPECT_EQ(RedEnvelopeManager::GetPlayerMoney(), 0);
        EXPECT_EQ(RedEnvelopeManager::GetPlayerGold(), 30);
        EXPECT_EQ(Label(manager), abroad ? "$0" : "0元");
        EXPECT_TRUE(manager->isConnectServer());
        EXPECT_TRUE(manager->isLoginSuccess);
        EXPECT_EQ(manager->cashLimit, 100) << "a limit of 0 keeps the current one";
        EXPECT_TRUE(manager->getCash->activeOwn());
        EXPECT_FALSE(manager->getAD->activeOwn());
        EXPECT_EQ(listener->calls, (std::vector<std::string>{"onInitSuccess 42"}));
        EXPECT_EQ(SeenAt("/api/cash/record/v2").size() > 0, true) << "the record is asked for";

        // A request made after the login has to carry the new id and not the 0 the login was sent
        // with.
        std::make_shared<vexa::CGCash>()->SendMessage(5000);
        Frame();
        const auto cash = SeenAt("/api/cash/v2");
        ASSERT_FALSE(cash.empty()) << "the request went out";
        EXPECT_EQ(json::parse(cash.back().body)["userID"], 42);

        rt::Destroy(&manager->object());
        Frame();
    }
}

// A device that played as player 7 is told it is player 42 now: the balances the login states
// are 42's and are stored under 42's keys; 7's stay as they were.
TEST_F(RedEnvelopeManagerTest, ALoginWithAnotherPlayerIdStoresTheBalancesUnderTheNewId) {
    struct Case {
        const char* what;
        const char* balances;  // the login's balance keys
        float money;           // what 42 has afterwards
        std::int64_t gold;
    };
    // The second case states no balances. Player 42 then keeps the 0.25 and 9 stored earlier on
    // this device and does not inherit the 1.5 and 600 of player 7.
    for (const Case& c : {Case{"stated", R"("sumCash": 3.5, "currentGold": 80,)", 3.5f, 80},
                          Case{"not stated", "", 0.25f, 9}}) {
        SCOPED_TRACE(c.what);
        rt::Prefs& prefs = rt::Prefs::Instance();
        prefs.DeleteAll();
        prefs.SetString("PlayerId", "7");
        prefs.SetFloat("7PlayerMoney", 1.5f);
        prefs.SetLong("7PlayerGold", 600);
        prefs.SetFloat("42PlayerMoney", 0.25f);  // an earlier life of 42 on this device
        prefs.SetLong("42PlayerGold", 9);
        Answer("login/v2",
               {200, std::string(R"({"id": 42, )") + c.balances + R"( "goldList": "[]"})"});
        RedEnvelopeManager* manager = StartLayer();
        ASSERT_TRUE(manager->isConnectServer());
        const auto logins = SeenAt("/api/login/v2");
        ASSERT_FALSE(logins.empty());
        // The login is sent under the old id and answered with the new one. The switch has to come
        // before the balances are stored, or the 3.5 would overwrite player 7's 1.5.
        EXPECT_EQ(json::parse(logins.back().body)["userID"], 7) << "the stored id asks";
        EXPECT_EQ(prefs.GetString("PlayerId"), "42");
        EXPECT_EQ(RedEnvelopeManager::PLAYER_MONEY_KEY(), "42PlayerMoney");
        EXPECT_EQ(prefs.GetFloat("42PlayerMoney"), c.money);
        EXPECT_EQ(prefs.GetLong("42PlayerGold"), c.gold);
        EXPECT_EQ(RedEnvelopeManager::GetPlayerGold(), c.gold);
        // The layer's own copy in cents has to follow the store: 3.5 gives 350, and 0.25 gives 25.
        EXPECT_EQ(manager->playerCents, vexa::money::FromYuan(c.money));
        EXPECT_EQ(prefs.GetFloat("7PlayerMoney"), 1.5f) << "7's balance is 7's";
        EXPECT_EQ(prefs.GetLong("7PlayerGold"), 600);
        rt::Destroy(&manager->object());
        Frame();
    }
}

// Shows the order of the login steps. Balance, cash limit, gold and the held packet come before
// the gold list and stay in force when the list is broken or absent; the success call comes after
// it and is left out.
TEST_F(RedEnvelopeManagerTest, ABadGoldListStopsTheLoginAtTheGoldStep) {
    for (const char* goldList : {R"(, "goldList": "[5, x]")", ""}) {
        SCOPED_TRACE(*goldList ? "malformed" : "missing");
        rt::Prefs::Instance().DeleteAll();
        Answer("login/v2", {200, std::string(R"({"id": 9, "sumCash": 2.5, "cashLimit": 50,
                                                 "currentGold": 12, "hasRedPacket": true)") +
                                     goldList + "}"});
        auto listener = std::make_shared<RecordingListener>();
        ClearLog();
        RedEnvelopeManager* manager = StartLayer(listener);
        EXPECT_EQ(RedEnvelopeManager::GetPlayerMoney(), 2.5f);
        EXPECT_EQ(manager->cashLimit, 50);
        EXPECT_EQ(RedEnvelopeManager::GetPlayerGold(), 12);
        EXPECT_TRUE(manager->getAD->activeOwn()) << "the held packet is drawn";
        EXPECT_TRUE(listener->calls.empty()) << "onInitSuccess is not reached";
        // The failure is caught and logged with the type of the message, so a bad answer does not
        // bring the game down.
        EXPECT_TRUE(LoggedLine(LogType::Error, "捕获到消息错误,类型为:vexa.GCLogin"));
        rt::Destroy(&manager->object());
        Frame();
    }
}

TEST_F(RedEnvelopeManagerTest, AStatedBalanceIsTakenAsStatedZeroIncluded) {
    RedEnvelopeManager* manager = MakeLayer();
    int changes = 0;
    // The handler is known by the address of this object; its value plays no part. The same
    // address is used further down to remove the handler.
    static const char kKey = 0;
    RedEnvelopeManager::cashChange.AddEventHandler(
        vexa::uiframework::Handler<>::Lambda(&kKey, [&] { ++changes; }));
    rt::Prefs::Instance().SetFloat(RedEnvelopeManager::PLAYER_MONEY_KEY(), 3.5f);

    manager->SetPlayerMoney(0, false);
    // Zero is a real balance and replaces the 3.5; only a negative amount means that none was
    // stated.
    EXPECT_EQ(RedEnvelopeManager::GetPlayerMoney(), 0) << "a withdrawal of everything";
    EXPECT_EQ(manager->playerCents, 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Label(manager), VexaGames::Utils::Format(Loc("多少钱"), {"0元"}));
    manager->SetPlayerMoney(12.3f, false);
    EXPECT_EQ(RedEnvelopeManager::GetPlayerMoney(), 12.3f);
    EXPECT_EQ(RedEnvelopeManager::GetPlayerCents(), 1230);
    EXPECT_EQ(Label(manager), VexaGames::Utils::Format(Loc("多少钱"), {"12.30元"}));
    manager->SetPlayerMoney(-1, false);
    EXPECT_EQ(RedEnvelopeManager::GetPlayerCents(), 1230) << "no balance at all";
    // The three calls each raised the event, the one with -1 included, although that one left the
    // balance as it was.
    EXPECT_EQ(changes, 3);
    // Removal goes by the key, so the empty function will do. It must happen before the test ends:
    // the event is static, and the handler refers to the local `changes`.
    RedEnvelopeManager::cashChange.RemoveEventHandler(
        vexa::uiframework::Handler<>::Lambda(&kKey, [] {}));

    // The limit is 100 and the balance still 12.30, so 10000 - 1230 = 8770 cents are missing,
    // written with two places.
    EXPECT_EQ(manager->GetHaveOpenCashTips(), "再赚87.70元即可以提现");
    // The limit itself is enough: at exactly 100 nothing is missing and the text changes.
    manager->SetPlayerMoney(100, false);
    EXPECT_EQ(manager->GetHaveOpenCashTips(), "当前可提现");
}

// Money is summed and compared in cents: amounts that are no exact float still add up.
TEST_F(RedEnvelopeManagerTest, MoneyKeepsItsCentsAndItsTextForms) {
    struct Case {
        float yuan;
        vexa::money::Cents cents;
        const char* text;
        const char* fixed2;
    };
    // 99.99f is really a little less, about 99.989998, so its hundredfold is just under 9999. The
    // conversion has to round; cutting off the fraction would give 9998.
    for (const Case& c :
         {Case{0, 0, "0", "0.00"}, Case{0.07f, 7, "0.07", "0.07"}, Case{0.1f, 10, "0.1", "0.10"},
          Case{3.5f, 350, "3.5", "3.50"}, Case{12.3f, 1230, "12.3", "12.30"},
          Case{99.99f, 9999, "99.99", "99.99"}, Case{100, 10000, "100", "100.00"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vexa::money::FromYuan(c.yuan), c.cents);
        // Text drops zeros at the end, so 350 cents read 3.5, while Fixed2 keeps two places and
        // gives 3.50.
        EXPECT_EQ(vexa::money::Text(c.cents), c.text);
        EXPECT_EQ(vexa::money::Text(c.cents), RedEnvelopeManager::FloatText(c.yuan))
            << "the stored float's own text";
        EXPECT_EQ(vexa::money::Fixed2(c.cents), c.fixed2);
    }
    RedEnvelopeManager* manager = MakeLayer();
    manager->SetPlayerMoney(99.99f, false);
    // One cent is the smallest gap there is: 10000 - 9999. It must neither vanish nor count as
    // reached.
    EXPECT_EQ(manager->GetHaveOpenCashTips(), "再赚0.01元即可以提现");
    EXPECT_EQ(RedEnvelopeManager::GetPlayerCents(), 9999) << "read back from the store";
}

// The balance is stored at once and only the label lags behind, climbing 0.04 per step. From 1 to
// 2 that makes 25 values from 1.00 to 1.96, and then the balance itself as the 26th.
TEST_F(RedEnvelopeManagerTest, CountUpShowsOneValuePerPhysicsStepThenTheBalance) {
    // The variant's currency on every value, as on the label at rest.
    for (bool abroad : {false, true}) {
        SCOPED_TRACE(abroad ? "abroad" : "domestic");
        RedEnvelopeManager* manager = MakeLayer();
        if (abroad) manager->SetIsBoard();
        const auto shownAs = [abroad](const char* amount) {
            return abroad ? std::string("$") + amount : std::string(amount) + "元";
        };
        // Written straight to the store, this is the balance the count-up starts from. It is set
        // anew in each pass, since the pass before left 2.
        rt::Prefs::Instance().SetFloat(RedEnvelopeManager::PLAYER_MONEY_KEY(), 1.0f);
        manager->SetPlayerMoney(2.0f, true);
        EXPECT_EQ(RedEnvelopeManager::GetPlayerMoney(), 2.0f) << "stored at once";
        std::vector<std::string> shown{Label(manager)};
        // Thirty frames are more than the 25 steps need. A text is recorded only when it changes,
        // so the frames after the end add nothing.
        for (int i = 0; i < 30; ++i) {
            Frame();  // one 0.02 s physics step per frame
            if (Label(manager) != shown.back()) shown.push_back(Label(manager));
        }
        ASSERT_GE(shown.size(), 4u);
        EXPECT_EQ(shown[0], shownAs("1.00"));
        EXPECT_EQ(shown[1], shownAs("1.04"));
        EXPECT_EQ(shown[2], shownAs("1.08"));
        EXPECT_EQ(shown[shown.size() - 2], shownAs("1.96"));
        // The last value is in the form for a label at rest, 2 and not 2.00.
        EXPECT_EQ(shown.back(), shownAs("2"));
        EXPECT_EQ(shown.size(), 26u);
        EXPECT_TRUE(LoggedLine(LogType::Log, "1|2|2"));
        rt::Destroy(&manager->object());
        Frame();
    }
}

// A second Init takes over the new address and calls the notification callback again. It must not
// log in or register the error handler a second time, or each network error would be handled
// twice.
TEST_F(RedEnvelopeManagerTest, ASecondInitRechoosesTheAddressOnly) {
    int notified = 0;
    RedEnvelopeManager::notificationInit = [&](bool) { ++notified; };
    RedEnvelopeManager* manager = StartLayer();
    ASSERT_EQ(SeenAt("/api/login/v2").size(), 1u);
    EXPECT_EQ(vexa::NetworkManager::errorHandlerAction.Count(), 1u);

    RedPacketConfig again = Config("/");
    manager->Init(again, nullptr);
    Frames(3);
    EXPECT_EQ(manager->url, BaseUrl("/"));
    EXPECT_EQ(SeenAt("/api/login/v2").size(), 1u) << "no second login";
    // The new address ends in an extra slash, so a login sent through it would show up under this
    // path. Both paths are checked for that reason.
    EXPECT_EQ(SeenAt("/api//login/v2").size(), 0u);
    EXPECT_EQ(vexa::NetworkManager::errorHandlerAction.Count(), 1u) << "no second handler";
    EXPECT_EQ(notified, 2);
}

// Two ways to stay off: a configuration with the switch off and no configuration at all. In both,
// Init ends before anything is shown or sent.
TEST_F(RedEnvelopeManagerTest, TheLayerStaysOffWithoutItsSwitchOrConfiguration) {
    for (bool missing : {false, true}) {
        RedEnvelopeManager* manager = MakeLayer();
        RedPacketConfig config = Config();
        config.isOpenRedEnvelope = false;
        manager->Init(missing ? nullptr : &config, nullptr);
        Frames(3);
        EXPECT_FALSE(manager->isInit);
        EXPECT_FALSE(manager->getCash->activeOwn());
        // Holds for both passes together, since the record is not cleared in between.
        EXPECT_TRUE(Seen().empty());
        rt::Destroy(&manager->object());
        Frame();
    }
}

TEST_F(RedEnvelopeManagerTest, WinnersButtonAndNotificationsFollowTheConfiguration) {
    struct Case {
        const char* winners;
        bool notifications;
    };
    for (const Case& c : {Case{"", false}, Case{"https://example.com/winners/", true}}) {
        SCOPED_TRACE(c.winners);
        std::vector<bool> switched;
        // The callback is set again in each pass because it refers to a list that lives only that
        // long.
        RedEnvelopeManager::notificationInit = [&](bool on) { switched.push_back(on); };
        RedPacketConfig config = Config();
        config.winnersUrl = c.winners;
        config.abroad_areNotificationsEnable = c.notifications;
        RedEnvelopeManager* manager = StartLayer(nullptr, config);
        // An empty address hides the button; the comparison asks whether the text has a first
        // character.
        EXPECT_EQ(manager->winnerUrlBtn->object().activeOwn(), *c.winners != 0);
        EXPECT_EQ(switched, std::vector<bool>{c.notifications});
        rt::Destroy(&manager->object());
        Frame();
    }
}

// The mask acts only on a real change of state. For that change a one-shot action is used up and
// takes the place of the standing one, which gets its turn at the next change in the same
// direction.
TEST_F(RedEnvelopeManagerTest, TheMaskRunsOneShotActionsBeforeStandingOnes) {
    RedEnvelopeManager* manager = MakeLayer();
    std::vector<std::string> ran;
    manager->AddRedPacketOpenAction([&] { ran.push_back("open"); });
    manager->AddRedPacketCloseAction([&] { ran.push_back("close"); });
    manager->checkRedPacketOpenAction = [&] { ran.push_back("open once"); };
    manager->checkRedPacketCloseAction = [&] { ran.push_back("close once"); };
    EXPECT_FALSE(manager->isShowingRedEnvelope());

    manager->ChangeMaskState(true);
    EXPECT_TRUE(manager->isShowingRedEnvelope());
    manager->ChangeMaskState(true);  // already up: nothing runs
    manager->ChangeMaskState(false);
    EXPECT_FALSE(manager->isShowingRedEnvelope());
    manager->ChangeMaskState(true);
    manager->ChangeMaskState(false);
    manager->ChangeMaskState(false);
    // Step by step: up runs "open once", up again nothing, down "close once", up "open", down
    // "close", and the last down nothing.
    EXPECT_EQ(ran, (std::vector<std::string>{"open once", "close once", "open", "close"}));
}

// A panel grows from half size to full in about 26 frames, 0.52 s, and shrinks to a tenth in about
// 11 frames, 0.22 s.
TEST_F(RedEnvelopeManagerTest, PanelsPopInAndOut) {
    RedEnvelopeManager* manager = MakeLayer();
    rt::SceneObject* panel = manager->waitOpen.get();
    ASSERT_FALSE(panel->activeOwn()) << "hidden on creation";
    manager->ObjShowAnim(panel, true);
    EXPECT_TRUE(panel->activeOwn());
    EXPECT_EQ(panel->transform().localScale().x, 0.5f);
    Frames(26);
    EXPECT_NEAR(panel->transform().localScale().x, 1.0f, 1e-4);
    manager->ObjShowAnim(panel, false);
    Frames(11);
    EXPECT_NEAR(panel->transform().localScale().x, 0.1f, 1e-4);
    // The shrinking does not switch the panel off. Whoever starts it has to do that afterwards, or
    // a tiny panel stays active.
    EXPECT_TRUE(panel->activeOwn()) << "the caller hides it";
}

// The names in the store are fixed: counts saved by an installed game are found again only under
// the same keys. The -1 must survive as well, because it marks the opening event as spent.
TEST_F(RedEnvelopeManagerTest, CountersLiveInTheSettingsStore) {
    RedEnvelopeManager::SetRedPacketOpenAllCount(4);
    RedEnvelopeManager::SetRedPacketOpenCount(-1);
    RedEnvelopeManager::SetRedPacketCloseCount(2);
    EXPECT_EQ(rt::Prefs::Instance().GetInt("RedPacketOpenAllCount"), 4);
    EXPECT_EQ(rt::Prefs::Instance().GetInt("RedPacketOpenCount"), -1);
    EXPECT_EQ(rt::Prefs::Instance().GetInt("RedPacketCloseCount"), 2);
    // The number of packets received is the same stored total of openings, not a count of its own.
    EXPECT_EQ(RedEnvelopeManager::GetHaveReceivedPacketNum(), 4);
}

TEST_F(RedEnvelopeManagerTest, DebugLinesAndThePackageNameFollowTheConfiguration) {
    // The name can be asked for before a layer exists and is then the real package name.
    EXPECT_EQ(RedEnvelopeManager::GetFakerPackName(), kPackage) << "without a manager";
    for (bool debugOn : {false, true}) {
        RedEnvelopeManager* manager = MakeLayer();
        RedPacketConfig config = Config();
        config.debugOn = debugOn;
        // An empty name in the configuration also falls back to the real one; only the second pass
        // replaces it.
        config.fakerPacketName = debugOn ? "com.other.game" : "";
        manager->Init(config, nullptr);
        ClearLog();
        manager->DebugLog("debug line");
        EXPECT_EQ(LoggedLine(LogType::Log, "debug line"), debugOn);
        EXPECT_EQ(RedEnvelopeManager::GetFakerPackName(), debugOn ? "com.other.game" : kPackage);
        EXPECT_EQ(manager->fakerPackName, RedEnvelopeManager::GetFakerPackName());
        Frames(3);
        const auto seen = Seen();
        ASSERT_FALSE(seen.empty()) << "the login went out";
        // The name has to reach the server too: it travels as a header of the requests, and the
        // latest one belongs to the layer of this pass.
        const auto header = seen.back().headers.find("gamePackage");
        ASSERT_NE(header, seen.back().headers.end());
        EXPECT_EQ(header->second, RedEnvelopeManager::GetFakerPackName());
        rt::Destroy(&manager->object());
        Frame();
    }
}

// One balance, one currency: the variant's (yuan at home, dollars abroad) on every label,
// whatever language the device reads; and the layer's table texts in the variant's language
// (Chinese at home, like its own texts; the device's column abroad).
TEST_F(RedEnvelopeManagerTest, TheVariantSetsTheCurrencyAndTheLanguageOfTheTablesTexts) {
    auto backend =
        std::dynamic_pointer_cast<rt::java::DesktopJavaBackend>(rt::java::JavaBridge::Backend());
    ASSERT_TRUE(backend);
    std::string language;
    auto plugin = std::make_shared<rt::java::NativeJavaObject>("cn.vexa.plugin.GamePlugin");
    // The stub reads `language` when it is called, so changing that variable is enough to play
    // another device; the plugin is registered just once.
    plugin->Define("GetLanguage",
                   [&](const rt::java::JavaArgs&) { return rt::java::JavaValue(language); });
    backend->RegisterStatic("cn.vexa.plugin.GamePlugin", "getInstance",
                            [plugin](const rt::java::JavaArgs&) { return plugin; });
    struct Case {
        bool abroad;
        const char* device;
        const char* nameToast;  // the table's "shuruxingming"
    };
    // At home the device's language makes no difference, and en-US still gets Chinese. Abroad the
    // device counts, but a Chinese one gets the English text and not the domestic one.
    for (const Case& c :
         {Case{false, "zh-CN", "请输入姓名"}, Case{false, "en-US", "请输入姓名"},
          Case{true, "zh-CN", "Please enter your name"}, Case{true, "pt-BR", "Digite seu nome"}}) {
        SCOPED_TRACE(std::string(c.abroad ? "abroad, " : "domestic, ") + c.device);
        language = c.device;
        rt::Prefs::Instance().DeleteAll();
        Answer("login/v2", {200, R"({"id": 42, "sumCash": 12.3, "goldList": "[]"})"});
        Answer("cash/record/v2", {200, R"({"uuid": "abcdefghij", "cashNum": 100,
                                           "createTime": "0"})"});
        RedPacketConfig config = Config();
        config.isAbroad = c.abroad;
        RedEnvelopeManager* manager = StartLayer({}, config);
        ASSERT_NE(manager, nullptr);
        // A device's language is read once a run; this run plays several devices.
        vexa::LanguageLocalizationManager::GetInstance()->LoadLocalization();
        const std::string sign = c.abroad ? "$" : "元";
        // The other variant's signs; the coin on the money button shows ¥ at home.
        const std::vector<std::string> foreign =
            c.abroad ? std::vector<std::string>{"元", "¥"} : std::vector<std::string>{"$"};
        std::vector<std::string> shown{Label(manager)};
        EXPECT_EQ(shown[0], c.abroad ? "$12.3" : "12.3元");
        // Counts up from 12.3 so that the values in between are collected too; a wrong sign could
        // show for just one frame.
        manager->SetPlayerMoney(13.0f, true);
        for (int i = 0; i < 30; ++i) {
            Frame();
            shown.push_back(Label(manager));
        }
        EXPECT_EQ(shown.back(), c.abroad ? "$13" : "13元");
        // These panels are opened first so that their labels hold real amounts when the texts are
        // gathered.
        manager->GetCashHandler();
        manager->OpenCashTips();
        manager->OpenCashRecord();
        Frames(3);
        // Walks the whole tree under the layer with its own stack and takes the text of each label
        // it meets, so a label added later is covered without a change here.
        std::vector<rt::SceneObject*> pending{&manager->object()};
        while (!pending.empty()) {
            rt::SceneObject* node = pending.back();
            pending.pop_back();
            if (auto* text = node->GetComponent<rt::Text>()) shown.push_back(text->text());
            for (rt::SceneObject* child : node->children()) pending.push_back(child);
        }
        for (const std::string& text : shown)
            for (const std::string& other : foreign)
                EXPECT_EQ(text.find(other), std::string::npos) << text;
        // The loop above would also pass if no sign were shown at all, so two labels with amounts
        // are checked for the right one.
        EXPECT_NE(manager->recordCashNum->text().find(sign), std::string::npos);
        EXPECT_NE(manager->cashNoEnoughTips->text().find(sign), std::string::npos);
        EXPECT_EQ(Loc("shuruxingming"), c.nameToast);
        rt::Destroy(&manager->object());
        Frame();
    }
}

// The variant can be switched on a finished layer. SetIsBoard has to rewrite texts that already
// exist, which is why the same label is read before and after the call.
TEST_F(RedEnvelopeManagerTest, TheAbroadVariantSwitchesItsTexts) {
    RedEnvelopeManager* manager = MakeLayer();
    auto* open = manager->waitOpenClickButton->object().GetComponentBelow<rt::Text>(true);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), "開");
    EXPECT_FALSE(manager->abroadWaitOpenTitle->object().activeOwn());
    manager->SetIsBoard();
    EXPECT_TRUE(manager->isAbroad);
    EXPECT_FALSE(manager->isCN);
    EXPECT_EQ(open->text(), "Open");
    EXPECT_TRUE(manager->abroadWaitOpenTitle->object().activeOwn());
    EXPECT_EQ(manager->abroadWaitOpenTitle->text(), Loc("gongxi"));
    // The limit of 100 is put into the table's sentence with the dollar sign in front, whereas the
    // domestic sign follows the amount.
    EXPECT_EQ(manager->cashNoEnoughTips->text(),
              VexaGames::Utils::Format(Loc("cashLimit"), {"$100"}));
    EXPECT_FALSE(manager->phoneInput->object().activeInTree()) << "no phone abroad";
}

}  // namespace
