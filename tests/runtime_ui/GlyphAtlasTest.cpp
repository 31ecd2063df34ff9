/*
 * Checks how glyph bitmaps are packed into atlas pages, first on an atlas of its own with made-up
 * bitmaps, then through fonts, labels and prepared templates. The font tests reach their glyphs
 * through the one atlas that rt::Font::SharedAtlas returns, and clear the font cache first so that
 * earlier glyphs do not count. Results are compared in two ways: by the pixels read back from
 * pages or the display, and by a fingerprint of the pages taken before and after a draw.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "UiTestSupport.h"
#include "runtime/core/Template.h"
#include "runtime/render/SoftwareDisplay.h"
#include "runtime/render/Texture.h"
#include "runtime/ui/Font.h"
#include "runtime/ui/GlyphAtlas.h"
#include "runtime/ui/PrepareTemplate.h"
#include "runtime/ui/Text.h"

namespace {

using brimo::test::UiTest;

// Every page's size and version: unchanged when nothing was rasterised.
std::vector<std::pair<int, std::uint32_t>> Fingerprint(const rt::GlyphAtlas& atlas) {
    std::vector<std::pair<int, std::uint32_t>> out;
    // A new page lengthens the list, a grown one changes its width, and a glyph added without
    // growth shows in the version alone, so the comparison needs both numbers.
    for (int i = 0; i < atlas.pageCount(); ++i)
        out.emplace_back(atlas.page(i)->width(), atlas.page(i)->version());
    return out;
}

// Returns a copy, so an earlier picture survives the next draw. Rows are copied one at a time
// because the pitch may be larger than the visible row; the padding would otherwise enter the
// comparison. The surface must have 32-bit pixels.
std::vector<std::uint32_t> Pixels(const rt::SoftwareDisplay& display) {
    SDL_Surface* s = display.surface();
    std::vector<std::uint32_t> px;
    for (int y = 0; y < s->h; ++y) {
        // The pitch counts bytes, so the offset is added to a byte pointer before the cast to
        // pixels.
        auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
        px.insert(px.end(), row, row + s->w);
    }
    return px;
}

// Turns the alpha fraction back into the byte that was packed. Rounding matters: a value such as
// 200 / 255 × 255 may land just below 200, and truncation would give 199.
int Coverage(const rt::Texture& page, int x, int y) {
    return static_cast<int>(std::lround(page.GetPixel(x, y).a * 255));
}

TEST(GlyphAtlasTest, PagesStartSmallGrowKeepingEveryGlyphAndThenANewOneStarts) {
    rt::GlyphAtlas atlas;
    struct Packed {
        rt::GlyphAtlas::Place place;
        std::uint8_t value;
    };
    std::vector<Packed> packed;
    // Glyph-like bitmaps of many heights, each filled with a value of its own.
    for (int i = 0; packed.size() < 1400; ++i) {
        // Widths run from 10 to 46 and heights from 8 to 68, and no pair repeats within the 1400
        // bitmaps. With about 28 × 38 pixels on average they cover some 1.49 million pixels, more
        // than one page of 1024² holds.
        const int w = 10 + i % 37, h = 8 + (i * 7) % 61;
        // Values run from 1 to 250, so a glyph's pixel is never mistaken for a clear one, which is
        // 0.
        const auto value = static_cast<std::uint8_t>(1 + i % 250);
        std::vector<std::uint8_t> bitmap(static_cast<std::size_t>(w) * h, value);
        // The second argument is the length of a row in bytes: the width here, four times the
        // width for the RGBA picture below.
        const auto place = atlas.AddCoverage(bitmap.data(), w, w, h);
        ASSERT_GE(place.page, 0);
        packed.push_back({place, value});
        if (packed.size() == 1) {
            EXPECT_EQ(atlas.page(0)->width(), rt::GlyphAtlas::kFirstCoverageSize);
            EXPECT_EQ(atlas.page(0)->format(), rt::PixelFormat::Alpha8);
        }
    }
    EXPECT_EQ(atlas.page(0)->width(), rt::GlyphAtlas::kMaxSize) << "the first page grew";
    EXPECT_GE(atlas.pageCount(), 2) << "and then the next one started";
    // Every glyph still holds its own pixels, with a clear pixel to its right: none overlaps.
    for (const Packed& p : packed) {
        // The place was recorded when the glyph was packed, perhaps before the page grew. Growth
        // must therefore leave glyphs at the same page index and pixel coordinates.
        const rt::Texture& page = *atlas.page(p.place.page);
        const rt::Rect& r = p.place.source;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x)
                ASSERT_EQ(Coverage(page, x, y), p.value) << x << "," << y;
        // A glyph that ends at the page's right edge has no pixel beyond it to read.
        if (r.xMax() < page.width())
            EXPECT_EQ(Coverage(page, static_cast<int>(r.xMax()), static_cast<int>(r.y)), 0);
    }

    // Coloured pictures go to an RGBA page of their own; a bitmap larger than a page nowhere.
    std::vector<std::uint8_t> rgba(16 * 16 * 4, 200);
    const auto colour = atlas.AddColor(rgba.data(), 16 * 4, 16, 16);
    ASSERT_GE(colour.page, 0);
    EXPECT_EQ(atlas.page(colour.page)->format(), rt::PixelFormat::Rgba32);
    EXPECT_EQ(atlas.page(colour.page)->width(), rt::GlyphAtlas::kFirstColorSize);
    std::vector<std::uint8_t> huge(1100 * 4, 255);
    // Being wider than the largest page, the bitmap is refused with page −1 instead of being cut.
    EXPECT_EQ(atlas.AddCoverage(huge.data(), 1100, 1100, 4).page, -1);
}

TEST_F(UiTest, FacesOfEverySizeShareOneSmallCoveragePageAndEmojiHaveTheirOwn) {
    rt::Font::ClearCache();
    // The sizes and styles the game-over window opens, Latin and Chinese alike.
    for (int size : {38, 24, 75, 23, 30, 32, 20, 60})
        for (bool bold : {false, true})
            if (auto font = rt::Font::Get(size, bold))
                font->Prepare("0123456789 Game Over Best 中奖名单元");
    auto atlas = rt::Font::SharedAtlas();
    ASSERT_NE(atlas, nullptr);
    // Eight sizes in two styles give up to 16 faces, whose glyphs must all fit on this page.
    EXPECT_EQ(atlas->pageCount(), 1);
    EXPECT_EQ(atlas->page(0)->format(), rt::PixelFormat::Alpha8);
    EXPECT_LE(atlas->bytes(), 1024u * 1024u) << "one byte a pixel, one page of at most 1024²";

    // The emoji comes after the page count and byte checks, because its colour page would add to
    // both.
    auto font = rt::Font::Get(40);
    ASSERT_NE(font, nullptr);
    const rt::Font::Glyph& smile = font->GetGlyph(0x1F600);
    ASSERT_TRUE(smile.provided && smile.colored);
    EXPECT_EQ(atlas->page(smile.page)->format(), rt::PixelFormat::Rgba32);
    EXPECT_NE(smile.page, font->GetGlyph(U'多').page);
}

// A label on a 400 × 200 off-screen surface, as in TextDrawTest.
class AtlasDrawTest : public UiTest {
  protected:
    AtlasDrawTest() : display(400, 200) {
        rt::Font::ClearCache();
        rt::Canvas* canvas = MakeCanvas("Canvas");
        label = MakeRect(canvas->object(), "Label", {0, 0}, {400, 200})
                    ->object()
                    .AddComponent<rt::Text>();
        label->SetFontSize(40);
        label->SetColor(rt::Color::White());
        label->SetAlignment(rt::Alignment::Center);
    }
    rt::SoftwareDisplay display;
    rt::Text* label;
};

TEST_F(AtlasDrawTest, ALabelLooksTheSameAfterThePageItSamplesGrew) {
    label->SetText("多少钱 How much?");
    display.DrawNow();
    // This picture is taken while the page still has its first size, so the label's mesh was built
    // for that size.
    const auto before = Pixels(display);
    auto atlas = rt::Font::SharedAtlas();
    ASSERT_NE(atlas, nullptr);
    const int width = atlas->page(0)->width();

    // Other texts fill the page until it grows.
    auto big = rt::Font::Get(90);
    ASSERT_NE(big, nullptr);
    // Stops as soon as the page is wider, and after 400 characters at the latest.
    for (char32_t c = U'一'; atlas->page(0)->width() == width && c < U'一' + 400; ++c) {
        std::string utf8;
        // Three-byte UTF-8, enough for this range: U+4E00 becomes E4 B8 80.
        utf8 += static_cast<char>(0xE0 | (c >> 12));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
        big->Prepare(utf8);
    }
    // If the loop ran out without growth, the comparison below would prove nothing.
    ASSERT_GT(atlas->page(0)->width(), width);
    display.DrawNow();
    EXPECT_EQ(Pixels(display), before) << "the label's mesh follows its page's new size";
}

TEST_F(AtlasDrawTest, APreparedTemplateOpensWithoutRasterisingAnything) {
    // 540 × 960 against 1080 × 1920: the window's texts are drawn at half their size.
    rt::SoftwareDisplay screen(540, 960);
    // At half size the title's 76 becomes 38, the 100 inside its markup 50 and the score's 48
    // becomes 24. Preparation has to work with these scaled sizes, or the first draw would
    // rasterise again.
    auto tpl = rt::Template::Parse(R"({
        "name": "Window",
        "components": [{"type": "UiRect"}, {"type": "Canvas"},
                       {"type": "CanvasScaler", "designSize": [1080, 1920]}],
        "children": [
          {"name": "Title", "components": [
            {"type": "UiRect", "size": [1000, 200]},
            {"type": "Text", "text": "Hi <size=100>多</size>", "fontSize": 76, "fontStyle": "Bold"}]},
          {"name": "Score", "components": [
            {"type": "UiRect", "place": [0, -300], "size": [1000, 200]},
            {"type": "Text", "text": "", "fontSize": 48, "color": "#FFFFFF"}]}
        ]})",
                                   "Window");
    ASSERT_NE(tpl, nullptr);
    rt::TemplatePreparation how;
    how.extraGlyphs = "0123456789";
    // Supplies the words that the Score node receives only at run time; the digits that follow
    // them come from extraGlyphs.
    how.textOf = [](const nlohmann::ordered_json& node) {
        return node.value("name", "") == "Score" ? std::string("Your score 得分") : std::string();
    };
    rt::PrepareTemplate(*tpl, how);
    auto atlas = rt::Font::SharedAtlas();
    ASSERT_NE(atlas, nullptr);
    // Taken before the clone, so that cloning, setting the text and drawing all fall inside the
    // comparison.
    const auto prepared = Fingerprint(*atlas);
    ASSERT_FALSE(prepared.empty());

    rt::SceneObject* window = scene().Clone(*tpl);
    ASSERT_NE(window, nullptr);
    auto* score = window->Find("Score")->GetComponent<rt::Text>();
    ASSERT_NE(score, nullptr);
    score->SetText("Your score 得分 1234");
    screen.DrawNow();
    EXPECT_EQ(Fingerprint(*atlas), prepared) << "every glyph the window shows was made ahead";
    // The question mark is in neither the template's texts, the supplied words nor the digits. It
    // shows that the fingerprint does react to a new glyph, without which the equality above would
    // mean little.
    score->SetText("Your score 得分 1234 ?");
    screen.DrawNow();
    EXPECT_NE(Fingerprint(*atlas), prepared) << "and a glyph not prepared is made when shown";
}

}  // namespace
