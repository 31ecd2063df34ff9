/*
 * Sends requests through NetworkManager to a scripted HTTP peer and checks what comes out:
 * handlers, error actions, toasts and log lines. A test sets the peer's reply with Answer, sends a
 * request and then runs frames; replies wait in a shared queue that is emptied during frames, so
 * results are asserted only after some have run. The toast, the queue and the stored preferences
 * are reached through static members, so the tests let a toast run out, clear the log or delete
 * preferences before judging the next exchange. The last test drives the toast alone, timing it by
 * counted frames of 0.02 s.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "net/NetworkManager.h"
#include "net/Requests.h"
#include "net/TipsManager.h"
#include "platform/GameUtils.h"
#include "runtime/storage/Prefs.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiRect.h"
#include "tests/red_packet/RewardLayerFixture.h"

namespace {

using brimo::test::PeerAnswer;
using brimo::test::SeenRequest;
using nlohmann::json;
using rt::LogType;
using vexa::CGBase;
using vexa::GCBase;
using vexa::NetworkManager;
using vexa::RedEnvelopeManager;

class TransportTest : public brimo::test::RewardLayerFixture {
  protected:
    /// A layer whose login is answered with an empty body: the manager stays not connected.
    RedEnvelopeManager* NotConnectedLayer(const std::string& suffix = "") {
        // No login reply is scripted here, so the layer's state rests on the peer's default
        // answer. A test that calls Answer for login/v2 beforehand changes what this helper
        // returns.
        auto* manager = MakeLayer();
        manager->Init(Config(suffix), nullptr);
        Frames(3);
        return manager;
    }
    /// A layer whose login named player 7.
    RedEnvelopeManager* ConnectedLayer() {
        // The reply has to be in place before StartLayer, which already runs the login exchange.
        // Note that goldList is a string holding JSON text, not a JSON array.
        Answer("login/v2", {200, R"({"id": 7, "goldList": "[]"})"});
        auto* manager = StartLayer();
        // EXPECT rather than ASSERT, because the ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(manager->isConnectServer());
        return manager;
    }
};

// Runs twice, once with no stored player id and once with "42" stored. In both rounds one cash
// request sent while not connected has to produce two sends in a single frame: the login first,
// then the cash request itself.
TEST_F(TransportTest, BeforeLoginARequestSendsALoginFirstInTheSameFrameWithTheStoredId) {
    for (const char* stored : {"", "42"}) {
        SCOPED_TRACE(*stored ? "stored id 42" : "fresh install");
        // Stored before the layer is created, so that the id is there from its first login on. In
        // the first round the key stays unset.
        if (*stored) rt::Prefs::Instance().SetString(CGBase::PLAYERID_KEY, stored);
        RedEnvelopeManager* manager = NotConnectedLayer();
        ASSERT_FALSE(manager->isConnectServer());
        // Starting the layer has already produced traffic, so the requests of interest are those
        // at index before and before + 1. The size check further down also guards these two
        // accesses.
        const std::size_t before = Seen().size();
        ClearLog();

        std::make_shared<vexa::CGCash>()->SendMessage(5000);
        Frame();

        auto seen = Seen();
        ASSERT_EQ(seen.size(), before + 2);
        std::vector<std::string> paths{seen[before].path, seen[before + 1].path};
        // The two requests may reach the peer in either order, so the paths are compared sorted;
        // the send order is checked through the log instead.
        std::sort(paths.begin(), paths.end());
        EXPECT_EQ(paths, (std::vector<std::string>{"/api/cash/v2", "/api/login/v2"}));
        // Both sends are logged within the one frame run since the log was cleared; when the
        // peer sees them is up to the network.
        auto sends = Logged(LogType::Log);
        // Drops the other log lines, leaving the send lines in the order they were written.
        std::erase_if(sends, [](const std::string& s) { return !s.starts_with("Network Send"); });
        EXPECT_EQ(sends, (std::vector<std::string>{"Network Send====vexa.GCLogin",
                                                   "Network Send====vexa.GCCash"}));
        // Arrival order is open here too, so the cash request is picked by its path and not by its
        // index.
        const SeenRequest& cash = seen[before].path == "/api/cash/v2" ? seen[before] : seen[before + 1];
        // With "42" stored the body carries the number 42, not the string; without a stored id it
        // carries 0.
        EXPECT_EQ(json::parse(cash.body), json({{"userID", *stored ? 42 : 0}}));

        // The second round needs a fresh start: the frame lets the destruction take effect, and
        // clearing the preferences removes what this round stored.
        rt::Destroy(&manager->object());
        Frame();
        rt::Prefs::Instance().DeleteAll();
    }
}

// The base address and the request path are joined with a slash of their own, whatever the base
// ends in. With the suffix "/" the peer therefore sees /api//login/v2, and a configured address
// should come without a trailing slash if single slashes are wanted.
TEST_F(TransportTest, ABaseAddressEndingInASlashGivesTwoSlashes) {
    Answer("login/v2", {200, R"({"id": 7, "goldList": "[]"})"});
    StartLayer({}, Config("/"));
    std::make_shared<vexa::CGCash>()->SendMessage(5000);
    Frame();
    EXPECT_EQ(SeenAt("/api//login/v2").size(), 1u);
    EXPECT_EQ(SeenAt("/api//cash/v2").size(), 1u);
}

TEST_F(TransportTest, EveryRequestCarriesExactlyTheTwoHeadersBesidesTheClientsOwn) {
    ConnectedLayer();
    // A second kind of request besides the login, so that the headers are compared on more than
    // one path.
    std::make_shared<vexa::CGCashRecord>()->SendMessage(5000);
    Frame();
    const auto seen = Seen();
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(seen.empty());
    // The client's own headers and the peer library's notes about the connection.
    const std::set<std::string> client = {"Accept",         "Accept-Encoding", "Content-Length",
                                          "Content-Type",   "Host",            "User-Agent",
                                          "REMOTE_ADDR",    "REMOTE_PORT",     "LOCAL_ADDR",
                                          "LOCAL_PORT"};
    for (const auto& request : seen) {
        // A multimap keeps repeated names, so a header sent twice makes the comparison fail as
        // well as a missing or additional one.
        std::multimap<std::string, std::string> own;
        for (const auto& [name, value] : request.headers)
            if (!client.contains(name)) own.emplace(name, value);
        EXPECT_EQ(own, (std::multimap<std::string, std::string>{
                           {"deviceudid", VexaGames::Utils::GameUtils::GetUDID()},
                           {"gamePackage", kPackage}}))
            << request.path;
    }
}

// Every exchange ends, whatever comes back: a reply reaches its handler; anything else runs
// the request's error action, so that the sender's busy flag clears and it may ask again. Only
// a failed exchange (status 400 and up, an unreadable body) shows the network toast.
TEST_F(TransportTest, EveryAnswerEndsItsExchange) {
    // One scripted answer and its expected outcome. The handled flag decides both counters: true
    // means one handler call and no error action, false means the reverse.
    struct Case {
        const char* what;
        PeerAnswer answer;
        bool handled;
        const char* toast;  // "" for none
        const char* errorLine;  // "" for none
    };
    // The same valid body appears with 399 and 400 to pin the limit: 399 is still handled, 400
    // fails without regard to the body. The empty body and the tips end the exchange through the
    // error action too, but log no error. The last case is valid JSON whose field has the wrong
    // type, which ends like unreadable JSON.
    const Case cases[] = {
        {"a reply", {200, R"({"hasRedPacket": true})"}, true, "", ""},
        {"status 399 with a reply", {399, R"({"hasRedPacket": true})"}, true, "", ""},
        {"status 400", {400, R"({"hasRedPacket": true})"}, false, "网络连接失败!", "HTTP 400"},
        {"status 404", {404, ""}, false, "网络连接失败!", "HTTP 404"},
        {"status 500", {500, R"({"hasRedPacket": true})"}, false, "网络连接失败!", "HTTP 500"},
        {"an empty body", {200, ""}, false, "", ""},
        {"a tip", {200, "TIPS:服务器繁忙"}, false, "服务器繁忙", ""},
        {"a tip without a message", {200, "TIPS"}, false, "", ""},
        {"no JSON", {200, R"({"id":1,"sumCash":)"}, false, "网络连接失败!", "捕获到消息错误"},
        {"a value of the wrong kind", {200, R"({"hasRedPacket": "yes"})"}, false,
         "网络连接失败!", "捕获到消息错误"},
    };
    ConnectedLayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answer("look/ad/v2", c.answer);
        // 80 frames of 0.02 s are 1.6 s, longer than a toast lasts. A toast still showing would
        // refuse the next text and falsify the IsPlaying check.
        Frames(80);  // no toast on screen any more
        // Cleared after the waiting frames, so that the error lines checked below belong to this
        // exchange.
        ClearLog();
        int handled = 0, errorActions = 0;
        auto request = std::make_shared<vexa::CGLookAd>(-1);
        request->AddErrorAction([&] { ++errorActions; });
        // The handler can still be attached after sending, because replies are handed out while
        // frames run, and none has run yet.
        request->SendMessage(5000).AddMessageEvent([&](const GCBase&) { ++handled; });
        Frames(3);
        EXPECT_EQ(handled, c.handled ? 1 : 0);
        EXPECT_EQ(errorActions, c.handled ? 0 : 1) << "the exchange ends once";
        EXPECT_FALSE(NetworkManager::HasBufferedMessage());
        TipsManager* toast = TipsManager::Instance();
        ASSERT_NE(toast, nullptr);
        // An empty expected text means that no toast may be playing at all, not that an empty one
        // is shown.
        EXPECT_EQ(toast->IsPlaying(), *c.toast != 0);
        if (*c.toast) EXPECT_EQ(toast->LastTips(), c.toast);
        if (*c.errorLine)
            EXPECT_TRUE(LoggedLine(LogType::Error, c.errorLine));
        else
            EXPECT_TRUE(Logged(LogType::Error).empty());
    }
}

// Sends three requests at once and records the frame in which each handler runs. The arrival order
// is up to the network, so it is observed from the queue and not assumed from the order of
// sending.
TEST_F(TransportTest, AnswersArrivingTogetherAreHandledOnePerFrameInArrivalOrder) {
    ConnectedLayer();
    Answer("look/ad/v2", {200, R"({"hasRedPacket": true})"});
    Answer("cash/v2", {200, R"({"redMoney": 0.3})"});
    Answer("bubble/receive", {200, R"({"gold": 100})"});
    std::vector<std::pair<std::string, int>> handled;
    auto record = [&](const char* name) {
        // The returned handler outlives this call, so it copies the name; the list it refers to
        // lives until the end of the test. The names must equal the reply's Type(), as both are
        // compared below.
        return [&handled, name, this](const GCBase&) { handled.emplace_back(name, frame_); };
    };
    std::make_shared<vexa::CGLookAd>(-1)->SendMessage(5000).AddMessageEvent(record("vexa.GCLookAd"));
    std::make_shared<vexa::CGCash>()->SendMessage(5000).AddMessageEvent(record("vexa.GCCash"));
    std::make_shared<vexa::CGBubble>()->SendMessage(5000).AddMessageEvent(record("vexa.GCBubble"));
    // Arrival order: what was handled already, then what waits in the queue, once all three
    // answers are in.
    std::vector<std::string> arrival;
    // Waits at most 10 frames for all three answers. The list is rebuilt each time because an
    // answer moves from the queue to the handled list: once all are in, it may be one handled name
    // followed by two queued ones.
    for (int i = 0; i < 10 && arrival.size() < 3; ++i) {
        Frame();
        arrival.clear();
        for (const auto& h : handled) arrival.push_back(h.first);
        for (const auto& m : NetworkManager::messsageBuffer->messageQueue)
            arrival.push_back(m.Type());
    }
    ASSERT_EQ(arrival.size(), 3u);
    // At most three answers are left and one is handled a frame, so four frames empty the queue.
    Frames(4);
    ASSERT_EQ(handled.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(handled[i].first, arrival[i]);
        // If the first is handled in frame n, the others follow in n + 1 and n + 2.
        EXPECT_EQ(handled[i].second, handled[0].second + i) << "one answer a frame";
    }
}

TEST_F(TransportTest, AnAnswerWithoutHandlerIsParsedAndIgnoredSilently) {
    ConnectedLayer();
    Answer("look/ad/v2", {200, R"({"hasRedPacket": true})"});
    Frames(80);
    std::make_shared<vexa::CGLookAd>(-1)->SendMessage(5000);
    Frames(2);
    ClearLog();
    Frame();
    // The reply leaves the queue even though nobody wants it; otherwise it would stay in the way
    // of later answers.
    EXPECT_FALSE(NetworkManager::HasBufferedMessage()) << "consumed";
    EXPECT_TRUE(Logged(LogType::Error).empty());
    EXPECT_TRUE(Logged(LogType::Warning).empty());
    EXPECT_FALSE(TipsManager::Instance()->IsPlaying());

    // Text that is no reply record is logged with the reply kind, and consumed.
    Answer("look/ad/v2", {200, R"({"hasRedPacket": "yes"})"});
    // Here a handler is attached, but the text cannot be read as its reply, so the failure comes
    // before the handler could run.
    int handled = 0;
    std::make_shared<vexa::CGLookAd>(-1)->SendMessage(5000).AddMessageEvent(
        [&](const GCBase&) { ++handled; });
    Frames(3);
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(LoggedLine(LogType::Error, "捕获到消息错误,类型为:vexa.GCLookAd"));
    EXPECT_FALSE(NetworkManager::HasBufferedMessage());
}

TEST_F(TransportTest, TipAnswersShowTheMessageAndReachNoHandler) {
    ConnectedLayer();
    struct Case {
        const char* body;
        const char* toast;  // null: no toast
    };
    // The third body shows that TIPS is looked for anywhere in the text, even inside valid JSON.
    // The message is what remains after the first five characters, the length of "TIPS:": cutting
    // {"not from the body leaves e": "TIPS:x"}. The bare "TIPS" has only four characters, so there
    // is no message and no toast.
    const Case cases[] = {{"TIPS:服务器繁忙，请稍后再试", "服务器繁忙，请稍后再试"},
                          {"TIPS", nullptr},
                          {R"({"note": "TIPS:x"})", "e\": \"TIPS:x\"}"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Frames(80);
        Answer("look/ad/v2", {200, c.body});
        int handled = 0;
        std::make_shared<vexa::CGLookAd>(-1)->SendMessage(5000).AddMessageEvent(
            [&](const GCBase&) { ++handled; });
        Frames(3);
        EXPECT_EQ(handled, 0);
        EXPECT_FALSE(NetworkManager::HasBufferedMessage());
        TipsManager* toast = TipsManager::Instance();
        if (c.toast) {
            EXPECT_TRUE(toast->IsPlaying());
            EXPECT_EQ(toast->LastTips(), c.toast);
        } else {
            EXPECT_TRUE(!toast || !toast->IsPlaying());
        }
    }
}

TEST_F(TransportTest, RemovingAnUnknownHandlerLogsTheMissingKey) {
    RedEnvelopeManager* manager = MakeLayer();
    manager->AddMessageEvent("vexa.GCCash", [](const GCBase&) {});
    ClearLog();
    // Removal empties the handler but keeps its entry. Code that looks up a kind must therefore
    // test the value and not just the presence of the key.
    manager->RemoveMessageEvent("vexa.GCCash");
    // Checked before the subscript below, which would itself insert a missing key.
    EXPECT_TRUE(manager->_messagesEventDic.contains("vexa.GCCash")) << "the key stays";
    EXPECT_FALSE(manager->_messagesEventDic["vexa.GCCash"]);
    EXPECT_TRUE(Logged(LogType::Error).empty());
    manager->RemoveMessageEvent("vexa.GCBubble");
    EXPECT_EQ(Logged(LogType::Error), (std::vector<std::string>{"找不到key"}));
}

// Gives the toast tests a suite name of their own and adds nothing to the fixture; they start no
// layer.
class ToastTest : public brimo::test::RewardLayerFixture {};

// Follows one toast through its life by frame counts: 25 frames reach 0.5 s, 60 reach 1.2 s and 70
// reach 1.4 s. A text given while a toast is playing is dropped, and after the end a new one is
// accepted at once.
TEST_F(ToastTest, OneToastAtATimeFadingInStayingAndFadingOut) {
    TipsManager* toast = TipsManager::Instance();
    ASSERT_NE(toast, nullptr);
    // The background is inactive while no toast shows, as checked below; the lookup made with true
    // finds it all the same.
    auto* text = toast->object().GetComponentBelow<rt::Text>(true);
    auto* back = toast->object().GetComponentBelow<rt::Image>(true);
    ASSERT_TRUE(text && back);
    EXPECT_FALSE(back->object().activeOwn());

    toast->ShowTips("first");
    Frames(25);  // 0.5 s
    // Fully faded in, the background stops at 0.8 while the text reaches 1.
    EXPECT_NEAR(back->alpha(), 0.8f, 1e-4);
    EXPECT_NEAR(text->alpha(), 1.0f, 1e-4);
    toast->ShowTips("second");
    EXPECT_EQ(text->text(), "first") << "toasts do not queue";
    Frames(35);  // 1.2 s: fading out
    EXPECT_TRUE(back->object().activeOwn());
    EXPECT_LT(back->alpha(), 0.8f);
    Frames(10);  // past 1.3 s
    EXPECT_FALSE(back->object().activeOwn());
    EXPECT_EQ(text->alpha(), 0);
    EXPECT_FALSE(toast->IsPlaying());
    toast->ShowTips("third");
    EXPECT_EQ(text->text(), "third");

    // Height: characters × font size against the width of 900.
    for (auto [chars, height] : {std::pair{30, 200.0f}, std::pair{10, 100.0f}}) {
        // 90 frames are 1.8 s, enough for the previous toast to end; otherwise the next ShowTips
        // would be ignored and the old size measured.
        Frames(90);
        std::string tips;
        // Each of these characters takes three bytes in UTF-8, which tells counting characters
        // from counting bytes. 10 characters × 40 are 400 and fit the width of 900, giving height
        // 100; counted as 30 bytes they would make 1200 and wrongly give 200, the height for 30
        // characters.
        for (int i = 0; i < chars; ++i) tips += "钱";
        ASSERT_EQ(text->fontSize(), 40);
        toast->ShowTips(tips);
        EXPECT_EQ(back->uiRect().size(), (rt::Vec2{900, height})) << chars;
    }
}

}  // namespace
