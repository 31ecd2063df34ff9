/*
 * Exercises the JSON layer built on record macros: plain structs are registered with a list of
 * fields, then written with ToString or ToJson and read back with Parse or FromJson. The structs
 * in the records namespace carry non-zero defaults, so a test can tell a value that was read from
 * one left alone. Parse hands failures back in a result with an error text, while FromJson throws
 * a JsonError that carries the path of the bad field; the parameterised test holds both to the
 * same path. The last tests cover limits on the text itself: malformed input, nesting depth and
 * invalid UTF-8.
 */
#include "runtime/json/Record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace records {

// Registered by itself and also used as the base of Login and NoOwnFields, whose own registrations
// name it so that its key comes along.
struct Base {
    std::int64_t userID = 0;
};
// The argument order after the type is the order of keys in the output, which the exact string
// comparisons below depend on.
BRIMO_RECORD(Base, userID)

struct Login : Base {
    // These defaults double as expected values: a key that is absent or null must leave exactly
    // them in place.
    std::string device = "android";
    int passedId = -1;
    float cashNum = 0;
    bool hasRedPacket = false;
};
BRIMO_RECORD_DERIVED(Login, Base, device, passedId, cashNum, hasRedPacket)

struct NoOwnFields : Base {};
// A derived record may list no fields of its own; it then writes just the keys of its base.
BRIMO_RECORD_DERIVED(NoOwnFields, Base)

struct Nothing {};
BRIMO_RECORD(Nothing)

struct Inner {
    int a = 1;
    std::string b = "x";
};
BRIMO_RECORD(Inner, a, b)

enum class Network { None = 0, Max = 3 };

// Gathers one member of each supported shape: nested record, list, map, optional, wide integers,
// floats, an enum and a free-form JSON value.
struct Outer {
    Inner inner;
    std::vector<Inner> list;
    std::map<std::string, int> counts;
    std::optional<int> maybe;
    std::optional<Inner> maybeInner;
    std::vector<std::int64_t> goldList;
    std::vector<float> weights;
    double ratio = 0.5;
    Network network = Network::None;
    rt::json::Json extra;
};
BRIMO_RECORD(Outer, inner, list, counts, maybe, maybeInner, goldList, weights, ratio, network,
             extra)

// As wide as the widest record of the protocol (35 keys) and then some.
struct Wide {
    // Each default equals the number in the field name, so the order test can compare values with
    // a running counter.
    int f01 = 1, f02 = 2, f03 = 3, f04 = 4, f05 = 5, f06 = 6, f07 = 7, f08 = 8, f09 = 9, f10 = 10;
    int f11 = 11, f12 = 12, f13 = 13, f14 = 14, f15 = 15, f16 = 16, f17 = 17, f18 = 18, f19 = 19,
        f20 = 20;
    int f21 = 21, f22 = 22, f23 = 23, f24 = 24, f25 = 25, f26 = 26, f27 = 27, f28 = 28, f29 = 29,
        f30 = 30;
    int f31 = 31, f32 = 32, f33 = 33, f34 = 34, f35 = 35, f36 = 36, f37 = 37, f38 = 38, f39 = 39,
        f40 = 40;
};
BRIMO_RECORD(Wide, f01, f02, f03, f04, f05, f06, f07, f08, f09, f10, f11, f12, f13, f14, f15, f16,
             f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33,
             f34, f35, f36, f37, f38, f39, f40)

}  // namespace records

namespace {

using records::Inner;
using records::Login;
using records::Outer;
using rt::json::Json;
using rt::json::Parse;
using rt::json::ToString;

TEST(RecordTest, WritesExactlyTheListedKeysBaseFirst) {
    Login login;
    login.userID = 42;
    // A whole number in a float field is still written with a decimal point, as 100.0, while the
    // integer fields have none.
    login.cashNum = 100;
    EXPECT_EQ(
        ToString(login),
        R"({"userID":42,"device":"android","passedId":-1,"cashNum":100.0,"hasRedPacket":false})");
    EXPECT_EQ(ToString(records::NoOwnFields{}), R"({"userID":0})");
    EXPECT_EQ(ToString(records::Nothing{}), "{}");
}

TEST(RecordTest, WideRecordsKeepEveryFieldInOrder) {
    Json j = rt::json::ToJson(records::Wide{});
    // An assertion rather than an expectation, since the walk below and the look at the first key
    // make sense only with all 40 entries present.
    ASSERT_EQ(j.size(), 40u);
    int expected = 1;
    for (auto it = j.begin(); it != j.end(); ++it, ++expected)
        EXPECT_EQ(it.value(), expected) << it.key();
    // The loop compares values only, so this ties the first value to its key name.
    EXPECT_EQ(j.begin().key(), "f01");
}

// A float widened to double would print extra digits, 0.1f becoming 0.10000000149011612. The text
// must be the shortest one that gives back the same float. 16777216 is 2 to the power 24, where
// floats stop representing every whole number, and it must not turn into exponent form.
TEST(RecordTest, FloatsGoOutAsTheShortestTextThatReadsBack) {
    struct Case {
        float value;
        const char* text;
    };
    for (auto c : {Case{100.0f, "100.0"}, Case{0.1f, "0.1"}, Case{-0.35f, "-0.35"},
                   Case{2.5f, "2.5"}, Case{0.0f, "0.0"}, Case{16777216.0f, "16777216.0"}}) {
        SCOPED_TRACE(c.text);
        Login login;
        login.cashNum = c.value;
        EXPECT_EQ(rt::json::ToJson(login)["cashNum"].dump(), c.text);
        // Exact equality is intended: the short text has to restore the very same float, not a
        // near one.
        EXPECT_EQ(Parse<Login>(ToString(login))->cashNum, c.value);
    }
}

TEST(RecordTest, AbsentOrNullKeysKeepDefaultsAndUnknownKeysAreIgnored) {
    // Mixes four situations: keys out of declaration order, a null for a string, an unknown key
    // holding a nested value, and a missing key.
    auto r =
        Parse<Login>(R"({"passedId":5,"device":null,"later":{"deep":[1,2]},"userID":7,"x":"y"})");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r->userID, 7);
    EXPECT_EQ(r->passedId, 5);
    EXPECT_EQ(r->device, "android");
    EXPECT_FALSE(r->hasRedPacket);

    // The first list element is an empty object and still yields a full Inner with a = 1 and b =
    // "x".
    auto o = Parse<Outer>(R"({"inner":{"b":"set"},"list":[{},{"a":9}]})");
    ASSERT_TRUE(o) << o.error;
    EXPECT_EQ(o->inner.a, 1);  // a nested record keeps its own defaults
    EXPECT_EQ(o->inner.b, "set");
    ASSERT_EQ(o->list.size(), 2u);
    EXPECT_EQ(o->list[0].b, "x");
    EXPECT_EQ(o->list[1].a, 9);
    EXPECT_FALSE(o->maybe);
    EXPECT_EQ(o->ratio, 0.5);
}

TEST(RecordTest, NestedContainersAndOptionalsRoundTrip) {
    Outer o;
    o.inner = {2, "two"};
    o.list = {{3, "three"}, {4, "four"}};
    // Inserted as b, a but expected as a, b, because std::map iterates in key order.
    o.counts = {{"b", 2}, {"a", 1}};
    o.goldList = {5, 10, 20, std::int64_t{1} << 53};
    o.weights = {0.2f};
    // Enums travel as their underlying number, so Max is written as 3.
    o.network = records::Network::Max;
    o.extra = Json::parse(R"({"z":1,"a":[true,null]})");

    // Unset optionals are left out; the free-form value keeps its own key order.
    EXPECT_EQ(ToString(o),
              R"({"inner":{"a":2,"b":"two"},"list":[{"a":3,"b":"three"},{"a":4,"b":"four"}],)"
              R"("counts":{"a":1,"b":2},"goldList":[5,10,20,9007199254740992],"weights":[0.2],)"
              R"("ratio":0.5,"network":3,"extra":{"z":1,"a":[true,null]}})");

    // Zero is a set value, not an unset one: the key must be written, and the later comparison
    // with 0 fails for an empty optional.
    o.maybe = 0;
    o.maybeInner = Inner{7, "seven"};
    auto back = Parse<Outer>(ToString(o));
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(back->maybe, 0);
    ASSERT_TRUE(back->maybeInner);
    EXPECT_EQ(back->maybeInner->b, "seven");
    EXPECT_EQ(back->list[1].b, "four");
    EXPECT_EQ(back->counts, o.counts);
    EXPECT_EQ(back->goldList, o.goldList);
    EXPECT_EQ(back->weights, o.weights);
    EXPECT_EQ(back->network, records::Network::Max);
    EXPECT_EQ(back->extra, o.extra);
}

TEST(RecordTest, NumbersOfAnotherFormAreAcceptedWhenExact) {
    // 9007199254740993 is 2 to the power 53 plus 1. A double cannot hold it and would round it to
    // 9007199254740992, so the check shows which way the number went. 100.0 fits an int because it
    // has no fraction.
    auto r = Parse<Login>(R"({"userID":9007199254740993,"passedId":100.0,"cashNum":3})");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r->userID, 9007199254740993);  // read as an integer, not through a double
    EXPECT_EQ(r->passedId, 100);
    EXPECT_EQ(r->cashNum, 3.0f);
    // Parse also takes a bare container as the top-level type, not just a registered record.
    EXPECT_EQ(Parse<std::vector<int>>("[5,10,20]")->at(2), 20);
}

// Pairs an input with the path its error must name. Keys are joined with dots and list positions
// go in brackets, as in list[1].b; an empty path means the top-level value itself.
struct WrongCase {
    const char* text;
    const char* path;
};

class RecordWrongKindTest : public testing::TestWithParam<WrongCase> {};

TEST_P(RecordWrongKindTest, ThrowsNamingTheField) {
    const auto& c = GetParam();
    try {
        (void)rt::json::FromJson<Outer>(Json::parse(c.text));
        // Reached only if FromJson returned normally, in which case the test ends here as failed.
        FAIL() << "no error for " << c.text;
    } catch (const rt::JsonError& e) {
        EXPECT_EQ(e.Path(), c.path);
        // The path must also appear in the readable message. The top-level case has an empty path,
        // which find locates at position 0.
        EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos);
    }
    auto r = Parse<Outer>(c.text);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find(c.path), std::string::npos) << r.error;
}

// Besides wrong kinds, two numeric cases must be refused for an int: 1.5 has a fraction, and
// 3000000000 is above the 32-bit maximum of 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Values, RecordWrongKindTest,
    testing::Values(
        WrongCase{R"({"ratio":"0.5"})", "ratio"}, WrongCase{R"({"inner":{"a":"1"}})", "inner.a"},
        WrongCase{R"({"inner":{"a":1.5}})", "inner.a"},
        WrongCase{R"({"inner":{"a":3000000000}})", "inner.a"},
        WrongCase{R"({"inner":{"b":5}})", "inner.b"}, WrongCase{R"({"inner":[]})", "inner"},
        WrongCase{R"({"list":[{"a":1},{"b":false}]})", "list[1].b"},
        WrongCase{R"({"list":{"a":1}})", "list"}, WrongCase{R"({"counts":{"k":true}})", "counts.k"},
        WrongCase{R"({"maybe":"no"})", "maybe"}, WrongCase{R"({"goldList":"[5,10]"})", "goldList"},
        WrongCase{R"({"goldList":[5,true]})", "goldList[1]"},
        WrongCase{R"({"network":"max"})", "network"}, WrongCase{R"([1,2])", ""}));

TEST(RecordTest, BooleansAreNotNumbersAndNumbersAreNotBooleans) {
    EXPECT_FALSE(Parse<Login>(R"({"hasRedPacket":1})"));
    EXPECT_FALSE(Parse<Login>(R"({"passedId":true})"));
    EXPECT_FALSE(Parse<Login>(R"({"cashNum":false})"));
}

TEST(RecordTest, MalformedTextIsAnErrorNotAnException) {
    // Covers empty text, an unclosed object, text that is not JSON and a trailing comma.
    for (const char* text : {"", "{", "TIPS:no json", R"({"userID":1,})"}) {
        auto r = Parse<Login>(text);
        EXPECT_FALSE(r) << text;
        EXPECT_FALSE(r.error.empty()) << text;
    }
}

// Repeats the opening text depth times, then the closing text as often. One repeat may hold
// several levels, so the caller must divide the depth accordingly.
std::string Nested(std::size_t depth, const char* open = "[", const char* close = "]") {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open;
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(RecordTest, NestingIsBoundedForEveryText) {
    using rt::json::kMaxDepth;
    EXPECT_TRUE(rt::json::ParseText(Nested(kMaxDepth)));
    // Each repeat opens an object and an array, two levels, so half the count reaches exactly the
    // permitted depth.
    EXPECT_TRUE(rt::json::ParseText(Nested(kMaxDepth / 2, "{\"a\":[", "]}")));
    // One level past the limit must fail just like 50000 levels. The object variant has no
    // innermost value and is malformed too, yet the depth error is the one reported.
    for (const std::string& deep :
         {Nested(kMaxDepth + 1), Nested(50000), Nested(50000, "{\"a\":", "}"), Nested(50000, "[")}) {
        auto r = rt::json::ParseText(deep);
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find("deeper than 128"), std::string::npos) << r.error;
        EXPECT_FALSE(Parse<Login>(deep));
    }
    // Brackets inside strings, escaped quotes included, are text.
    const std::string quoted = "[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]";
    auto r = rt::json::ParseText(quoted);
    ASSERT_TRUE(r) << r.error;
    // 1000 brackets, one unescaped quote and 1000 braces make 2001 characters.
    EXPECT_EQ((*r)[0].get<std::string>().size(), 2001u);
}

TEST(RecordTest, WritingInvalidUtf8DoesNotThrow) {
    Inner i;
    // The byte 0xFF cannot occur in UTF-8; the writer replaces it with U+FFFD, encoded as EF BF
    // BD.
    i.b = "ok\xff";
    EXPECT_EQ(ToString(i), "{\"a\":1,\"b\":\"ok\xEF\xBF\xBD\"}");
}

}  // namespace
