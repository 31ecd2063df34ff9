/*
 * Checks where rects end up: from anchors, through canvas scaling and camera placement, in row
 * layouts, and after changes to anything they depend on. The table-driven tests take hand-worked
 * numbers as parameters, while the others change one thing at a time and query again. Positions
 * are measured from the parent's pivot with y pointing up. Some results are read straight after a
 * setter, others after UpdateLayout or a whole engine frame, and that difference is part of what
 * is tested.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/CanvasScaler.h"
#include "runtime/ui/RowLayout.h"
#include "runtime/ui/Text.h"

namespace {

using brimo::test::UiTest;
using rt::Rect;
using rt::Vec2;

// Compares each axis on its own, with the tolerance included. A NaN fails, because no comparison
// with it is true. The failure text shows both points, which a bare boolean would not.
testing::AssertionResult Near2(Vec2 a, Vec2 b, float eps) {
    if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") is not (" << b.x << ", " << b.y << ")";
}
// The preprocessor splits arguments at commas inside braces, so a call has to wrap a literal such
// as (Vec2{0, 0}) in parentheses.
#define EXPECT_VEC2_NEAR(a, b, eps) EXPECT_TRUE(Near2((a), (b), (eps)))

// --- Anchors, pivot, size --------------------------------------------------------------------

struct RectCase {
    // Also becomes part of the test's name, so it must be unique in the table and free of spaces
    // and punctuation.
    const char* name;
    // The size is added to the span between the anchors: it is the whole size where they coincide,
    // and a difference from the parent's span where they are apart.
    Vec2 anchorBottomLeft, anchorTopRight, pivot, place, size;
    Rect rect;   // own space
    Vec2 local;  // local position in the parent (pivot of the parent at its centre)
};

// GoogleTest finds this through the argument's namespace and prints the case's name instead of its
// raw bytes.
void PrintTo(const RectCase& c, std::ostream* os) {
    *os << c.name;
}

class UiRectTable : public UiTest, public testing::WithParamInterface<RectCase> {};

// The parent is 400 × 200 with its pivot at the centre, so its rect is (−200, −100)–(200, 100).
TEST_P(UiRectTable, PlacesRectFromAnchors) {
    // Width and height are the anchor span times the parent's size, plus the size. The rect's
    // origin is minus the pivot times that result. The local position is the place added to the
    // anchor point, which the pivot picks between the two anchors. StretchWide: 400 − 10 = 390
    // wide, pivot at its left end, so x is −200 + 5 = −195.
    const RectCase& c = GetParam();
    rt::SceneObject* parent = scene().CreateObject("Parent");
    parent->AddComponent<rt::UiRect>()->SetSize({400, 200});
    auto* r = scene().CreateObject("Child", parent)->AddComponent<rt::UiRect>();
    r->SetAnchors(c.anchorBottomLeft, c.anchorTopRight);
    r->SetPivot(c.pivot);
    r->SetSize(c.size);
    r->SetPlace(c.place);
    EXPECT_EQ(r->rect(), c.rect);
    EXPECT_VEC2_NEAR(r->transform().localPosition().xy(), c.local, 1e-4f);
    EXPECT_VEC2_NEAR(r->place(), c.place, 1e-4f);

    // Corners follow the parent's transform (moved, doubled).
    parent->transform().SetLocalPosition({1000, 500, 0});
    parent->transform().SetLocalScale({2, 2, 1});
    const auto corners = r->WorldCorners();
    // Corner 0 is the bottom left and corner 2 the top right. For the BottomLeft case they are
    // (1000, 500) + (−190, −80) × 2 = (620, 340) and (1000, 500) + (−90, −30) × 2 = (820, 440).
    EXPECT_VEC2_NEAR(corners[0].xy(), (Vec2{1000, 500} + (c.local + c.rect.position()) * 2), 1e-3f);
    EXPECT_VEC2_NEAR(corners[2].xy(),
                     (Vec2{1000, 500} + (c.local + Vec2{c.rect.xMax(), c.rect.yMax()}) * 2), 1e-3f);
}

// The cases cover coinciding anchors, anchors apart on both axes and anchors apart on x alone.
// BottomStrip takes its full width of 400 from the anchors and its height of 100 from the size; 40
// above the bottom edge at −100 gives y = −60.
INSTANTIATE_TEST_SUITE_P(Anchors, UiRectTable,
                         testing::Values(RectCase{"Centre",
                                                  {0.5f, 0.5f},
                                                  {0.5f, 0.5f},
                                                  {0.5f, 0.5f},
                                                  {0, 0},
                                                  {100, 50},
                                                  {-50, -25, 100, 50},
                                                  {0, 0}},
                                         RectCase{"CentreMoved",
                                                  {0.5f, 0.5f},
                                                  {0.5f, 0.5f},
                                                  {0.5f, 0.5f},
                                                  {30, -20},
                                                  {100, 50},
                                                  {-50, -25, 100, 50},
                                                  {30, -20}},
                                         RectCase{"BottomLeft",
                                                  {0, 0},
                                                  {0, 0},
                                                  {0, 0},
                                                  {10, 20},
                                                  {100, 50},
                                                  {0, 0, 100, 50},
                                                  {-190, -80}},
                                         RectCase{"TopRight",
                                                  {1, 1},
                                                  {1, 1},
                                                  {1, 1},
                                                  {-10, -10},
                                                  {50, 50},
                                                  {-50, -50, 50, 50},
                                                  {190, 90}},
                                         RectCase{"Stretch",
                                                  {0, 0},
                                                  {1, 1},
                                                  {0.5f, 0.5f},
                                                  {0, 0},
                                                  {-20, -20},
                                                  {-190, -90, 380, 180},
                                                  {0, 0}},
                                         RectCase{"StretchWide",
                                                  {0, 0.5f},
                                                  {1, 0.5f},
                                                  {0, 0.5f},
                                                  {5, 0},
                                                  {-10, 30},
                                                  {0, -15, 390, 30},
                                                  {-195, 0}},
                                         RectCase{"BottomStrip",
                                                  {0, 0},
                                                  {1, 0},
                                                  {0.5f, 0},
                                                  {0, 40},
                                                  {0, 100},
                                                  {-200, 0, 400, 100},
                                                  {0, -60}}),
                         [](const testing::TestParamInfo<RectCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(UiTest, UiRectFollowsDirectMovesAndParentResizes) {
    rt::SceneObject* parent = scene().CreateObject("Parent");
    auto* pr = parent->AddComponent<rt::UiRect>();
    pr->SetSize({400, 200});
    auto* r = scene().CreateObject("Child", parent)->AddComponent<rt::UiRect>();
    // Both anchors sit on the parent's top right corner, which is (200, 100) from its centre.
    r->SetAnchors({1, 1}, {1, 1});
    r->SetPlace({-10, -10});

    // A tween or a reset moves the transform: that becomes the anchored position.
    r->transform().SetLocalPosition({150, 60, 7});
    // The place is the new position less the anchor: 150 − 200 = −50 and 60 − 100 = −40.
    EXPECT_VEC2_NEAR(r->place(), (Vec2{-50, -40}), 1e-4f);
    pr->SetSize({600, 200});
    r->Refresh();
    // The wider parent has its corner at x = 300, and the kept place of −50 gives 250. The height
    // did not change, so y stays 60.
    EXPECT_VEC2_NEAR(r->transform().localPosition().xy(), (Vec2{250, 60}), 1e-4f)
        << "stays at its anchor";
    EXPECT_FLOAT_EQ(r->transform().localPosition().z, 7) << "depth is the transform's";

    // Offsets run from the anchor to the rect's own corners. Setting one corner must leave the
    // other where it was: from −200 to −20 is 180 wide, from −100 to −20 is 80 high.
    r->SetBottomLeftOffset({-200, -100});
    r->SetTopRightOffset({-20, -20});
    EXPECT_EQ(r->rect().size(), (Vec2{180, 80}));
    EXPECT_VEC2_NEAR(r->bottomLeftOffset(), (Vec2{-200, -100}), 1e-4f);
    // The anchors coincide, so the width asked for is the rect's width.
    r->SetSizeAlong(rt::UiRect::Axis::Horizontal, 90);
    EXPECT_FLOAT_EQ(r->rect().width, 90);
}

// --- Canvas scaler ---------------------------------------------------------------------------

struct ScalerCase {
    int width, height;
    // A match of 0 scales by width alone and 1 by height alone; values between them mix the two.
    float match, factor;
};

void PrintTo(const ScalerCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " match " << c.match;
}
// Several cases share a screen size, so the match is part of the name. It is written as a
// percentage because a decimal point is not allowed there: 0.5 becomes match50.
std::string ScalerName(const testing::TestParamInfo<ScalerCase>& i) {
    return std::to_string(i.param.width) + "x" + std::to_string(i.param.height) + "_match" +
           std::to_string(static_cast<int>(i.param.match * 100));
}

class CanvasScalerTable : public UiTest, public testing::WithParamInterface<ScalerCase> {};

TEST_P(CanvasScalerTable, ScaleFactorAndCanvasSize) {
    const ScalerCase& c = GetParam();
    rt::Screen::SetSize(c.width, c.height);
    rt::Canvas* canvas = MakeCanvas("Canvas");
    auto* scaler = canvas->object().AddComponent<rt::CanvasScaler>();
    // No frame runs after this, so the new factor has to reach both the scaler and the canvas by
    // the time they are queried.
    scaler->SetHeightWeight(c.match);
    EXPECT_NEAR(scaler->scaleFactor(), c.factor, 1e-4f);
    EXPECT_NEAR(canvas->scaleFactor(), c.factor, 1e-4f);
    const Rect r = canvas->uiRect().rect();
    // The canvas is measured in design units: 540 pixels at a factor of 0.5 give a width of 1080.
    EXPECT_NEAR(r.width, c.width / c.factor, 1e-2f);
    EXPECT_NEAR(r.height, c.height / c.factor, 1e-2f);
    EXPECT_NEAR(canvas->transform().worldScale().x, c.factor, 1e-4f)
        << "overlay: canvas units × factor = pixels";
}

// The factors are relative to 1080 × 1920. A height of 2400 gives 2400 / 1920 = 1.25, and halfway
// between that and the width's factor of 1 the expected value is √1.25 ≈ 1.118, not the plain
// average of 1.125.
INSTANTIATE_TEST_SUITE_P(
    Screens, CanvasScalerTable,
    testing::Values(ScalerCase{1080, 1920, 0, 1}, ScalerCase{540, 960, 0, 0.5f},
                    ScalerCase{540, 960, 1, 0.5f}, ScalerCase{1080, 2400, 0, 1},
                    ScalerCase{1080, 2400, 1, 1.25f}, ScalerCase{1080, 2400, 0.5f, 1.118034f},
                    ScalerCase{1536, 2048, 1, 1.0666667f}),
    ScalerName);

// --- Camera-mode canvases --------------------------------------------------------------------

struct CameraCase {
    int width, height;
    Vec2 cameraPosition;
};

void PrintTo(const CameraCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}
// The camera's position is not in the name, so the index keeps cases with the same screen size
// apart.
std::string CameraName(const testing::TestParamInfo<CameraCase>& i) {
    return std::to_string(i.param.width) + "x" + std::to_string(i.param.height) + "_" +
           std::to_string(i.index);
}

class CameraCanvasTable : public UiTest, public testing::WithParamInterface<CameraCase> {};

// The play screen measures the board from anchors in a camera-mode canvas: an anchor's world
// position must be where the game camera shows it.
TEST_P(CameraCanvasTable, ControlsMapBackToTheirScreenPoint) {
    const CameraCase& c = GetParam();
    rt::Screen::SetSize(c.width, c.height);
    rt::SceneObject* camObj = scene().CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->transform().SetPosition({c.cameraPosition.x, c.cameraPosition.y, -10});
    auto* cam = camObj->AddComponent<rt::Camera>();
    // Half of the view's height, so the screen shows 19.2 world units from bottom to top: 100
    // pixels to a unit at 1920 high.
    cam->SetHalfHeight(9.6f);

    rt::Canvas* canvas = MakeCanvas("Canvas");
    canvas->object().AddComponent<rt::CanvasScaler>();
    canvas->SetPlacement(rt::CanvasPlacement::Camera);
    canvas->SetCamera(cam);
    const float s = canvas->scaleFactor();

    // An anchor 300 units above the bottom edge, in the middle.
    auto* bottom = scene().CreateObject("Bottom", &canvas->object())->AddComponent<rt::UiRect>();
    bottom->SetAnchors({0.5f, 0}, {0.5f, 0});
    bottom->SetPlace({0, 300});
    // In pixels from the bottom left of the screen. At 540 × 960 the factor is 0.5, which gives
    // (270, 150). The camera's position does not enter, so a canvas that failed to follow a moved
    // camera would miss this point.
    const Vec2 expected{c.width * 0.5f, 300 * s};

    const rt::Vec3 world = bottom->transform().position();
    EXPECT_VEC2_NEAR(cam->WorldToScreen(world).xy(), expected, 1e-2f);
    EXPECT_VEC2_NEAR(bottom->ScreenCenter(), expected, 1e-2f);
    Vec2 local;
    ASSERT_TRUE(bottom->ScreenToLocal(expected, local));
    // Local points are measured from the control's pivot, which lies on the expected point, so the
    // way back ends at zero.
    EXPECT_VEC2_NEAR(local, (Vec2{0, 0}), 1e-3f);

    // The same control in an overlay canvas sits on the same screen point.
    canvas->SetPlacement(rt::CanvasPlacement::Overlay);
    EXPECT_VEC2_NEAR(bottom->ScreenCenter(), expected, 1e-2f);
    EXPECT_VEC2_NEAR(bottom->transform().position().xy(), expected, 1e-2f)
        << "overlay world space is pixels";
}

// The last two cases move the camera off the origin, which tells a canvas that follows it from one
// that stays at the world's centre.
INSTANTIATE_TEST_SUITE_P(Screens, CameraCanvasTable,
                         testing::Values(CameraCase{1080, 1920, {0, 0}},
                                         CameraCase{540, 960, {0, 0}},
                                         CameraCase{1080, 2400, {3, -2}},
                                         CameraCase{1536, 2048, {0, 1}}),
                         CameraName);

// --- Horizontal layout -----------------------------------------------------------------------

TEST_F(UiTest, HorizontalLayoutPlacesActiveChildrenInARow) {
    rt::Canvas* canvas = MakeCanvas("Canvas");
    rt::UiRect* row = MakeRect(canvas->object(), "Row", {0, 0}, {500, 100});
    auto* group = row->object().AddComponent<rt::RowLayout>();
    // The two tens are the horizontal padding and leave 500 − 20 = 480 for the children; the fives
    // are the vertical one.
    group->padding = {10, 10, 5, 5};
    group->spacing = 20;
    group->alignment = rt::Alignment::Center;
    rt::UiRect* a = MakeRect(row->object(), "A", {0, 0}, {100, 40});
    // Far wider than the row, so counting it by mistake would shift all the positions below.
    rt::UiRect* hidden = MakeRect(row->object(), "Hidden", {0, 0}, {999, 40});
    rt::UiRect* b = MakeRect(row->object(), "B", {0, 0}, {50, 40});
    rt::UiRect* c = MakeRect(row->object(), "C", {0, 0}, {80, 20});
    hidden->object().SetActive(false);
    canvas->UpdateLayout();

    // Content 100 + 50 + 80 + 2 × 20 = 270 of 480: the row starts 105 in from the padding.
    EXPECT_VEC2_NEAR(a->transform().localPosition().xy(), (Vec2{-85, 0}), 1e-3f);
    // A spans −135 to −35. With 20 of spacing B starts at −15 and has its centre at 10, then C
    // starts at 55 and has its centre at 95.
    EXPECT_VEC2_NEAR(b->transform().localPosition().xy(), (Vec2{10, 0}), 1e-3f);
    EXPECT_VEC2_NEAR(c->transform().localPosition().xy(), (Vec2{95, 0}), 1e-3f);
    // The content's 270 plus the 20 of horizontal padding; the row's own width of 500 plays no
    // part.
    EXPECT_FLOAT_EQ(group->preferredWidth(), 290);

    group->alignment = rt::Alignment::TopLeft;
    group->childForceExpandWidth = true;  // 210 spare shared by three slots
    canvas->UpdateLayout();
    // A stays at the left of its widened slot: −250 + 10 + 50 = −190. At the top, y is 50 − 5 − 20
    // = 25.
    EXPECT_VEC2_NEAR(a->transform().localPosition().xy(), (Vec2{-190, 25}), 1e-3f);
    // From A's centre: half of A, its slot's share of 210 / 3 = 70, the spacing, then half of B,
    // which comes to −25.
    EXPECT_VEC2_NEAR(b->transform().localPosition().xy(), (Vec2{-190 + 50 + 70 + 20 + 25, 25}),
                     1e-3f);

    // Controlling width sizes a label to its text.
    group->childForceExpandWidth = false;
    group->childControlWidth = true;
    auto* label = c->object().AddComponent<rt::Text>();
    label->SetText("多少钱");
    label->SetFontSize(40);
    canvas->UpdateLayout();
    EXPECT_NEAR(c->rect().width, label->preferredWidth(), 1e-3f);
    // C was 80 wide before. A preferred width above 100 shows that the match above comes from the
    // text and not from the old size.
    EXPECT_GT(label->preferredWidth(), 100);
}

}  // namespace

// --- Kept lookups ------------------------------------------------------------------------------
// The parent rect, the canvas, rect() and the frame's layout are kept between calls; every
// change they depend on must show at the next query.

TEST_F(UiTest, CanvasAndParentLookupsFollowReparentingAndActivation) {
    // Each query directly follows a change, with no frame in between, so a kept result must be
    // dropped by the change itself. Every activation step is undone before the next, which ties a
    // wrong answer to a single cause.
    rt::Canvas* a = MakeCanvas("A");
    rt::Canvas* b = MakeCanvas("B");
    rt::UiRect* panel = MakeRect(a->object(), "Panel", {0, 0}, {400, 200});
    auto* child = scene().CreateObject("Child", &panel->object())->AddComponent<rt::UiRect>();
    child->SetAnchors({0, 0}, {1, 1});
    child->SetSize({0, 0});
    EXPECT_EQ(child->canvas(), a);
    EXPECT_EQ(child->parentRect(), panel);
    EXPECT_EQ(child->rect().width, 400);

    panel->object().SetParent(&b->object());
    // The child itself was not touched; only its parent moved. A lookup kept in the child has to
    // notice changes further up.
    EXPECT_EQ(child->canvas(), b);
    EXPECT_EQ(child->rootCanvas(), b);

    // A canvas moved under another stops being a root: its rect now follows its parent's.
    b->object().SetParent(&a->object(), false);
    EXPECT_FALSE(b->isRootCanvas());
    EXPECT_EQ(child->rootCanvas(), a);
    b->uiRect().SetAnchors({0, 0}, {1, 1});
    // Anchored to the whole of A, a size of −80 means 80 narrower than A.
    b->uiRect().SetSize({-80, 0});
    EXPECT_FLOAT_EQ(b->uiRect().rect().width, a->uiRect().rect().width - 80);

    // A disabled canvas above hides the nested one; activation is seen too.
    b->SetOwnOrder(true);
    EXPECT_TRUE(b->IsSortingSlot());
    a->SetEnabled(false);
    EXPECT_FALSE(b->IsSortingSlot());
    a->SetEnabled(true);
    b->object().SetActive(false);
    EXPECT_FALSE(b->IsSortingSlot());
    b->object().SetActive(true);
    EXPECT_TRUE(b->IsSortingSlot());

    // A rect removed from its object: the child has no parent rect any more.
    scene().Destroy(panel);
    // Only the rect component is gone; its object is still the child's parent. The lookup gives
    // null instead of the old pointer or a rect further up.
    EXPECT_EQ(child->parentRect(), nullptr);
}

TEST_F(UiTest, RectFollowsEveryChangeUpTheChain) {
    rt::Canvas* canvas = MakeCanvas("Canvas");
    rt::UiRect* outer = MakeRect(canvas->object(), "Outer", {0, 0}, {400, 200});
    rt::UiRect* inner = MakeRect(outer->object(), "Inner", {0, 0}, {0, 0});
    // With a size of zero the rect is just its anchor span: half of the outer width and all of its
    // height, 200 × 200 at first.
    inner->SetAnchors({0, 0}, {0.5f, 1});
    EXPECT_EQ(inner->rect(), (Rect{-100, -100, 200, 200}));
    outer->SetSize({600, 100});
    EXPECT_EQ(inner->rect(), (Rect{-150, -50, 300, 100}));
    inner->SetPivot({0, 0});
    // The pivot moves the origin of the rect's own space but leaves its size at 300 × 100.
    EXPECT_EQ(inner->rect(), (Rect{0, 0, 300, 100}));
    // Moving the top right corner 100 to the right widens the outer rect from 600 to 700, so the
    // inner half becomes 350.
    outer->SetTopRightOffset(outer->topRightOffset() + Vec2{100, 0});
    EXPECT_EQ(inner->rect().width, 350);

    // Stretched to the canvas: a screen of another size is seen at the next frame.
    outer->SetAnchors({0, 0}, {1, 1});
    outer->SetSize({0, 0});
    engine.Frame();
    EXPECT_EQ(outer->rect().width, 1080);
    rt::Screen::SetSize(720, 1280);
    // The new size has to travel from the screen to the canvas, then to the outer rect and the
    // inner one: 720 wide, and half of it 360. Without a scaler, canvas units are pixels.
    engine.Frame();
    EXPECT_EQ(outer->rect().width, 720);
    EXPECT_EQ(inner->rect().width, 360);
}

TEST_F(UiTest, FrameLayoutSeesDirectChangesAndSkipsNothingThatMoved) {
    rt::Canvas* canvas = MakeCanvas("Canvas");
    rt::UiRect* row = MakeRect(canvas->object(), "Row", {0, 0}, {500, 100});
    auto* group = row->object().AddComponent<rt::RowLayout>();
    rt::UiRect* a = MakeRect(row->object(), "A", {0, 0}, {100, 40});
    rt::UiRect* b = MakeRect(row->object(), "B", {0, 0}, {50, 40});
    engine.Frame();
    // With default settings the row packs from its top left corner without spacing: B's centre is
    // at −250 + 100 + 25 = −125, and its top edge touches the row's at 50 − 20 = 30.
    EXPECT_VEC2_NEAR(b->transform().localPosition().xy(), (Vec2{-250 + 100 + 25, 30}), 1e-3f);

    // A public setting written directly reaches the next frame's layout.
    group->spacing = 20;
    // The spacing is a plain field with no setter to announce the change, so the frame's layout
    // has to notice the new value itself.
    engine.Frame();
    EXPECT_VEC2_NEAR(b->transform().localPosition().xy(), (Vec2{-250 + 120 + 25, 30}), 1e-3f);

    // So does a child that is hidden, a size changed on a child, and a move of the row.
    a->object().SetActive(false);
    engine.Frame();
    // The spacing goes with the hidden child: B starts right at the row's left edge, not 20
    // further in.
    EXPECT_VEC2_NEAR(b->transform().localPosition().xy(), (Vec2{-250 + 25, 30}), 1e-3f);
    b->SetSize({80, 40});
    engine.Frame();
    // Half of the new width of 80 places the centre at −210, so the left edge stays put.
    EXPECT_VEC2_NEAR(b->transform().localPosition().xy(), (Vec2{-250 + 40, 30}), 1e-3f);
    row->transform().SetLocalPosition({0, 300, 0});
    engine.Frame();
    EXPECT_VEC2_NEAR(row->place(), (Vec2{0, 300}), 1e-3f)
        << "a direct move of the transform is adopted as the new anchored position";
    // World position in an overlay canvas: the screen's centre (540, 960), plus the row's move of
    // 300 up, plus B's (−210, 30) in the row, makes (330, 1290).
    EXPECT_VEC2_NEAR(b->transform().position().xy(), (Vec2{540 - 250 + 40, 960 + 300 + 30}),
                     1e-3f);
}
