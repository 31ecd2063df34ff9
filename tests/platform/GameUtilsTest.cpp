/*
 * Checks the static helpers of GameUtils, and the seeded random generator, with fixed inputs and
 * known answers. Several of them depend on process-wide state: the time source, the random seed
 * and the stored preferences. A test therefore sets that state before the call, and a frozen clock
 * is released again by passing nullptr. The two identifier tests share a fixture that empties the
 * preferences and supplies a fake Java bridge.
 */
#include "platform/GameUtils.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <regex>
#include <set>

#include "config/AppConfig.h"
#include "runtime/core/Random.h"
#include "runtime/storage/Prefs.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using VexaGames::Utils::GameUtils;
using VexaGames::Utils::TextEncoding;

TEST(GameUtilsTest, UtcDayArithmetic) {
    // The start of a day is the time rounded down to a multiple of 86400000 ms. 1700000000000
    // holds 19675 whole days, which gives 1699920000000. The -1 row tells rounding down from
    // cutting toward zero, which would give 0.
    struct Case {
        std::int64_t ms, zero;
    } cases[] = {
        {1700000000000, 1699920000000},  // 2023-11-14 22:13:20 UTC
        {1699920000000, 1699920000000},  // exactly midnight
        {1699919999999, 1699833600000},  // one millisecond before
        {86399999, 0},
        {-1, -86400000},  // before 1970 the day still starts at its midnight
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameUtils::getTodayZeroTime(c.ms), c.zero) << c.ms;
        EXPECT_EQ(GameUtils::getTodayZeroTime(c.ms) % GameUtils::DAY_IN_MILLIS, 0);
    }

    // The checks up to the reset are EXPECTs, which carry on after a failure, so the nullptr call
    // is still reached and the frozen clock does not leak into later tests.
    GameUtils::SetTimeSource([] { return std::int64_t{1700000000000}; });
    EXPECT_EQ(GameUtils::CurrentTimeMillis(), 1700000000000);
    // A zero argument means the current time here, so the result is the frozen clock's midnight.
    // isSameDay takes 0 as the instant in 1970 instead.
    EXPECT_EQ(GameUtils::getTodayZeroTime(0), 1699920000000);
    EXPECT_FALSE(GameUtils::isSameDay(0));
    EXPECT_TRUE(GameUtils::isSameDay(1699920000000));
    EXPECT_TRUE(GameUtils::isSameDay(1700006399999));  // 23:59:59.999 the same day
    EXPECT_FALSE(GameUtils::isSameDay(1700006400000));
    EXPECT_FALSE(GameUtils::isSameDay(1699919999999));
    GameUtils::SetTimeSource(nullptr);

    auto day = [](std::int64_t ms) { return GameUtils::ConvertTimeMillis(ms); };
    // The interval counts calendar days, not spans of 24 hours: one millisecond across midnight
    // gives 1, while 86399999 ms inside one day gives 0. The third pair lies on days 19675 and
    // 19664, so second minus first is -11.
    EXPECT_EQ(GameUtils::GetTimeIntervalDays(day(1699919999999), day(1699920000000)), 1);
    EXPECT_EQ(GameUtils::GetTimeIntervalDays(day(1699920000000), day(1700006399999)), 0);
    EXPECT_EQ(GameUtils::GetTimeIntervalDays(day(1700000000000), day(1699000000000)), -11);
    EXPECT_EQ(GameUtils::TimeFormat(day(1700000000000)), "2023/11/14 22:13:20");
    EXPECT_EQ(GameUtils::TimeFormat(day(0)), "1970/01/01 00:00:00");
}

TEST(GameUtilsTest, CountUpSaturatesAtTheLargestInt) {
    constexpr int kMax = std::numeric_limits<int>::max();
    // At the largest int, adding one would be signed overflow, which is undefined, so the last
    // pair expects the value to stay.
    const std::pair<int, int> cases[] = {{0, 1}, {-1, 0}, {41, 42}, {kMax - 1, kMax}, {kMax, kMax}};
    for (auto [n, next] : cases) EXPECT_EQ(GameUtils::CountUp(n), next) << n;
}

TEST(GameUtilsTest, FormatLeftTime) {
    // Hours are neither wrapped at 24 nor cut to two digits, so 360000000 ms reads 100:00:00.
    // Parts of a second are dropped, not rounded: 59999 ms is still 59 seconds.
    struct Case {
        std::int64_t left;
        const char* text;
    } cases[] = {
        {3723000, "01:02:03"},    {0, "00:00:00"},     {36000000, "10:00:00"},
        {360000000, "100:00:00"}, {59999, "00:00:59"}, {3600000 - 1, "00:59:59"},
    };
    for (const Case& c : cases) EXPECT_EQ(GameUtils::formatLeftTime(c.left), c.text) << c.left;
}

TEST(GameUtilsTest, Md5InItsThreeForms) {
    EXPECT_EQ(GameUtils::MD5Encrypt(""), std::nullopt);
    EXPECT_EQ(GameUtils::MD5Encrypt("", 16), std::nullopt);
    EXPECT_EQ(GameUtils::MD5Encrypt("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The 16-digit form is the middle of the full digest, without its first eight digits,
    // 90015098, and its last eight, 28e17f72.
    EXPECT_EQ(GameUtils::MD5Encrypt("abc", 16), "3cd24fb0d6963f7d");
    EXPECT_EQ(GameUtils::MD5Encrypt("abc", 32), GameUtils::MD5Encrypt("abc"));
    // UTF-8 bytes by default; other encodings hash other bytes.
    EXPECT_EQ(GameUtils::MD5Encrypt("红包"), GameUtils::MD5Encrypt("红包", TextEncoding::UTF8));
    EXPECT_EQ(GameUtils::MD5Encrypt("abc", TextEncoding::ASCII), GameUtils::MD5Encrypt("abc"));
    // "a" in UTF-16LE is 61 00.
    EXPECT_EQ(GameUtils::MD5Encrypt("a", TextEncoding::Unicode),
              "4144e195f46de78a3623da7364d04f11");
    EXPECT_NE(GameUtils::MD5Encrypt("红包", TextEncoding::Unicode), GameUtils::MD5Encrypt("红包"));
}

TEST(GameUtilsTest, NetSignHashesIdContentTimeAndTheBuildKey) {
    auto* config = VexaGames::BuildTools::Config::AppConfig::Instance();
    ASSERT_NE(config, nullptr) << "the committed asset";
    // The signed text is id, content, decimal time and build key, joined in that order without a
    // separator; another order would give another signature.
    std::string expected = *GameUtils::MD5Encrypt("42{\"a\":1}1700000000000" + config->vexaMd5Key);
    brimo::test::LogLines log;
    EXPECT_EQ(GameUtils::GetNetSign(42, "{\"a\":1}", 1700000000000), expected);
    EXPECT_FALSE(log.Contains(config->vexaMd5Key)) << "the key is never logged";
}

TEST(GameUtilsTest, DictionaryToJsonIsFlatAndUnescaped) {
    EXPECT_EQ(GameUtils::DictionaryToJson(std::map<std::string, std::string>{}), "{}");
    std::string one = GameUtils::DictionaryToJson(std::map<std::string, std::string>{{"a", "b"}});
    EXPECT_EQ(one, "{\"a\": \"b\"}");
    EXPECT_EQ(one.size(), 10u);
    GameUtils::StringPairs ordered = {{"z", "1"}, {"a", "say \"hi\""}};
    EXPECT_EQ(GameUtils::DictionaryToJson(ordered), "{\"z\": \"1\",\"a\": \"say \"hi\"\"}");
}

TEST(GameUtilsTest, JsonToDictionaryKeepsDocumentOrderAndRefusesRepeats) {
    // A string member comes back without its quotes. The others come back as compact JSON text, so
    // the spaces inside the nested object are gone.
    auto members = GameUtils::JsonToDictionary(
        R"({"b": "text", "a": 12, "c": {"x": [1, 2]}, "d": true, "e": null})");
    GameUtils::StringPairs expected = {
        {"b", "text"}, {"a", "12"}, {"c", R"({"x":[1,2]})"}, {"d", "true"}, {"e", "null"}};
    EXPECT_EQ(members, expected);
    EXPECT_TRUE(GameUtils::JsonToDictionary(R"({"a": {"k": 1}, "b": {"k": 2}})").size() == 2)
        << "the same name in two nested objects is no repeat";
    for (const char* bad : {R"({"a": 1, "a": 2})", "[1, 2]", "{oops", "\"text\""})
        EXPECT_THROW(GameUtils::JsonToDictionary(bad), std::invalid_argument) << bad;
}

TEST(GameUtilsTest, CompareVersion) {
    // Parts are compared as numbers from the left, and a missing part counts as 0. So 1.10 is
    // above 1.9, although it sorts below it as text, and 1.2 equals 1.2.0.
    struct Case {
        const char *one, *two;
        int result;
    } cases[] = {
        {"1.0", "1", 0},    {"1.2", "1.2.0", 0}, {"2.0.1", "2.0", 1}, {"1.9", "1.10", -1},
        {"1.10", "1.9", 1}, {"3", "2.99.99", 1}, {"0.0.0", "0", 0},   {"1.2.3", "1.2.4", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameUtils::compareVersion(c.one, c.two), c.result) << c.one << " vs " << c.two;
    EXPECT_THROW(GameUtils::compareVersion("1.x", "1.0"), std::invalid_argument);
    EXPECT_THROW(GameUtils::compareVersion("1..2", "1"), std::invalid_argument);
}

TEST(GameUtilsTest, WeightRandom) {
    rt::Random::Seed(7);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(GameUtils::WeightRandom({0, 5, 0}), 1);
    EXPECT_EQ(GameUtils::WeightRandom({}), -1);
    EXPECT_EQ(GameUtils::WeightRandom({0, 0}), -1);
    std::map<int, int> seen;
    for (int i = 0; i < 2000; ++i) ++seen[GameUtils::WeightRandom({1, 3})];
    EXPECT_EQ(seen.size(), 2u);
    // Weights 1 and 3 should split the 2000 draws into about 500 and 1500. The check tolerates up
    // to 666 draws of index 0.
    EXPECT_GT(seen[1], seen[0] * 2) << "index 1 has three times the weight";
}

TEST(RandomTest, OneSeedReplaysTheSameDrawsWithinTheirRanges) {
    auto draw = [] {
        std::vector<float> v;
        for (int i = 0; i < 50; ++i) {
            v.push_back(static_cast<float>(rt::Random::Range(-2, 2)));
            v.push_back(rt::Random::Range(0.5f, 1.5f));
            v.push_back(rt::Random::Value());
        }
        return v;
    };
    rt::Random::Seed(1234);
    auto first = draw();
    rt::Random::Seed(1234);
    EXPECT_EQ(draw(), first);
    for (std::size_t i = 0; i < first.size(); i += 3) {
        EXPECT_GE(first[i], -2);
        EXPECT_LT(first[i], 2) << "the int maximum is exclusive";
        EXPECT_GE(first[i + 1], 0.5f);
        EXPECT_LE(first[i + 1], 1.5f);
        EXPECT_GE(first[i + 2], 0.0f);
        EXPECT_LE(first[i + 2], 1.0f);
    }
    EXPECT_EQ(rt::Random::Range(3, 3), 3);
    // With reversed bounds the first argument can still be drawn and the second cannot, so the
    // results run from 1 to 10.
    for (int i = 0; i < 100; ++i) {
        int swapped = rt::Random::Range(10, 0);
        ASSERT_GT(swapped, 0);
        ASSERT_LE(swapped, 10);
    }
}

// Both identifiers are kept in the preferences, so a value left by one test would be returned as
// the stored one in the next.
class GameUtilsIdTest : public ::testing::Test {
  protected:
    void SetUp() override { rt::Prefs::Instance().DeleteAll(); }
    void TearDown() override { rt::Prefs::Instance().DeleteAll(); }
    brimo::test::BridgeScope bridge;
    brimo::test::LogLines quiet;
};

TEST_F(GameUtilsIdTest, UdidIsMadeOncePerInstallation) {
    // The identifier ends in the time it was made, so the clock is frozen to make that part
    // predictable. It runs again before the second call, where a rebuilt identifier would carry
    // another time.
    GameUtils::SetTimeSource([] { return std::int64_t{1700000000123}; });
    std::string udid = GameUtils::GetUDID();
    GameUtils::SetTimeSource(nullptr);
    EXPECT_TRUE(std::regex_match(
        udid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}-"
                         "1700000000123")))
        << udid;
    EXPECT_EQ(GameUtils::GetUDID(), udid);
    EXPECT_EQ(rt::Prefs::Instance().GetString(GameUtils::CommonUtils_UDID), udid);
    rt::Prefs::Instance().DeleteAll();
    EXPECT_NE(GameUtils::GetUDID(), udid);
}

TEST_F(GameUtilsIdTest, AccountIsTheAndroidIdOrAStoredRandomId) {
    std::string androidId;
    auto resolver = std::make_shared<rt::java::NativeJavaObject>("Resolver");
    auto activity = std::make_shared<rt::java::NativeJavaObject>("Activity");
    activity->Define("getContentResolver",
                     [resolver](const rt::java::JavaArgs&) { return resolver; });
    bridge.backend->RegisterStaticField(std::string(rt::java::ActivityClass()),
                                        std::string(rt::java::kActivityField),
                                        [activity] { return activity; });
    // The lambda holds androidId by reference, so the later assignment changes the fake setting's
    // answer without a new registration.
    bridge.backend->RegisterStatic(
        "android.provider.Settings$Secure", "getString",
        [&](const rt::java::JavaArgs&) { return rt::java::JavaValue(androidId); });

    std::string account = GameUtils::GetAccount();
    EXPECT_TRUE(std::regex_match(account, std::regex("[0-9a-f]{32}"))) << account;
    EXPECT_EQ(GameUtils::GetAccount(), account);

    androidId = "9774d56d682e549c";
    EXPECT_EQ(GameUtils::GetAccount(), androidId);
    EXPECT_EQ(rt::Prefs::Instance().GetString(GameUtils::kAccountKey), account)
        << "the Android ID itself is never stored";
}

}  // namespace
