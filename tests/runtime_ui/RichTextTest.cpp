/*
 * Checks how label markup becomes a list of styled runs, using a table of inputs with the exact
 * runs expected, then checks unparsed text and the UTF-8 helpers. A tag takes effect only when its
 * value is valid and a matching close follows; otherwise its characters stay in the text. Runs
 * without a size tag carry the base size passed to the parser.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/ui/RichText.h"
#include "runtime/ui/Utf8.h"

namespace {

using rt::Color;
using rt::RichTextRun;

constexpr int kBase = 40;
// The same colour as #FFD700 in the table, where D7 is 215.
constexpr Color kGold{1, 215 / 255.0f, 0, 1};

// The defaults describe untagged text, so a table row spells out only what its tags change.
RichTextRun Span(std::string text, int size = kBase, std::optional<Color> color = std::nullopt,
                 bool bold = false, bool italic = false) {
    return {std::move(text), size, color, bold, italic};
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct Case {
    const char* name;
    const char* markup;
    std::vector<RichTextRun> expected;
};

// GoogleTest finds this by argument lookup and shows the row's name rather than the raw bytes of
// the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class RichTextTable : public testing::TestWithParam<Case> {};

TEST_P(RichTextTable, ParsesLikeTheLabelShowsIt) {
    const Case& c = GetParam();
    // Whole lists are compared, so splitting literal text into two runs of equal style would fail
    // too.
    EXPECT_EQ(rt::ParseRichText(c.markup, kBase), c.expected) << c.markup;
}

// A close tag pairs with an open tag of its own kind, reaching past others left open, which then
// become text. In CrossedPairs, </b> pairs with <b> and turns <i> into text, so the later </i>
// finds no partner and is text too. ReopenAfterCrossedClose shows that the abandoned <i> is not
// picked up again. Sizes must be positive and fit an int: 536870912 is kept as it is, while
// 4294967296, which is 2^32, leaves the tag literal.
INSTANTIATE_TEST_SUITE_P(
    Markup, RichTextTable,
    testing::Values(
        Case{"Plain", "How much?", {Span("How much?")}}, Case{"Empty", "", {}},
        Case{"Bold", "<b>多</b> x", {Span("多", kBase, {}, true), Span(" x")}},
        Case{"Italic", "<i>i</i>", {Span("i", kBase, {}, false, true)}},
        Case{"ColorRgb", "<color=#FF0000>red</color>", {Span("red", kBase, Color{1, 0, 0, 1})}},
        Case{"ColorRgba",
             "<color=#00FF0080>g</color>",
             {Span("g", kBase, Color{0, 1, 0, 128 / 255.0f})}},
        Case{"ColorName", "<color=red>r</color>", {Span("r", kBase, Color{1, 0, 0, 1})}},
        Case{"Size", "<size=60>大</size>", {Span("大", 60)}},
        Case{"NestedAndMixed",
             "<color=#FFD700><b>多少钱</b></color> How much? <size=60>大</size>",
             {Span("多少钱", kBase, kGold, true), Span(" How much? "), Span("大", 60)}},
        Case{"NestedInnerOverrides",
             "<size=20>a<size=30>b</size>c</size>",
             {Span("a", 20), Span("b", 30), Span("c", 20)}},
        Case{"UnknownTagLiteral", "<foo>x</foo>", {Span("<foo>x</foo>")}},
        Case{"UnclosedTagLiteral", "<b>x", {Span("<b>x")}},
        Case{"UnclosedInsideClosed",
             "<b>a<color=#FF0000>b</b>",
             {Span("a<color=#FF0000>b", kBase, {}, true)}},
        Case{"StrayCloseLiteral", "x</b>", {Span("x</b>")}},
        Case{"BadSizeLiteral", "<size=abc>x</size>", {Span("<size=abc>x</size>")}},
        Case{"ZeroSizeLiteral", "<size=0>x</size>", {Span("<size=0>x</size>")}},
        Case{"BadHexLiteral", "<color=#GG0000>x</color>", {Span("<color=#GG0000>x</color>")}},
        Case{"ShortHexLiteral", "<color=#FFF>x</color>", {Span("<color=#FFF>x</color>")}},
        Case{"CrossedPairs", "<b><i>x</b></i>", {Span("<i>x", kBase, {}, true), Span("</i>")}},
        Case{
            "CloseSkipsUnpaired", "<size=30>a<b>b</size>c</b>", {Span("a<b>b", 30), Span("c</b>")}},
        Case{"CloseReachesPastOtherKinds",
             "<b><i><size=3>x</b>y</i>",
             {Span("<i><size=3>x", kBase, {}, true), Span("y</i>")}},
        Case{"ReopenAfterCrossedClose",
             "<b><i>a</b><i>b</i>",
             {Span("<i>a", kBase, {}, true), Span("b", kBase, {}, false, true)}},
        Case{"LoneBracketBeforeTag", "<<b>x</b>", {Span("<"), Span("x", kBase, {}, true)}},
        Case{"EqualsPastAnyName", "<colour=red>x</colour>", {Span("<colour=red>x</colour>")}},
        Case{"HugeSizeKept", "<size=536870912>x</size>", {Span("x", 536870912)}},
        Case{"SizeBeyondIntLiteral", "<size=4294967296>x</size>", {Span("<size=4294967296>x</size>")}},
        Case{"AngleBracketsInText", "a < b > c", {Span("a < b > c")}},
        Case{"NewlinesKept", "<b>a\nb</b>", {Span("a\nb", kBase, {}, true)}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(RichTextTest, PlainRunsKeepMarkup) {
    EXPECT_EQ(rt::PlainTextRuns("<b>x</b>", 12), (std::vector<RichTextRun>{Span("<b>x</b>", 12)}));
}

TEST(Utf8Test, CountsAndRemovesCodePoints) {
    // These characters take 1, 3, 3 and 4 bytes, so a helper that counted bytes would give 11
    // rather than 4. Each PopBack below must remove a whole character.
    std::string s = "a多€😀";
    EXPECT_EQ(rt::utf8::Length(s), 4u);
    EXPECT_EQ(rt::utf8::Prefix(s, 2), "a多");
    ASSERT_TRUE(rt::utf8::PopBack(s));
    EXPECT_EQ(s, "a多€");
    ASSERT_TRUE(rt::utf8::PopBack(s));
    EXPECT_EQ(s, "a多");
    ASSERT_TRUE(rt::utf8::PopBack(s));
    EXPECT_EQ(s, "a");
    std::string broken = "x\xE5\xA4";  // a cut-off sequence still counts and decodes
    // Position 1 is the lead byte of a three-byte sequence that lacks its last byte. The two
    // leftover bytes count as one each, which with the x makes 3.
    std::size_t pos = 1;
    EXPECT_EQ(rt::utf8::Next(broken, pos), U'\uFFFD');
    EXPECT_EQ(rt::utf8::Length(broken), 3u);
}

}  // namespace
