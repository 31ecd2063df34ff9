/*
 * Checks how reply bodies become records: which keys are read, what missing, null, unknown or
 * malformed ones lead to, and when a balance counts as stated. ReadReply looks up the reader by
 * the full kind name and returns the record as a GCBase; WriteAs casts it back to its own type and
 * writes it as JSON, so whole records can be compared at once. AllReplies supplies the rows for
 * the tests that go through all the kinds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/MessageRecords.h"
#include "net/Replies.h"

namespace {

using rt::json::Json;
using vexa::GCBase;

/// A balance field of a reply kind.
template <class K, class V>
struct Member {
    using Kind = K;
    // Only a field declared as std::optional fits here, so a balance that lost its optional would
    // stop this table from compiling. `Kind` hands the record type on to the generic lambda that
    // reads the field.
    std::optional<V> K::*pointer;
};

// An unknown kind throws std::logic_error and a bad body rt::JsonError. Tests that expect a
// JsonError therefore cannot pass because of a mistyped kind name.
std::unique_ptr<GCBase> ReadReply(const char* kind, std::string_view text) {
    auto reader = GCBase::FindKind(kind);
    if (!reader) throw std::logic_error(std::string("no reply kind ") + kind);
    return reader(text);
}

// The cast to a reference throws std::bad_cast when the reader made a record of another type, so a
// mix-up of kinds fails the test instead of going unnoticed.
template <class T>
Json WriteAs(const GCBase& reply) {
    return rt::json::ToJson(dynamic_cast<const T&>(reply));
}

struct ReplyCase {
    const char* kind;
    /// Every field with a value other than its zero, in the record's order.
    const char* full;
    // Hides the record type, so that rows of different kinds fit into one vector.
    std::function<Json(const GCBase&)> write;
    Json zero;
};

// Bodies as the server writes them: a field per key, none left at zero, so a field read under
// the wrong name shows up as a difference.
std::vector<ReplyCase> AllReplies() {
    using namespace vexa;
    // Note the two forms of goldList: GCLogin carries the text of an array, GCGoldList a real
    // array. `zero` is written from a default-built record and is what an empty body must give.
    return {
        {"vexa.GCLogin",
         R"({"id":100001,"hasRedPacket":true,"sumCash":0.34,"surplusTurntableNum":2,)"
         R"("surplusBubbleCount":10,"cashLimit":100,"currentGold":250,"goldList":"[10,5,50]"})",
         WriteAs<GCLogin>, rt::json::ToJson(GCLogin{})},
        {"vexa.GCLookAd", R"({"hasRedPacket":true})", WriteAs<GCLookAd>,
         rt::json::ToJson(GCLookAd{})},
        {"vexa.GCCash", R"({"redMoney":0.3,"sumCash":12.5,"hasRedPacket":true,"isIndulge":true})",
         WriteAs<GCCash>, rt::json::ToJson(GCCash{})},
        {"vexa.GCCashTrigger",
         R"({"isCash":true,"surplusCash":0.5,"uuid":"8f14e45f-ceea-467a","TIP":"ok"})",
         WriteAs<GCCashTrigger>, rt::json::ToJson(GCCashTrigger{})},
        {"vexa.GCCashRecord",
         R"({"uuid":"8f14e45f-ceea-467a","cashNum":100,"createTime":"1700000000000"})",
         WriteAs<GCCashRecord>, rt::json::ToJson(GCCashRecord{})},
        {"vexa.GCGoldList", R"({"currentGold":77,"goldList":[5,10,20]})", WriteAs<GCGoldList>,
         rt::json::ToJson(GCGoldList{})},
        {"vexa.GCBubble", R"({"currentGold":300,"surplusBubbleCount":9,"gold":120})",
         WriteAs<GCBubble>, rt::json::ToJson(GCBubble{})},
        {"vexa.GCGoldCash",
         R"({"result":true,"isCash":true,"surplusCash":3,"currentGold":12,"uuid":"u-1234567",)"
         R"("TIP":"no"})",
         WriteAs<GCGoldCash>, rt::json::ToJson(GCGoldCash{})},
    };
}

TEST(Replies, EveryKindReadsEachOfItsKeys) {
    for (const ReplyCase& c : AllReplies()) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.write(*ReadReply(c.kind, c.full)), Json::parse(c.full));
    }
}

TEST(Replies, KeysAKindDoesNotHaveAreIgnored) {
    for (const ReplyCase& c : AllReplies()) {
        SCOPED_TRACE(c.kind);
        Json body = Json::parse(c.full);
        // The extra keys hold a number, a nested object, a null and a text. "TIPS" differs by one
        // letter from the key "TIP" that two kinds do have, so a key must match in full.
        Json noisy = {{"code", 3}, {"extra", {{"nested", {1, 2}}}}, {"TIPS", nullptr}};
        noisy.update(body);
        noisy["zzz"] = "tail";
        EXPECT_EQ(c.write(*ReadReply(c.kind, noisy.dump())), body);
    }
}

TEST(Replies, MissingKeysLeaveZeroValues) {
    for (const ReplyCase& c : AllReplies()) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.write(*ReadReply(c.kind, "{}")), c.zero);
        // For kinds that have uuid or currentGold this tests null; for the others the two are
        // unknown keys. Both must end in the same zero record.
        EXPECT_EQ(c.write(*ReadReply(c.kind, R"({"uuid":null,"currentGold":null})")), c.zero)
            << "null counts as absent";
    }

    // A partial answer: the one key given is read, and the absent ones become false and empty
    // text.
    auto refused = ReadReply("vexa.GCCashTrigger", R"({"surplusCash":1.25})");
    const auto& trigger = dynamic_cast<const vexa::GCCashTrigger&>(*refused);
    EXPECT_FALSE(trigger.isCash);
    ASSERT_TRUE(trigger.surplusCash.has_value());
    EXPECT_FLOAT_EQ(*trigger.surplusCash, 1.25f);
    EXPECT_EQ(trigger.uuid, "");
    EXPECT_EQ(trigger.TIP, "");
}

// A balance of 0 is a balance; an absent one (a partial answer) states nothing.
TEST(Replies, ABalanceIsStatedOnlyByItsKey) {
    using Read = std::function<std::optional<double>(const GCBase&)>;
    // Turns a member pointer into a reader with one common signature, so int and float balances
    // share a table.
    auto field = [](auto member) -> Read {
        return [member](const GCBase& r) -> std::optional<double> {
            using Kind = typename decltype(member)::Kind;
            const auto& value = dynamic_cast<const Kind&>(r).*(member.pointer);
            // Asks whether a value is present, not whether it differs from zero; a balance of 0
            // therefore comes out as 0.0 and not as nullopt.
            return value ? std::optional<double>(*value) : std::nullopt;
        };
    };
    struct Case {
        const char* kind;
        const char* key;
        Read read;
    };
    using namespace vexa;
    const Case cases[] = {
        {"vexa.GCLogin", "sumCash", field(Member<GCLogin, float>{&GCLogin::sumCash})},
        {"vexa.GCLogin", "currentGold", field(Member<GCLogin, int>{&GCLogin::currentGold})},
        {"vexa.GCCash", "sumCash", field(Member<GCCash, float>{&GCCash::sumCash})},
        {"vexa.GCCashTrigger", "surplusCash",
         field(Member<GCCashTrigger, float>{&GCCashTrigger::surplusCash})},
        {"vexa.GCGoldList", "currentGold",
         field(Member<GCGoldList, int>{&GCGoldList::currentGold})},
        {"vexa.GCBubble", "currentGold", field(Member<GCBubble, int>{&GCBubble::currentGold})},
        {"vexa.GCGoldCash", "currentGold",
         field(Member<GCGoldCash, int>{&GCGoldCash::currentGold})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.key);
        EXPECT_EQ(c.read(*ReadReply(c.kind, "{}")), std::nullopt);
        EXPECT_EQ(c.read(*ReadReply(c.kind, "{\"" + std::string(c.key) + "\":null}")),
                  std::nullopt);
        // The case that separates a stated zero from an absent or null key, which both give
        // nullopt above.
        EXPECT_EQ(c.read(*ReadReply(c.kind, "{\"" + std::string(c.key) + "\":0}")), 0.0);
        EXPECT_EQ(c.read(*ReadReply(c.kind, "{\"" + std::string(c.key) + "\":2}")), 2.0);
    }
}

TEST(Replies, BodiesThatAreNoRecordOfTheKindFail) {
    const struct {
        const char* kind;
        const char* text;
    } cases[] = {
        {"vexa.GCLookAd", "TIPS:busy"},                   // a tip is never parsed
        {"vexa.GCLookAd", R"({"hasRedPacket":true)"},     // truncated
        {"vexa.GCLookAd", "[true]"},                      // no object
        {"vexa.GCLookAd", ""},                            // empty
        {"vexa.GCLogin", R"({"id":"100001"})"},           // wrong kind of value
        {"vexa.GCLogin", R"({"goldList":[5,10]})"},       // an array where text belongs
        {"vexa.GCGoldList", R"({"goldList":"[5,10]"})"},  // text where an array belongs
        {"vexa.GCGoldList", R"({"goldList":[5,"10"]})"},  // an element of the wrong kind
        {"vexa.GCCashRecord", R"({"cashNum":1e12})"},     // out of the int range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.text);
        EXPECT_THROW(ReadReply(c.kind, c.text), rt::JsonError);
    }
}

TEST(Replies, OnlyTheFullNamesOfReplyKindsAreKnown) {
    // In turn: a name without its prefix, one with C and G swapped, an unknown kind, the empty
    // name and the base type, which is no reply itself. The lookup answers with null and does not
    // throw.
    for (const char* name : {"GCLogin", "vexa.CGLogin", "vexa.GCNothing", "", "vexa.GCBase"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GCBase::FindKind(name), nullptr);
    }
}

TEST(Replies, LoginGoldListIsTheTextOfAnArrayReadOnEveryCall) {
    const struct {
        const char* body;
        std::optional<std::vector<int>> list;  // none: reading fails
    } cases[] = {
        {R"({"goldList":"[]"})", std::vector<int>{}},
        {R"({"goldList":"[5,10,20]"})", std::vector<int>{5, 10, 20}},
        {R"({"goldList":" [ 7 ] "})", std::vector<int>{7}},
        {R"({})", std::nullopt},
        {R"({"goldList":""})", std::nullopt},
        {R"({"goldList":"[5,10"})", std::nullopt},
        {R"({"goldList":"{\"a\":1}"})", std::nullopt},
        {R"({"goldList":"[5,\"10\"]"})", std::nullopt},
        {R"({"goldList":"[1.5]"})", std::nullopt},
        {R"({"goldList":"null"})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Reading the reply succeeds in every row, even where the inner text is broken, because
        // goldList is taken as plain text. The error comes only from GoldList(). A missing key
        // leaves empty text, which is no JSON, so it fails and does not give an empty list; "null"
        // is valid JSON but no array, and 1.5 is not rounded.
        auto reply = ReadReply("vexa.GCLogin", c.body);
        const auto& login = dynamic_cast<const vexa::GCLogin&>(*reply);
        if (c.list)
            EXPECT_EQ(login.GoldList(), *c.list);
        else
            EXPECT_THROW(login.GoldList(), rt::JsonError);
    }

    vexa::GCLogin login;
    login.goldList = "[1]";
    EXPECT_EQ(login.GoldList(), std::vector<int>{1});
    // The text is changed after a first successful call; a list kept from that call would still
    // give 1 here.
    login.goldList = "[2,3]";
    EXPECT_EQ(login.GoldList(), (std::vector<int>{2, 3}));
}

}  // namespace
