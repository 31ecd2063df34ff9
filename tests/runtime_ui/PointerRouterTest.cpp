#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/LayoutGroup.h"
#include "runtime/ui/PointerRouter.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiGroup.h"

namespace {

using brimo::test::InputFeed;
using brimo::test::UiTest;
using rt::SceneObject;
using rt::Vec2;

std::vector<std::string> Names(const std::vector<SceneObject*>& objects) {
    std::vector<std::string> out;
    for (SceneObject* o : objects) out.push_back(o->name());
    return out;
}

// Two overlay canvases: Lower (order 0) holds a backdrop and two overlapping siblings,
// Upper (order 5) a small square over the middle.
class RaycastTest : public UiTest {
  protected:
    RaycastTest() {
        lower = MakeCanvas("Lower", 0);
        upper = MakeCanvas("Upper", 5);
        back = MakeImage(lower->object(), "Back", {0, 0}, {800, 800});
        first = MakeImage(back->object(), "First", {-50, 0}, {200, 200});
        second = MakeImage(back->object(), "Second", {50, 0}, {200, 200});
        top = MakeImage(upper->object(), "Top", {0, 0}, {100, 100});
    }
    std::vector<std::string> HitsAtCentre() { return Names(events.RaycastAll(Centre())); }

    rt::PointerRouter events;
    rt::Canvas *lower, *upper;
    rt::Image *back, *first, *second, *top;
};

TEST_F(RaycastTest, TopmostFirstByCanvasOrderThenLaterSiblings) {
    EXPECT_EQ(HitsAtCentre(), (std::vector<std::string>{"Top", "Second", "First", "Back"}));
    EXPECT_EQ(Names(events.RaycastAll(Centre({-120, 0}))),
              (std::vector<std::string>{"First", "Back"}));

    upper->SetOrder(-1);
    EXPECT_EQ(HitsAtCentre(), (std::vector<std::string>{"Second", "First", "Back", "Top"}));

    // A later sorting layer is above whatever the orders say.
    lower->SetLayer("RaycastTestPopup");
    upper->SetOrder(100);
    EXPECT_EQ(HitsAtCentre(), (std::vector<std::string>{"Second", "First", "Back", "Top"}));

    // A sibling moved to the end is drawn, and hit, last.
    lower->SetLayer("Default");
    first->object().MoveToLast();
    EXPECT_EQ(HitsAtCentre(), (std::vector<std::string>{"Top", "First", "Second", "Back"}));
}

TEST_F(RaycastTest, HiddenOrTransparentToRaysIsNotHit) {
    second->object().SetActive(false);
    upper->SetEnabled(false);
    EXPECT_EQ(HitsAtCentre(), (std::vector<std::string>{"First", "Back"}));

    first->SetTakesHits(false);
    EXPECT_EQ(HitsAtCentre(), (std::vector<std::string>{"Back"}));

    back->object().AddComponent<rt::UiGroup>()->SetTakesHits(false);
    EXPECT_TRUE(HitsAtCentre().empty());
    EXPECT_FALSE(events.IsPointerOverControl(Centre()));

    upper->SetEnabled(true);
    EXPECT_TRUE(events.IsPointerOverControl(Centre()));
    EXPECT_FALSE(events.IsPointerOverControl({5, 5}));

    // A rect scaled to nothing (a window popping in) catches nothing.
    top->transform().SetLocalScale({0, 0, 1});
    EXPECT_FALSE(events.IsPointerOverControl(Centre()));
}

TEST_F(RaycastTest, NestedCanvasesDisabledHideOverridingOnesSortOnTheirOwn) {
    // A pool root with a disabled canvas hides a whole window parked under it.
    rt::Canvas* pool = MakeCanvas("Pool", 50);
    pool->SetEnabled(false);
    rt::Canvas* parked = MakeCanvas("Parked", 60, &pool->object());
    MakeImage(parked->object(), "ParkedImage", {0, 0}, {100, 100});
    EXPECT_EQ(HitsAtCentre(), (std::vector<std::string>{"Top", "Second", "First", "Back"}));

    // Nested inline: part of Lower, on top of Back's children as a later sibling.
    rt::Canvas* inlineCanvas = MakeCanvas("Inline", 99, &back->object());
    MakeImage(inlineCanvas->object(), "InlineImage", {0, 0}, {50, 50});
    EXPECT_EQ(HitsAtCentre(),
              (std::vector<std::string>{"Top", "InlineImage", "Second", "First", "Back"}));

    // Overriding: its own slot, above Upper.
    inlineCanvas->SetOwnOrder(true);
    EXPECT_EQ(HitsAtCentre(),
              (std::vector<std::string>{"InlineImage", "Top", "Second", "First", "Back"}));
    inlineCanvas->SetEnabled(false);
    EXPECT_EQ(HitsAtCentre(), (std::vector<std::string>{"Top", "Second", "First", "Back"}));
}

// --- Buttons ------------------------------------------------------------------------------

class ButtonTest : public UiTest {
  protected:
    ButtonTest() {
        events = &engine.AddSystem(std::make_unique<rt::PointerRouter>());
        feed = &engine.AddSystem(std::make_unique<InputFeed>());
        rt::Canvas* canvas = MakeCanvas("Canvas");
        window = MakeRect(canvas->object(), "Window", {0, 0}, {1000, 1000})
                     ->object()
                     .AddComponent<rt::Image>();
        a = MakeButton("A", {-200, 0});
        b = MakeButton("B", {200, 0});
        engine.Frame();
    }
    rt::Button* MakeButton(const std::string& name, Vec2 pos) {
        rt::Image* img = MakeImage(window->object(), name, pos, {200, 100});
        auto* button = img->object().AddComponent<rt::Button>();
        button->onClick.AddListener([this, name] { clicks.push_back(name); });
        return button;
    }
    void Frame(std::function<void()> input) {
        feed->Next(std::move(input));
        engine.Frame();
    }
    static Vec2 At(const rt::Button* button) {
        return button->GetComponent<rt::UiRect>()->ScreenCenter();
    }

    rt::PointerRouter* events;
    InputFeed* feed;
    rt::Image* window;
    rt::Button *a, *b;
    std::vector<std::string> clicks;
};

TEST_F(ButtonTest, ClickIsPressAndReleaseOnTheSameButton) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::vector<std::pair<char, const char*>>
            steps;  // 'd'own / 'm'ove / 'u'p over A, B or the window
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"press and release on A", nullptr, {{'d', "A"}, {'u', "A"}}, {"A"}},
        {"press on A, release on B", nullptr, {{'d', "A"}, {'u', "B"}}, {}},
        {"press on A, wander to B and back",
         nullptr,
         {{'d', "A"}, {'m', "B"}, {'m', "A"}, {'u', "A"}},
         {"A"}},
        {"press on the window, release on A", nullptr, {{'d', "W"}, {'u', "A"}}, {}},
        {"A not interactable", [this] { a->SetInteractable(false); }, {{'d', "A"}, {'u', "A"}}, {}},
        {"A under a group that is not interactable",
         [this] { window->object().AddComponent<rt::UiGroup>()->SetInteractable(false); },
         {{'d', "A"}, {'u', "A"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        a->SetInteractable(true);
        for (auto* g : window->object().GetComponents<rt::UiGroup>()) g->SetEnabled(false);
        if (c.setup) c.setup();
        for (const auto& step : c.steps) {
            const char kind = step.first, *where = step.second;
            const Vec2 p = where[0] == 'A' ? At(a) : where[0] == 'B' ? At(b) : Centre({0, 400});
            Frame([kind = kind, p] {
                if (kind == 'd') rt::Input::PointerDown(p);
                if (kind == 'm') rt::Input::PointerMove(p);
                if (kind == 'u') rt::Input::PointerUp(p);
            });
        }
        EXPECT_EQ(clicks, c.expected);
    }
}

TEST_F(ButtonTest, TapWithinOneFrameClicksOnceAndTintFollowsPress) {
    Frame([&] {
        rt::Input::PointerDown(At(b));
        rt::Input::PointerUp(At(b));
    });
    EXPECT_EQ(clicks, std::vector<std::string>{"B"});

    Frame([&] { rt::Input::PointerDown(At(a)); });
    EXPECT_EQ(a->tintTarget()->tint(), a->colors().pressedColor);
    Frame([&] { rt::Input::PointerUp(At(a)); });
    EXPECT_NE(a->tintTarget()->tint(), a->colors().pressedColor);
    a->SetInteractable(false);
    EXPECT_EQ(a->tintTarget()->tint(), a->colors().disabledColor);
}

// A control that shows up in the frame a press is read in was not on the screen when the
// finger came down (a tap meant for the board as an ad covers it): that press is not on the
// control, the next one is.
TEST_F(ButtonTest, APressReadInTheFrameAControlAppearedInIsNotOnIt) {
    b->object().SetActive(false);
    Frame([&] {
        b->object().SetActive(true);
        rt::Input::PointerDown(At(b));
    });
    EXPECT_FALSE(b->isPointerDown());
    Frame([&] { rt::Input::PointerUp(At(b)); });
    EXPECT_TRUE(clicks.empty());
    Frame([&] { rt::Input::PointerDown(At(b)); });
    Frame([&] { rt::Input::PointerUp(At(b)); });
    EXPECT_EQ(clicks, std::vector<std::string>{"B"});
    EXPECT_TRUE(events->Click(b->object())) << "a script's click aims at what is there";
}

TEST_F(ButtonTest, ScriptsClickControlsByPath) {
    SceneObject* found = rt::PointerRouter::FindControlByPath("Canvas/Window/B");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, &b->object());
    EXPECT_EQ(rt::PointerRouter::FindControlByPath("Window/A"), &a->object())
        << "from any object by name";
    EXPECT_EQ(rt::PointerRouter::FindControlByPath("Canvas/Window/Nope"), nullptr);

    EXPECT_TRUE(events->Click(*found));
    EXPECT_EQ(clicks, std::vector<std::string>{"B"});

    // Covered by another control: the click lands on the cover, not on B.
    rt::Image* cover = MakeImage(window->object(), "Cover", {200, 0}, {300, 300});
    cover->object().AddComponent<rt::Button>();
    EXPECT_FALSE(events->Click(b->object()));
    cover->object().SetActive(false);
    b->SetInteractable(false);
    EXPECT_FALSE(events->Click(b->object()));
    EXPECT_EQ(clicks, std::vector<std::string>{"B"});
}

// Hovering means nothing on a touch screen: an up pointer that stays put casts nothing, so
// what it hovered stays so until it moves, is pressed or released.
TEST_F(ButtonTest, AnUpPointerThatStaysPutCastsNothing) {
    const rt::Color hovered = a->colors().highlightedColor, normal = a->colors().normalColor;
    const rt::Image* image = a->GetComponent<rt::Image>();  // what the button tints
    const Vec2 overA = At(a);
    Frame([&] { rt::Input::PointerMove(overA); });
    ASSERT_EQ(image->tint(), hovered);

    a->transform().SetLocalPosition({-200, 400, 0});  // A leaves the still pointer
    Frame([] {});
    Frame([&] { rt::Input::PointerMove(overA); });
    EXPECT_EQ(image->tint(), hovered) << "still: nothing was cast";

    Frame([&] { rt::Input::PointerMove(overA + Vec2{1, 0}); });
    EXPECT_EQ(image->tint(), normal) << "moved: the pointer left A";

    // A press where the pointer stands is cast even though it did not move.
    a->transform().SetLocalPosition({-200, 0, 0});
    const Vec2 onA = overA + Vec2{1, 0};
    Frame([&] { rt::Input::PointerDown(onA); });
    Frame([&] { rt::Input::PointerUp(onA); });
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

}  // namespace

// --- The kept ray-cast --------------------------------------------------------------------------
// The frame's ray-cast is kept and reused while nothing it reads changes; each change must
// show in the next answer.

TEST_F(RaycastTest, KeptRaycastSeesEveryChangeOfWhatItReads) {
    EXPECT_EQ(HitsAtCentre(), (std::vector<std::string>{"Top", "Second", "First", "Back"}));
    top->transform().SetLocalPosition({300, 0, 0});
    EXPECT_EQ(HitsAtCentre(), (std::vector<std::string>{"Second", "First", "Back"}));
    back->transform().SetLocalPosition({0, 700, 0});  // the parent carries its children away
    EXPECT_TRUE(HitsAtCentre().empty());
    back->transform().SetLocalPosition({0, 0, 0});
    second->uiRect().SetSize({10, 10});
    EXPECT_EQ(HitsAtCentre(), (std::vector<std::string>{"First", "Back"}));
    first->object().SetParent(&top->object(), false);  // now at (250, 0), on Top
    EXPECT_EQ(HitsAtCentre(), (std::vector<std::string>{"Back"}));
    EXPECT_EQ(Names(events.RaycastAll(Centre({250, 0}))),
              (std::vector<std::string>{"First", "Top", "Back"}));
    first->SetEnabled(false);
    EXPECT_EQ(Names(events.RaycastAll(Centre({250, 0}))),
              (std::vector<std::string>{"Top", "Back"}));
    scene().Destroy(&back->object());
    EXPECT_EQ(Names(events.RaycastAll(Centre({250, 0}))), (std::vector<std::string>{"Top"}))
        << "pending destruction is gone for ray-casts";
}

// Balls and effects are made and destroyed all the time: that alone must not throw the kept
// ray-cast away, but interface pieces reached through a world object must still show.
TEST_F(RaycastTest, KeptRaycastOutlivesWorldObjectsButSeesInterfaceReachedThroughThem) {
    const std::vector<std::string> all{"Top", "Second", "First", "Back"};
    EXPECT_EQ(HitsAtCentre(), all);
    const std::uint64_t kept = scene().layoutRevision();
    SceneObject* ball = scene().CreateObject("Ball");
    ball->AddComponent<rt::SpriteRenderer>();
    SceneObject* shard = scene().CreateObject("Shard", ball);
    shard->SetActive(false);
    shard->SetParent(nullptr);
    scene().Destroy(ball);
    scene().Destroy(shard);
    scene().FlushDestroyed();
    EXPECT_EQ(scene().layoutRevision(), kept) << "nothing the interface reads changed";
    EXPECT_EQ(HitsAtCentre(), all);

    SceneObject* holder = scene().CreateObject("Holder");
    MakeImage(*holder, "Late", {0, 0}, {100, 100});
    EXPECT_EQ(HitsAtCentre(), all) << "an image outside any canvas is not hit";
    holder->SetParent(&upper->object(), false);
    std::vector<std::string> withLate{"Late", "Top", "Second", "First", "Back"};
    EXPECT_EQ(HitsAtCentre(), withLate);
    holder->SetActive(false);
    EXPECT_EQ(HitsAtCentre(), all);
    holder->SetActive(true);
    EXPECT_EQ(HitsAtCentre(), withLate);
    holder->SetParent(nullptr, false);  // leaving the canvas counts as well
    EXPECT_EQ(HitsAtCentre(), all);
    holder->SetParent(&upper->object(), false);
    EXPECT_EQ(HitsAtCentre(), withLate);
    scene().Destroy(holder);
    EXPECT_EQ(HitsAtCentre(), all);

    // A canvas added to a plain world object is hit as soon as it is there.
    SceneObject* late = scene().CreateObject("LateCanvas");
    auto* canvas = late->AddComponent<rt::Canvas>();
    canvas->SetOrder(50);
    MakeImage(*late, "OnLateCanvas", {0, 0}, {100, 100});
    EXPECT_EQ(HitsAtCentre().front(), "OnLateCanvas");
    canvas->SetEnabled(false);
    EXPECT_EQ(HitsAtCentre(), all);
}

TEST_F(UiTest, KeptRaycastOfACameraCanvasFollowsTheCameraAndTheScreen) {
    auto& events = engine.AddSystem(std::make_unique<rt::PointerRouter>());
    rt::SceneObject* camObj = scene().CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->transform().SetPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<rt::Camera>();
    cam->SetHalfHeight(9.6f);
    rt::Canvas* canvas = MakeCanvas("Canvas");
    canvas->SetPlacement(rt::CanvasPlacement::Camera);
    MakeImage(canvas->object(), "Square", {0, 0}, {100, 100});
    engine.Frame();
    EXPECT_TRUE(events.IsPointerOverControl(Centre()));

    // The canvas follows the camera, so the square stays on the screen's centre.
    camObj->transform().SetPosition({3, 0, -10});
    EXPECT_TRUE(events.IsPointerOverControl(Centre()));
    // Without a scaler the canvas is in pixels: a smaller screen moves its centre.
    rt::Screen::SetSize(540, 960);
    EXPECT_FALSE(events.IsPointerOverControl(Centre()));
    EXPECT_TRUE(events.IsPointerOverControl({270, 480}));
}

namespace {
// A layout group that leaves its children where they are.
struct StillGroup : rt::LayoutGroup {
    void SetLayout() override {}
};
}  // namespace

// Only what the layout or the pointer reads moves the revisions: a move reaches the layout
// through a camera or a layout group's child, the hit revision through a graphic that takes
// hits (at or below the moved object); fades and other graphics' moves reach neither.
TEST_F(RaycastTest, MovesReachOnlyTheRevisionsThatReadThem) {
    rt::SceneObject* camObj = scene().CreateObject("Camera");
    camObj->AddComponent<rt::Camera>();
    rt::UiRect* row = MakeRect(lower->object(), "Row", {0, 300}, {400, 100});
    row->object().AddComponent<StillGroup>();
    rt::Image* cell = MakeImage(row->object(), "Cell", {0, 0}, {50, 50});
    rt::Image* deco = MakeImage(lower->object(), "Deco", {0, 0}, {50, 50});
    deco->SetTakesHits(false);
    rt::Text* label = MakeRect(lower->object(), "Label", {0, 0}, {50, 50})
                          ->object()
                          .AddComponent<rt::Text>();
    rt::Text* cellLabel = MakeRect(row->object(), "CellLabel", {0, 0}, {50, 50})
                              ->object()
                              .AddComponent<rt::Text>();
    rt::Image* hidden = MakeImage(lower->object(), "Hidden", {0, 0}, {50, 50});
    hidden->object().SetActive(false);

    struct Case {
        const char* name;
        std::function<void()> change;
        bool layout, hits;
    };
    const std::vector<Case> cases = {
        {"a graphic that takes hits moves",
         [&] {
             first->transform().SetLocalPosition({1, 2, 0});
         },
         false, true},
        {"its parent turns", [&] { back->transform().SetLocalRotation(3); }, false, true},
        {"a graphic that takes no hits scales",
         [&] {
             deco->transform().SetLocalScale({2, 2, 1});
         },
         false, false},
        {"an inactive graphic moves",
         [&] {
             hidden->transform().SetLocalPosition({5, 5, 0});
         },
         false, false},
        {"a graphic fades", [&] { first->SetAlpha(0.5f); }, false, false},
        {"a text changes", [&] { label->SetText("12"); }, false, false},
        {"a layout group's text changes", [&] { cellLabel->SetText("34"); }, true, true},
        {"a layout group's child moves",
         [&] {
             cell->transform().SetLocalPosition({9, 0, 0});
         },
         true, true},
        {"a camera moves",
         [&] {
             camObj->transform().SetPosition({1, 0, -10});
         },
         true, true},
        {"a graphic stops taking hits", [&] { top->SetTakesHits(false); }, true, true},
        {"then moves",
         [&] {
             top->transform().SetLocalPosition({7, 0, 0});
         },
         false, false},
        {"takes hits again and moves",
         [&] {
             top->SetTakesHits(true);
             top->transform().SetLocalPosition({8, 0, 0});
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t layout = scene().layoutRevision(), hits = scene().hitRevision();
        c.change();
        EXPECT_EQ(scene().layoutRevision() != layout, c.layout);
        EXPECT_EQ(scene().hitRevision() != hits, c.hits);
    }
    // What the kept ray-cast saw is still what a fresh one sees.
    top->transform().SetLocalPosition({0, 0, 0});
    EXPECT_EQ(HitsAtCentre().front(), "Top");
}
