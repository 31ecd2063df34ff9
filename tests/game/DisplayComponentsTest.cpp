/*
 * Checks the small display components by putting each on a scene object and reading what it does
 * to its neighbours: the canvas scaler, the image, the text or the transform. A component that
 * works on another is added after it. Some results are read at once, others only after frames have
 * run, because they depend on elapsed time. The expected numbers follow from the screen size, the
 * clock or the mesh of the image.
 */
#include "game/AutoRotate.h"
#include "game/CanvasFix.h"
#include "game/CustomOutline.h"
#include "game/FpsDisplay.h"
#include "game/ImageAnim.h"
#include "game/ImageAutoSize.h"
#include "game/showFPS.h"
#include "runtime/render/Sprite.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasScaler.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiRect.h"
#include "tests/game/GameTestSupport.h"

namespace game_test {
namespace {

using DisplayComponentsTest = GameTest;

TEST_F(DisplayComponentsTest, CanvasFixMatchesHeightOnSquatScreensAndWidthOnTallOnes) {
    struct Case {
        int w, h;
        float match;
    };
    for (const Case& c : {Case{1080, 1920, 0}, Case{1536, 2048, 1}, Case{1920, 1080, 1}}) {
        rt::Screen::SetSize(c.w, c.h);
        rt::SceneObject* o = scene().CreateObject("Canvas");
        o->AddComponent<rt::UiRect>();
        o->AddComponent<rt::Canvas>();
        auto* scaler = o->AddComponent<rt::CanvasScaler>();
        // Starts halfway, so neither expected result can be a value that was simply left alone.
        scaler->SetHeightWeight(0.5f);
        // No frame runs before the check, so the weight must be set as soon as the component is
        // added.
        o->AddComponent<CanvasFix>();
        EXPECT_EQ(scaler->heightWeight(), c.match) << c.w << " x " << c.h;
    }
}

// The sprite is twice as high as wide. On a screen of 1200 x 1920 the full width of 1200 asks for
// a height of 2400, which covers the 1920 and runs over.
TEST_F(DisplayComponentsTest, ImageAutoSizeCoversTheCanvasKeepingTheSpritesShape) {
    struct Case {
        int screenW, screenH;
        bool scaler;
        float match;
        rt::Vec2 size;
    };
    const Case cases[] = {
        {1080, 1920, true, 0, {1080, 2160}},
        {1200, 1920, false, 0, {1200, 2400}},
        {1080, 1920, true, 1, {1080, 2160}},  // refreshed at the end of the frame
        {1920, 1080, false, 0, {1920, 3840}},
    };
    auto sprite = rt::Sprite::Load("proc:rect?width=1000&height=2000&radius=0");
    ASSERT_NE(sprite, nullptr);
    for (const Case& c : cases) {
        rt::Screen::SetSize(c.screenW, c.screenH);
        rt::SceneObject* canvas = scene().CreateObject("Canvas");
        canvas->AddComponent<rt::UiRect>();
        canvas->AddComponent<rt::Canvas>();
        if (c.scaler) canvas->AddComponent<rt::CanvasScaler>()->SetHeightWeight(c.match);
        // An object between canvas and picture, so the component has to look further up than its
        // direct parent to find the canvas.
        rt::SceneObject* holder = scene().CreateObject("Holder", canvas);
        holder->AddComponent<rt::UiRect>();
        rt::SceneObject* bg = scene().CreateObject("Background", holder);
        bg->AddComponent<rt::UiRect>();
        bg->AddComponent<rt::Image>()->SetSprite(sprite);
        auto* fit = bg->AddComponent<ImageAutoSize>();
        engine.Frame();
        EXPECT_EQ(fit->_canvas, canvas->GetComponent<rt::Canvas>());
        const rt::Rect r = bg->GetComponent<rt::UiRect>()->rect();
        EXPECT_NEAR(r.width, c.size.x, 0.5f) << c.screenW << " x " << c.screenH;
        EXPECT_NEAR(r.height, c.size.y, 0.5f) << c.screenW << " x " << c.screenH;
        // Removes the canvas with everything under it before the next case changes the screen
        // size.
        scene().Destroy(canvas);
    }
}

TEST_F(DisplayComponentsTest, AutoRotateTurnsSixtyDegreesASecondAndWraps) {
    rt::SceneObject* o = scene().CreateObject("Spinner");
    auto* spin = o->AddComponent<AutoRotate>();
    Seconds(0.5f);
    EXPECT_NEAR(o->transform().localRotation(), 30, 0.5f);
    Seconds(6.0f);
    // After 6.5 s the turn adds up to 390 degrees, which wraps to 30, the same angle as after the
    // first half second.
    EXPECT_NEAR(o->transform().localRotation(), 30, 0.5f);
    EXPECT_LE(spin->rotateCount, 360);
}

TEST_F(DisplayComponentsTest, ImageAnimBreathesBackAndForth) {
    rt::SceneObject* o = scene().CreateObject("Glow");
    auto* anim = o->AddComponent<ImageAnim>();
    anim->currAnimType = AnimType::HuXi;
    // The scale climbs from 1 to 1.1 in 1.2 s, so half of that time gives 1.05. The way back takes
    // as long again.
    Seconds(0.6f);
    EXPECT_NEAR(o->transform().localScale().x, 1.05f, 0.01f) << "linear";
    Seconds(0.6f);
    EXPECT_NEAR(o->transform().localScale().x, 1.1f, 0.01f);
    Seconds(1.2f);
    EXPECT_NEAR(o->transform().localScale().x, 1.0f, 0.01f) << "and back";

    // Without a chosen animation type the scale has to stay exactly 1.
    rt::SceneObject* still = scene().CreateObject("Still");
    still->AddComponent<ImageAnim>();
    Seconds(0.5f);
    EXPECT_EQ(still->transform().localScale().x, 1.0f);
}

TEST_F(DisplayComponentsTest, FrameRateCountersShowSixtyAtSixtyFramesASecond) {
    rt::SceneObject* a = scene().CreateObject("Fps");
    a->AddComponent<rt::UiRect>();
    auto* fpsText = a->AddComponent<rt::Text>();
    a->AddComponent<FpsDisplay>();
    rt::SceneObject* b = scene().CreateObject("ShowFps");
    b->AddComponent<rt::UiRect>();
    auto* showText = b->AddComponent<rt::Text>();
    b->AddComponent<showFPS>();
    // Too early for the first reading of FpsDisplay, so its text is still empty. By two seconds
    // both counters have written theirs.
    Seconds(0.4f);
    EXPECT_EQ(fpsText->text(), "");
    Seconds(1.6f);
    // The two labels differ in their colon: this one is the wide form without a space, the other a
    // plain colon followed by one.
    EXPECT_EQ(fpsText->text(), "FPS：60");
    EXPECT_EQ(showText->text(), "FPS: 60");
}

// The value is rounded to two decimals and zeros at the end are dropped: 59.876 becomes 59.88,
// 59.9 stays as it is, and 60 loses its decimal point. Below 1 the zero before the point goes too.
TEST_F(DisplayComponentsTest, ShowFpsWritesUpToTwoDecimalsWithoutLeadingZero) {
    struct Case {
        float value;
        const char* text;
    };
    for (const Case& c : {Case{60, "60"}, Case{59.876f, "59.88"}, Case{59.9f, "59.9"},
                          Case{123.4f, "123.4"}, Case{0.5f, ".5"}})
        EXPECT_EQ(showFPS::FormatRate(c.value), c.text) << c.value;
}

TEST_F(DisplayComponentsTest, CustomOutlinePutsEightCopiesBeneathInOrderAndLightsCorners) {
    rt::SceneObject* o = scene().CreateObject("Label");
    auto* rect = o->AddComponent<rt::UiRect>();
    rect->SetSize({10, 10});
    auto* image = o->AddComponent<rt::Image>();
    // Half opacity on the text lets the last colour check tell whether the copies take it over.
    image->SetColor({1, 1, 1, 0.5f});
    auto* outline = o->AddComponent<CustomOutline>();
    outline->SetColor({0, 0, 1, 1});
    outline->m_size = 2;
    outline->glintEffect = true;
    outline->glintVertex = 0;
    outline->glintWidth = 1;
    outline->glintColor = {1, 0, 0, 1};

    std::vector<rt::UIVertex> own = image->mesh();
    // Two triangles make up the plain image, hence six vertices.
    ASSERT_EQ(own.size(), 6u);
    std::vector<rt::UIVertex> drawn;
    image->BuildDrawMesh(drawn);
    // Eight shifted copies and the image itself make 54 vertices. The image comes last, from index
    // 48, so it is drawn on top.
    ASSERT_EQ(drawn.size(), 9 * 6u);
    const rt::Vec2 offsets[] = {{2, 2}, {2, -2}, {-2, 2}, {-2, -2},
                                {0, 3}, {3, 0},  {-3, 0}, {0, -3}};
    for (int copy = 0; copy < 8; ++copy)
        for (int v = 0; v < 6; ++v) {
            // Vertices are grouped by copy: the third vertex of the last copy is at 7 * 6 + 2 =
            // 44. With a size of 2 the diagonal copies move by 2 and the straight ones by 3.
            const rt::UIVertex& d = drawn[copy * 6 + v];
            EXPECT_FLOAT_EQ(d.position.x, own[v].position.x + offsets[copy].x) << copy;
            EXPECT_FLOAT_EQ(d.position.y, own[v].position.y + offsets[copy].y) << copy;
            EXPECT_EQ(d.color.b, 1) << "effect colour";
        }
    // Corners 5, 0 and 1 of the text itself glint; its opacity scales the copies'.
    for (int v = 0; v < 6; ++v) {
        // A glint at vertex 0 with a width of 1 lights one neighbour on each side and wraps round,
        // so 5 counts as next to 0.
        const bool lit = v == 5 || v == 0 || v == 1;
        EXPECT_EQ(drawn[48 + v].color.r, 1) << v;
        // Green is the channel that tells: the image is white and the glint red, so red is 1
        // either way and only green drops to 0.
        EXPECT_EQ(drawn[48 + v].color.g, lit ? 0 : 1) << v;
        EXPECT_FLOAT_EQ(drawn[8 * 6 + v].position.x, own[v].position.x);
    }
    // The outline colour is fully opaque, so the 0.5 can only come from the image.
    EXPECT_FLOAT_EQ(drawn[7 * 6 + 2].color.a, 0.5f);

    o->SetActive(false);
    drawn.clear();
    image->BuildDrawMesh(drawn);
    EXPECT_EQ(drawn.size(), 6u) << "an inactive outline leaves the mesh alone";
}

}  // namespace
}  // namespace game_test
