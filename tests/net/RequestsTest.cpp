/*
 * Pins down the JSON body of the request kinds and the origin of its values: constructor
 * arguments, the simulated device, the settings store and the red packet manager. A table drives
 * the general check of path, reply kind and key order, and the later tests fix exact values,
 * number types and the handling of the stored user id. Nothing is sent; bodies come from calling
 * ToJson directly. Device and manager state must be in place before a request is constructed,
 * because some fields are captured at that moment.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "net/CGBase.h"
#include "red_packet/RedEnvelopeManager.h"
#include "runtime/app/Engine.h"
#include "net/Replies.h"
#include "net/Requests.h"
#include "platform/GameUtils.h"
#include "runtime/json/Record.h"
#include "runtime/storage/Prefs.h"
#include "tests/net/NetFixture.h"

namespace {

using brimo::test::Keys;
using rt::json::Json;
using vexa::CGBase;

// Gives the suite its own name while inheriting the device, which is ready before a test body
// constructs its first request.
class RequestsTest : public brimo::test::NetFixture {};

struct KindCase {
    // Without the namespace; the test puts "vexa." in front when comparing full names.
    const char* name;
    // A factory, so each pass of the loop constructs its own request while the fixture's device is
    // installed.
    std::function<std::unique_ptr<CGBase>()> make;
    const char* path;
    const char* receiveType;
    // The keys after userID in the order they are written; empty for kinds that send nothing but
    // the id.
    std::vector<std::string> ownKeys;
    // Compared with the dynamic type of the reply, which catches a reader registered under the
    // right name that builds the wrong record.
    std::type_index reply;
};

std::vector<KindCase> AllKinds() {
    using namespace vexa;
    return {
        {"CGLogin",
         [] { return std::make_unique<CGLogin>(); },
         "login/v2",
         "vexa.GCLogin",
         {"device", "deviceidfa", "appversion", "deviceudid", "gamePackage", "realGamePackage",
          "channelId", "IMEI", "OAID", "Android_id"},
         typeid(GCLogin)},
        {"CGLookAd",
         [] { return std::make_unique<CGLookAd>(-1); },
         "look/ad/v2",
         "vexa.GCLookAd",
         {"currentPassedID"},
         typeid(GCLookAd)},
        {"CGCash",
         [] { return std::make_unique<CGCash>(); },
         "cash/v2",
         "vexa.GCCash",
         {},
         typeid(GCCash)},
        {"CGCashTrigger",
         [] { return std::make_unique<CGCashTrigger>("a@example.com", "13800138000", "Li", 100); },
         "cash/trigger/v2",
         "vexa.GCCashTrigger",
         {"cashNum", "aliPayAccount", "phoneNumber", "realName"},
         typeid(GCCashTrigger)},
        {"CGCashRecord",
         [] { return std::make_unique<CGCashRecord>(); },
         "cash/record/v2",
         "vexa.GCCashRecord",
         {},
         typeid(GCCashRecord)},
        {"CGGoldList",
         [] { return std::make_unique<CGGoldList>(2); },
         "gold/list",
         "vexa.GCGoldList",
         {"currentGold", "useCount"},
         typeid(GCGoldList)},
        {"CGBubble",
         [] { return std::make_unique<CGBubble>(); },
         "bubble/receive",
         "vexa.GCBubble",
         {},
         typeid(GCBubble)},
        {"CGGoldCash",
         [] { return std::make_unique<CGGoldCash>("acc", "00000000", "Li"); },
         "gold/cash",
         "vexa.GCGoldCash",
         {"cashId", "account", "phoneNumber", "realName"},
         typeid(GCGoldCash)},
    };
}

// Every kind: its path, its reply kind by the "CG" → "GC" rule (and that reply kind exists),
// and a body of userID first, then exactly the kind's own keys; path and errorAction stay off
// the wire.
TEST_F(RequestsTest, EveryKindHasItsPathReplyKindAndBodyKeys) {
    for (const KindCase& c : AllKinds()) {
        SCOPED_TRACE(c.name);
        auto request = c.make();
        // Set so that the key comparison runs with a real action attached.
        request->errorAction = [] {};
        EXPECT_EQ(request->path, c.path);
        EXPECT_EQ(request->FullName(), std::string("vexa.") + c.name);
        EXPECT_EQ(request->GetReceiveType(), c.receiveType);

        auto reader = vexa::GCBase::FindKind(request->GetReceiveType());
        // Must stop the test on failure, since the next line calls the reader.
        ASSERT_NE(reader, nullptr);
        auto reply = reader("{}");
        EXPECT_EQ(std::type_index(typeid(*reply)), c.reply);

        // For CGGoldList the expected list becomes userID, currentGold, useCount. Comparing
        // vectors makes a changed order fail as well as a missing or extra key.
        std::vector<std::string> keys{"userID"};
        keys.insert(keys.end(), c.ownKeys.begin(), c.ownKeys.end());
        EXPECT_EQ(Keys(Json::parse(request->ToJson())), keys);
    }
}

TEST_F(RequestsTest, LoginIsFilledFromTheDevice) {
    rt::Engine engine;
    auto* manager =
        engine.scene().CreateObject("RedPacketLayer")->AddComponent<vexa::RedEnvelopeManager>();
    // Has to precede the construction of the login, which picks up gamePackage there. The real
    // package stays apart in realGamePackage.
    manager->redPacketConfig.emplace().fakerPacketName = "com.other.game";
    vexa::CGLogin login;
    login.userID = CGBase::UserId();

    const Json body = Json::parse(login.ToJson());
    // Asked from the same helper instead of being fixed here; the test demands only that it is not
    // empty and that the body carries it.
    const std::string udid = VexaGames::Utils::GameUtils::GetUDID();
    EXPECT_FALSE(udid.empty());
    const Json expected = {
        {"userID", 0},
        {"device", "android"},
        {"deviceidfa", kAndroidId},
        {"appversion", kVersion},
        {"deviceudid", udid},
        {"gamePackage", "com.other.game"},
        {"realGamePackage", kPackage},
        {"channelId", kChannel},
        {"IMEI", kImei},
        {"OAID", kOaid},
        {"Android_id", kAndroidId},
    };
    EXPECT_EQ(body, expected);  // ordered: keys and their order count
}

TEST_F(RequestsTest, LoginReportsTheOwnPackageUntilTheRedPacketLayerAnswers) {
    // No manager has been created, so both names fall back to the identifier in the platform
    // facts.
    vexa::CGLogin login;
    EXPECT_EQ(login.gamePackage, kPackage);
    EXPECT_EQ(login.realGamePackage, kPackage);
}

// The device record is filled once per process, so the failing Java side needs a fresh one.
TEST_F(RequestsTest, LoginStillGoesOutWhenTheJavaSideFails) {
    // This style runs the test program anew for the child instead of continuing from a fork. A
    // plain fork would inherit a device record that an earlier test had already filled, and the
    // Java side would not be asked again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can report only through its exit code, 0 when the whole condition holds. It
    // expects 11 keys, userID plus the login's ten: identifiers from Java become empty texts but
    // keep their keys, while channel and version come from elsewhere and keep their values.
    EXPECT_EXIT(
        {
            RemoveJavaSide();
            vexa::CGLogin login;
            const Json body = Json::parse(login.ToJson());
            const bool ok = Keys(body).size() == 11 && body["deviceidfa"] == "" &&
                            body["IMEI"] == "" && body["OAID"] == "" && body["Android_id"] == "" &&
                            body["channelId"] == kChannel && body["appversion"] == kVersion;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(RequestsTest, KindsWithoutFieldsSendOnlyTheUserId) {
    vexa::CGCash cash;
    vexa::CGCashRecord record;
    vexa::CGBubble bubble;
    for (CGBase* request : std::vector<CGBase*>{&cash, &record, &bubble}) {
        SCOPED_TRACE(request->FullName());
        request->userID = 42;
        // Compares the raw text, so an additional key or even a space would fail.
        EXPECT_EQ(request->ToJson(), R"({"userID":42})");
    }
}

TEST_F(RequestsTest, CashTriggerSendsTheAmountAsANumberBeforeTheThreeTexts) {
    // The constructor takes the amount last, yet it is written first among the own keys.
    vexa::CGCashTrigger trigger("pay@example.com", "13800138000", "张三", 100);
    trigger.userID = 7;
    const Json body = Json::parse(trigger.ToJson());
    EXPECT_EQ(Keys(body), (std::vector<std::string>{"userID", "cashNum", "aliPayAccount",
                                                    "phoneNumber", "realName"}));
    // The integer 100 passed in must be written with a fraction, as 100.0; a bare 100 would parse
    // as an integer and fail here.
    EXPECT_TRUE(body["cashNum"].is_number_float());
    EXPECT_EQ(body["cashNum"].get<double>(), 100.0);
    EXPECT_EQ(body["aliPayAccount"], "pay@example.com");
    EXPECT_EQ(body["phoneNumber"], "13800138000");
    EXPECT_EQ(body["realName"], "张三");
}

TEST_F(RequestsTest, IntegerFieldsGoOutAsIntegers) {
    // Five billion does not fit in 32 bits, so narrowing would show. Setting the balance to 1
    // after construction proves that the request keeps the value it was built with.
    vexa::RedEnvelopeManager::SetPlayerGold(5'000'000'000);
    vexa::CGGoldList goldList(3);
    vexa::RedEnvelopeManager::SetPlayerGold(1);
    const Json gold = Json::parse(goldList.ToJson());
    EXPECT_EQ(gold["currentGold"], 5'000'000'000) << "the balance at construction, 64-bit";
    EXPECT_EQ(gold["useCount"], 3);

    const Json cash = Json::parse(vexa::CGGoldCash("acc", "00000000", "Li").ToJson());
    EXPECT_TRUE(cash["cashId"].is_number_integer());
    EXPECT_EQ(cash["cashId"], 1);
    // Sent as text, so leading zeros survive.
    EXPECT_EQ(cash["phoneNumber"], "00000000");

    const Json lookAd = Json::parse(vexa::CGLookAd(-1).ToJson());
    EXPECT_EQ(lookAd["currentPassedID"], -1);
}

TEST_F(RequestsTest, UserIdIsTheStoredDecimalText) {
    EXPECT_EQ(CGBase::UserId(), 0) << "fresh install";

    CGBase::SetUserId(42);  // what the login answer with id 42 does
    EXPECT_EQ(rt::Prefs::Instance().GetString("PlayerId"), "42");
    vexa::CGCash next;
    next.userID = CGBase::UserId();
    EXPECT_EQ(next.ToJson(), R"({"userID":42})");

    // Beyond what a double holds exactly: the id travels as text and as a JSON integer.
    CGBase::SetUserId(9'007'199'254'740'993);
    EXPECT_EQ(rt::Prefs::Instance().GetString("PlayerId"), "9007199254740993");
    next.userID = CGBase::UserId();
    EXPECT_EQ(next.ToJson(), R"({"userID":9007199254740993})");
}

TEST_F(RequestsTest, DamagedStoredIdReadsAsZero) {
    // The whole text must be a number that fits: "42abc" does not give 42, nor "4.2" give 4. The
    // last row is one above the signed 64-bit maximum and reads as 0, not as the nearest limit. A
    // minus sign is accepted.
    const struct {
        const char* stored;
        std::int64_t id;
    } cases[] = {
        {"-5", -5}, {"", 0}, {"abc", 0}, {"42abc", 0}, {"4.2", 0}, {"9223372036854775808", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        rt::Prefs::Instance().SetString("PlayerId", c.stored);
        EXPECT_EQ(CGBase::UserId(), c.id);
    }
}

}  // namespace
