/*
 * Puts textual rules through EvalUtils::EvalExpression together with named values and checks the
 * truth value, the log lines or the error that results. The tables cover operators and conversions
 * first, then the RAND name, and finally input that must end in an EvalError instead of overflow
 * or exhausted stack.
 */
#include "config/EvalUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/Random.h"
#include "runtime/log/Log.h"

namespace {

using NewLogic::eval::EvalError;
using NewLogic::eval::EvalUtils;

TEST(EvalUtilsTest, RulesOverNamedValues) {
    struct Case {
        const char* rule;
        EvalUtils::Values values;
        bool expected;
    };
    // Several rows settle a choice. 10 - 2 - 3 is 5 only when grouped from the left (otherwise
    // 11), and the integer 5 divided by 2 keeps its fraction. Text comparison ignores case and the
    // trailing space in "HuaWei ", the text "3" equals the number 3, and a doubled quote inside a
    // literal stands for one. Brackets allow a name with a space.
    const std::vector<Case> cases = {
        {"a && !b", {{"a", true}, {"b", false}}, true},
        {"a && !b", {{"a", true}, {"b", true}}, false},
        {"a || b", {{"a", false}, {"b", false}}, false},
        {"!a || b", {{"a", false}, {"b", false}}, true},
        {"!(n > 1) && n = 2", {{"n", 2.0}}, false},
        {"level >= 3 && channel = 'huawei'",
         {{"level", 3}, {"channel", std::string("HuaWei ")}},
         true},
        {"days > 7 || days * 2 + 1 = 9", {{"days", 4L}}, true},
        {"x / 2 = 2.5 And x % 3 = 2", {{"x", 5}}, true},
        {"-x < 0 And 10 - 2 - 3 = 5", {{"x", 1.5f}}, true},
        {"name + '!' = 'it''s!'", {{"name", "it's"}}, true},
        {"version = 3", {{"version", std::string("3")}}, true},
        {"[my value] <> 4", {{"my value", 4LL}}, false},
        {"FLAG", {{"flag", true}}, true},
        {"true and not false", {}, true},
        {"n = null or n > 1", {{"n", 2}}, true},
        {"n = null", {{"n", 2}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EvalUtils::EvalExpression(c.rule, c.values), c.expected) << c.rule;
    }
}

TEST(EvalUtilsTest, RandDrawsAPercentage) {
    rt::Random::Seed(11);
    int below30 = 0;
    for (int i = 0; i < 4000; ++i) {
        ASSERT_FALSE(EvalUtils::EvalExpression("RAND < 0", {}));
        ASSERT_TRUE(EvalUtils::EvalExpression("RAND >= 0 && RAND < 100", {}));
        if (EvalUtils::EvalExpression("RAND < 30", {})) ++below30;
    }
    // With 4000 draws the share has a standard deviation of about 0.007, so a tolerance of 0.03 is
    // roughly four of them.
    EXPECT_NEAR(below30 / 4000.0, 0.30, 0.03);
}

TEST(EvalUtilsTest, ValuesAreLoggedAndAnUnknownKindIsAnEmptyInteger) {
    std::vector<std::pair<std::string, rt::LogType>> lines;
    int id = rt::Log::AddListener([&](const std::string& m, const std::string&, rt::LogType t) {
        lines.push_back({m, t});
    });
    // A vector is no supported kind. It is logged as an error and takes part as an empty integer,
    // so the rule is false and does not throw.
    EXPECT_FALSE(
        EvalUtils::EvalExpression("odd = 1", {{"on", true}, {"odd", std::vector<int>{1}}}));
    EXPECT_TRUE(EvalUtils::EvalExpression("small = 7", {{"small", static_cast<short>(7)}}));
    // The listener refers to the local vector, so it must be gone before this test returns.
    rt::Log::RemoveListener(id);
    auto has = [&](const std::string& m, rt::LogType t) {
        for (auto& l : lines)
            if (l.first == m && l.second == t) return true;
        return false;
    };
    EXPECT_TRUE(has("key=on, value=True", rt::LogType::Log));
    EXPECT_TRUE(has("EvalExpression GetType Error!", rt::LogType::Error));
    EXPECT_TRUE(has("key=small, value=7", rt::LogType::Log));
}

TEST(EvalUtilsTest, RulesThatCannotBeEvaluatedThrow) {
    // The name a is bound, so those rows fail for their own reason: an operator without a right
    // side, an unclosed bracket, != (inequality is written <>), or adding a number to a boolean.
    for (const char* rule : {"missing = 1", "a &&", "(a", "a != 1", "'open", "a + 1", "1 % 0"}) {
        EXPECT_THROW(EvalUtils::EvalExpression(rule, {{"a", true}}), EvalError) << rule;
    }
}

std::string Repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Configuration text must not reach undefined arithmetic or unbounded recursion.
TEST(EvalUtilsTest, IntegerOverflowAndDeepNestingAreErrors) {
    // The minimum is written as a subtraction because 9223372036854775808 does not fit a long long
    // before the sign is applied.
    const EvalUtils::Values big = {{"max", 9223372036854775807LL}, {"min", (-9223372036854775807LL - 1)}};
    // The remainder by -1 is mathematically 0, yet computing it directly for the minimum overflows
    // in C++, so it needs separate treatment.
    for (const std::string& rule : {
             std::string("(-9223372036854775807 - 1) % -1 = 0"),  // the one case that holds
             std::string("min % -1 = 0"),
             std::string("max % -1 = 0"),
         })
        EXPECT_TRUE(EvalUtils::EvalExpression(rule, big)) << rule;
    for (const std::string& rule : {
             std::string("max + 1 > 0"),
             std::string("min - 1 < 0"),
             std::string("max * 2 > 0"),
             std::string("min * -1 > 0"),
             std::string("-min > 0"),
             std::string("0 - min > 0"),
             Repeat("(", 100000) + "1" + Repeat(")", 100000),
             Repeat("!", 100000) + "true",
             Repeat("-", 100000) + "1 = 1",
             Repeat("Not ", 100000) + "true",
         })
        EXPECT_THROW(EvalUtils::EvalExpression(rule, big), EvalError) << rule.substr(0, 20);
    // Nesting an expression would plausibly use still reads.
    EXPECT_TRUE(EvalUtils::EvalExpression(Repeat("(", 50) + "1 = 1" + Repeat(")", 50), {}));
    // Together with the rows above, this places the nesting limit for ! somewhere above 150 and
    // below 100000.
    EXPECT_TRUE(EvalUtils::EvalExpression(Repeat("!", 150) + "true", {}));
}

TEST(EvalUtilsTest, LongJoinsAndManyOperatorsRead) {
    // A chain of operators at one level is long but not deep, so it must not count against the
    // nesting limit. The joined text here is 200001 characters.
    EXPECT_TRUE(EvalUtils::EvalExpression(Repeat("'ab' + ", 100000) + "'c' <> ''", {}));
    EXPECT_TRUE(EvalUtils::EvalExpression(Repeat("a && ", 100000) + "a", {{"a", true}}));
}

}  // namespace
