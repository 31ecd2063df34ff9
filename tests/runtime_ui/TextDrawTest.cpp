/*
 * Checks text at two depths. The drawing tests set a label's text, render it in software and
 * examine the pixels: how many are lit, where, and in which colour. The layout tests draw nothing
 * and read line counts, sizes and the chosen font from the computed layout. Within a drawing test
 * the label's colour, alignment and alpha carry over from one draw to the next, so the order of
 * steps matters.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "UiTestSupport.h"
#include "runtime/render/SoftwareDisplay.h"
#include "runtime/ui/Font.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/TextLayout.h"

namespace {

using brimo::test::UiTest;

// A label filling a 400 × 200 off-screen surface, drawn by the real software renderer.
class TextDrawTest : public UiTest {
  protected:
    TextDrawTest() : display(400, 200) {
        rt::Canvas* canvas = MakeCanvas("Canvas");
        label = MakeRect(canvas->object(), "Label", {0, 0}, {400, 200})
                    ->object()
                    .AddComponent<rt::Text>();
        label->SetFontSize(60);
        label->SetColor(rt::Color::White());
        label->SetAlignment(rt::Alignment::Center);
    }

    struct Image {
        int w = 0, h = 0;
        std::vector<std::uint32_t> px;
        bool operator==(const Image&) const = default;
        // The tests read c = 0 as red, 1 as green and 2 as blue. x and y are not checked against
        // the size.
        std::uint8_t channel(int x, int y, int c) const {
            return (px[y * w + x] >> (8 * c)) & 0xFF;
        }
        // Pixels brighter than the black background.
        int Ink(int x0 = 0, int x1 = -1) const {
            // x0 to x1 is half-open, and a negative x1 means the right edge. The channels are
            // OR-ed, so text in a single pure colour counts as well as white, while faint grey
            // edges such as 32, 32, 32 do not.
            int n = 0;
            for (int y = 0; y < h; ++y)
                for (int x = x0; x < (x1 < 0 ? w : x1); ++x)
                    n += (channel(x, y, 0) | channel(x, y, 1) | channel(x, y, 2)) > 64;
            return n;
        }
    };

    // Returns a copy of the pixels, so an earlier image can still be compared after the surface is
    // drawn over.
    Image Draw(const std::string& text) {
        label->SetText(text);
        display.DrawNow();
        SDL_Surface* s = display.surface();
        Image img{s->w, s->h, {}};
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; ++y) {
            // pitch is a row's length in bytes and may include padding, so the step is made on a
            // byte pointer and only w pixels are kept.
            auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
            img.px.insert(img.px.end(), row, row + s->w);
        }
        SDL_UnlockSurface(s);
        return img;
    }

    rt::SoftwareDisplay display;
    rt::Text* label;
};

TEST_F(TextDrawTest, ChineseDrawsRealGlyphs) {
    ASSERT_TRUE(rt::Font::HasChineseGlyphs()) << "fonts-wqy-microhei is a build dependency";
    auto font = rt::Font::Get(60);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->GetGlyph(U'多').provided);
    EXPECT_FALSE(font->GetGlyph(0x10FFFD).provided);

    const Image blank = Draw("");
    const Image money = Draw("多少钱");
    const Image other = Draw("大小中");
    EXPECT_EQ(blank.Ink(), 0);
    EXPECT_GT(money.Ink(), 1000);
    EXPECT_NE(money, other) << "different characters, different pixels";

    // Characters no font has are left out, with no box and no room: the comparison above
    // would catch Chinese missing from every font.
    const Image none = Draw("\U0010FFFD\U0010FFFC\U0010FFFB");
    EXPECT_EQ(none.Ink(), 0);
    EXPECT_EQ(font->GetGlyph(0x10FFFD).advance, 0);
    // The label is centred, so a missing character that took any room would shift the others and
    // break the match.
    EXPECT_EQ(Draw("多\U0010FFFD少钱"), money);

    // Latin from the same font, in the same run.
    EXPECT_GT(Draw("多少钱 How much?").Ink(), money.Ink());
}

TEST_F(TextDrawTest, AnEmojiComesFromAColourFontInItsOwnColoursAboutALineHigh) {
    auto font = rt::Font::Get(60);
    ASSERT_NE(font, nullptr);
    ASSERT_FALSE(rt::Font::FontFile().empty());
    const rt::Font::Glyph& smile = font->GetGlyph(0x1F600);
    ASSERT_TRUE(smile.provided) << "fonts-noto-color-emoji is a dependency";
    EXPECT_TRUE(smile.colored);
    EXPECT_FALSE(font->GetGlyph(U'多').colored);
    EXPECT_GT(smile.height, 0.6f * font->lineSkip());
    EXPECT_LE(smile.height, font->lineSkip() + 1);

    // A blue label would turn a tinted picture blue; the face stays yellow.
    label->SetColor({0, 0, 1, 1});
    const Image img = Draw("\U0001F600");
    // Tinting multiplies colours, so a blue tint would take red and green to 0 and no pixel would
    // count as yellow.
    int yellow = 0;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            yellow += img.channel(x, y, 0) > 180 && img.channel(x, y, 1) > 120 &&
                      img.channel(x, y, 2) < 100;
    EXPECT_GT(yellow, 500);
}

TEST_F(TextDrawTest, RunsTakeTheirColoursAndAlignmentPlacesTheText) {
    // Two glyphs of about 60 pixels, centred, meet near column 200, so each half of the image
    // holds one run.
    const Image img = Draw("<color=#FF0000>多</color><color=#0000FF>多</color>");
    auto dominant = [&](int x0, int x1) {
        long r = 0, b = 0;
        for (int y = 0; y < img.h; ++y)
            for (int x = x0; x < x1; ++x) r += img.channel(x, y, 0), b += img.channel(x, y, 2);
        return std::pair{r, b};
    };
    auto [lr, lb] = dominant(0, 200);
    auto [rr, rb] = dominant(200, 400);
    EXPECT_GT(lr, 10 * (lb + 1));
    EXPECT_GT(rb, 10 * (rr + 1));

    label->SetAlignment(rt::Alignment::Left);
    const Image left = Draw("多");
    EXPECT_GT(left.Ink(0, 60), 0);
    EXPECT_EQ(left.Ink(200, 400), 0);
    label->SetAlignment(rt::Alignment::Right);
    const Image right = Draw("多");
    EXPECT_EQ(right.Ink(0, 200), 0);
    EXPECT_GT(right.Ink(340, 400), 0);

    // A fade to nothing draws nothing.
    label->SetAlpha(0);
    EXPECT_EQ(Draw("多").Ink(), 0);
}

// Sizes from markup or templates beyond what a font can take use the nearest one it can.
TEST(TextLayoutTest, OutOfRangeSizesAreClamped) {
    ASSERT_NE(rt::Font::Get(20), nullptr);
    // Font size times pixel scale gives the wanted pixels. 10 × 1e30 and the largest int × 4 do
    // not fit an int, so the limit has to apply before any conversion to one; 20 × 1 is in range
    // and passes unchanged.
    const struct {
        int size;
        float scale;
        int pixels;
    } cases[] = {
        {536870912, 1, rt::Font::kMaxPixelSize},
        {std::numeric_limits<int>::max(), 4, rt::Font::kMaxPixelSize},
        {10, 1e30f, rt::Font::kMaxPixelSize},
        {-5, 1, 1},
        {std::numeric_limits<int>::min(), 1, 1},
        {20, 1, 20},
    };
    for (const auto& c : cases) {
        rt::TextSettings s;
        s.size = {100, 100};
        s.pixelScale = c.scale;
        s.fontSize = c.size;
        rt::RichTextRun run;
        run.text = "x";
        run.size = c.size;
        const rt::TextLayout layout = rt::LayoutText({run}, s);
        ASSERT_EQ(layout.fonts.size(), 1u) << c.size;
        EXPECT_EQ(layout.fonts[0]->pixelSize(), c.pixels) << c.size;
    }
}

TEST_F(UiTest, TextWrapsBreaksLinesAndMeasures) {
    rt::Canvas* canvas = MakeCanvas("Canvas");
    auto* t =
        MakeRect(canvas->object(), "Label", {0, 0}, {130, 400})->object().AddComponent<rt::Text>();
    t->SetFontSize(40);
    t->SetText("多少钱多少钱");  // six 40-unit characters, three to a 130-unit line
    EXPECT_EQ(t->layout().lineCount, 2);
    // The preferred width ignores wrapping: 6 × 40 = 240, though the label is 130 wide.
    EXPECT_NEAR(t->preferredWidth(), 240, 2);
    t->SetText("How much money");
    EXPECT_EQ(t->layout().lineCount, 3) << "breaks at spaces, a word per line";
    t->SetWidthOverflow(rt::Text::WidthOverflow::Overflow);
    EXPECT_EQ(t->layout().lineCount, 1);
    t->SetText("a\nb\n\nc");
    EXPECT_EQ(t->layout().lineCount, 4);
    const float fourLines = t->preferredHeight();
    t->SetLineSpacing(2);
    EXPECT_NEAR(t->preferredHeight(), 2 * fourLines, 1);

    // Truncation keeps the lines that fit.
    t->SetLineSpacing(1);
    // Half the height of four lines leaves room for two, a and b, with 1 unit of slack for
    // rounding.
    t->uiRect().SetSize({130, fourLines / 2 + 1});
    const auto& shown = t->layout();
    int drawnLines = 0;
    float lastTop = 1e9f;
    // y points up, so a top more than 1 below the last one starts a new line. The blank line has
    // no glyph to count: all four lines would give 3, so 2 means c was cut.
    for (const auto& g : shown.glyphs)
        if (g.max.y < lastTop - 1) ++drawnLines, lastTop = g.max.y;
    EXPECT_EQ(drawnLines, 2);
}

}  // namespace
