/*
 * Checks the order in which sprites and overlay canvases reach the renderer, and where a sprite's
 * corners land on screen. The fixture sets up a scene with a main camera and a renderer that
 * records its calls. Order() draws one frame and turns those calls back into names: sprites
 * through their texture ids, canvases through the global drawn list they append to. Most tests
 * make a few objects, change them and compare the resulting list of names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingRenderer.h"
#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DrawGroup.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/SortingLayer.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/Texture.h"

namespace {

using brimo::test::RecordingRenderer;

// Filled by FakeCanvas::Draw in drawing order and emptied in SetUp, so names from one test do not
// reach the next.
std::vector<std::string> drawn;

/// Stands in for a UI canvas: an overlay drawable that records its name.
struct FakeCanvas : rt::Drawable {
    std::string name;
    int layer, order;
    // Registers itself on construction, so a canvas takes part as soon as it is declared and
    // leaves the list when its scope ends.
    FakeCanvas(std::string n, int l, int o) : name(std::move(n)), layer(l), order(o) {
        rt::DrawList::Main().Add(*this, rt::DrawPass::Overlay);
    }
    int DrawLayerID() const override { return layer; }
    int DrawOrder() const override { return order; }
    void Draw(const rt::DrawContext& ctx) override {
        drawn.push_back(name);
        // A plain rectangle has no texture, so its recorded id is 0. Order() recognises a canvas
        // by that, and needs exactly one such call for each name pushed.
        ctx.renderer.FillRect({0, 0, 10, 10}, rt::Color::White());
    }
};

class DrawOrderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        drawn.clear();
        rt::Screen::SetSize(540, 960);
        auto* camObj = scene.CreateObject("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->transform().SetPosition({0, 0, -10});
        camera = camObj->AddComponent<rt::Camera>();
        // Differs from black, so the tests can tell the camera's own background from the one used
        // without a camera.
        camera->SetBackgroundColor({0.1f, 0.2f, 0.3f, 1});
    }

    // Each sprite gets its own texture, so the recorded texture id names the renderer.
    rt::SpriteRenderer* MakeSprite(const std::string& name, std::string_view layer, int order) {
        static const std::uint8_t white[4] = {255, 255, 255, 255};
        auto* o = scene.CreateObject(name);
        auto* sr = o->AddComponent<rt::SpriteRenderer>();
        sr->SetSprite(rt::Sprite::Create(rt::Texture::FromPixels(1, 1, white)));
        sr->SetLayer(layer);
        sr->SetOrder(order);
        names[sr->sprite()->texture()->id()] = name;
        return sr;
    }

    std::vector<std::string> Order() {
        rt::DrawList::Main().DrawFrame(renderer);
        std::vector<std::string> out;
        // Counts the canvas calls seen so far and pairs the n-th untextured call with the n-th
        // name in drawn. It starts at 0 while drawn keeps growing within a test, so a test with
        // canvases should call Order() once.
        std::size_t canvas = 0;
        for (auto& c : renderer.calls)
            out.push_back(c.textureId ? names[c.textureId] : drawn.at(canvas++));
        return out;
    }

    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.02)};
    rt::Scene& scene = engine.scene();
    rt::Camera* camera = nullptr;
    RecordingRenderer renderer;
    // Texture id to sprite name, filled by MakeSprite.
    std::map<std::uint64_t, std::string> names;
};

TEST_F(DrawOrderTest, NamedLayersSortAfterEarlierOnesAndDefaultFirst) {
    const int ball = rt::SortingLayer::Add("OrderBall");
    const int effect = rt::SortingLayer::Add("OrderEffect");
    EXPECT_EQ(rt::SortingLayer::NameToID("Default"), 0);
    EXPECT_EQ(rt::SortingLayer::Add("OrderBall"), ball) << "a name keeps its ID";
    // Sorting goes by a layer's value, which is looked up from its ID; Default has the lowest of
    // the three here, then the layers in the order they were added.
    EXPECT_LT(rt::SortingLayer::GetLayerValueFromID(0),
              rt::SortingLayer::GetLayerValueFromID(ball));
    EXPECT_LT(rt::SortingLayer::GetLayerValueFromID(ball),
              rt::SortingLayer::GetLayerValueFromID(effect));
    EXPECT_EQ(rt::SortingLayer::IDToName(effect), "OrderEffect");
    EXPECT_EQ(rt::SortingLayer::NameToID("NoSuchLayer"), -1);

    // With a chosen ID, Add reports success or failure instead of returning an ID.
    EXPECT_TRUE(rt::SortingLayer::Add("OrderNumbered", 1020));
    EXPECT_FALSE(rt::SortingLayer::Add("OrderOther", 1020)) << "the ID is taken";
    EXPECT_EQ(rt::SortingLayer::IDToName(1020), "OrderNumbered");
    EXPECT_GT(rt::SortingLayer::Add("OrderAfterNumbered"), 1020)
        << "new IDs never collide with chosen ones";
}

TEST_F(DrawOrderTest, WorldSortsByLayerThenOrderThenCreation) {
    rt::SortingLayer::Add("SortBall");
    rt::SortingLayer::Add("SortEffect");
    // Layer outranks order: the effect sprite comes last despite its -100, and the ball follows
    // default5 despite its -3. Equal orders, as with default0a and default0b, fall back on
    // creation.
    MakeSprite("effect", "SortEffect", -100);
    MakeSprite("default5", "Default", 5);
    MakeSprite("default0a", "Default", 0);
    MakeSprite("ball", "SortBall", -3);
    MakeSprite("default0b", "", 0);
    auto* late = MakeSprite("unknownId", "Default", 1);
    late->SetLayerID(987654);  // a layer nobody registered sorts as Default
    EXPECT_EQ(Order(), (std::vector<std::string>{"default0a", "default0b", "unknownId", "default5",
                                                 "ball", "effect"}));
    EXPECT_TRUE(renderer.began && renderer.ended);
    EXPECT_EQ(renderer.clear, camera->backgroundColor());
}

TEST_F(DrawOrderTest, AGroupDrawsAsOneUnitWithItsMembersInTheirOwnOrder) {
    // Two balls of a body (order 10) and a decoration (order 11) each: without groups both
    // bodies would come before both decorations.
    auto ball = [&](const std::string& name) {
        rt::SpriteRenderer* body = MakeSprite(name + ".body", "Default", 10);
        rt::SpriteRenderer* mark = MakeSprite(name + ".mark", "Default", 11);
        rt::SceneObject* deeper = scene.CreateObject(name + ".inner", &body->object());
        // The mark sits two levels below the group's object, so the group has to gather deeper
        // descendants and not just direct children.
        mark->object().SetParent(deeper);
        auto* group = body->object().AddComponent<rt::DrawGroup>();
        group->SetOrder(10);
        return group;
    };
    rt::DrawGroup* first = ball("a");
    ball("b");
    MakeSprite("loose9", "Default", 9);
    MakeSprite("loose10", "Default", 10);
    EXPECT_EQ(Order(), (std::vector<std::string>{"loose9", "a.body", "a.mark", "b.body", "b.mark",
                                                 "loose10"}));
    // Moving the group takes both members along: their own orders stay 10 and 11, yet both now
    // follow loose10.
    first->SetOrder(20);
    EXPECT_EQ(Order(), (std::vector<std::string>{"loose9", "b.body", "b.mark", "loose10", "a.body",
                                                 "a.mark"}));
    // On their own again, a.body sorts at 10 and a.mark at 11. The mark therefore ends up behind
    // loose10, while b's group still holds together at 10.
    first->SetEnabled(false);
    EXPECT_EQ(Order(), (std::vector<std::string>{"loose9", "a.body", "b.body", "b.mark",
                                                 "loose10", "a.mark"}))
        << "a disabled group draws its members on their own";
}

TEST_F(DrawOrderTest, OrderFollowsChangesAndSkipsHiddenOrDoomedSprites) {
    auto* a = MakeSprite("a", "Default", 0);
    auto* b = MakeSprite("b", "Default", 0);
    auto* c = MakeSprite("c", "Default", 0);
    auto* d = MakeSprite("d", "Default", 0);
    auto* e = MakeSprite("e", "Default", 0);
    a->SetOrder(10);
    b->SetEnabled(false);
    c->object().SetActive(false);
    // Only alpha is 0: a fully transparent sprite is left out of the draw calls altogether.
    d->SetColor({1, 1, 1, 0});
    // Destruction is still pending when Order() runs below, and the sprite must already be
    // missing.
    scene.Destroy(&e->object());
    EXPECT_EQ(Order(), (std::vector<std::string>{"a"}));

    // The sprite d stays transparent and so stays out. Both b and c have order 0 and come before
    // a, which was moved to 10.
    b->SetEnabled(true);
    c->object().SetActive(true);
    engine.Frame();  // e goes
    EXPECT_EQ(Order(), (std::vector<std::string>{"b", "c", "a"}))
        << "re-enabled sprites keep creation order";
}

TEST_F(DrawOrderTest, CanvasesDrawAfterTheWorldByLayerThenOrder) {
    const int ui = rt::SortingLayer::Add("CanvasUI");
    // The pass outranks the layer: at order 1000 on the same layer as hud, this sprite is still
    // drawn before every canvas.
    MakeSprite("world-top", "CanvasUI", 1000);
    FakeCanvas popup("popup", ui, 5);
    FakeCanvas main("main", 0, 0);
    FakeCanvas hud("hud", ui, 0);
    FakeCanvas tip("tip", ui, 5);  // same layer and order as popup: made later, drawn later
    MakeSprite("world-low", "Default", -5);
    EXPECT_EQ(Order(),
              (std::vector<std::string>{"world-low", "world-top", "main", "hud", "popup", "tip"}));

    std::vector<rt::Drawable*> sorted = rt::DrawList::Main().Sorted(rt::DrawPass::Overlay);
    // Stops before back() is called on a list that might be empty. The count of 4 also shows that
    // the two sprites do not belong to the overlay pass.
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted.back(), &tip) << "hit tests walk this list from the back";
}

TEST_F(DrawOrderTest, WithoutCameraOnlyCanvasesDraw) {
    MakeSprite("world", "Default", 0);
    FakeCanvas overlay("overlay", 0, 0);
    // The sprite stays registered but has no camera to be drawn through. The fixture's camera
    // pointer is no longer valid after this line.
    scene.DestroyAtOnce(&camera->object());
    EXPECT_EQ(Order(), (std::vector<std::string>{"overlay"}));
    EXPECT_EQ(renderer.clear, rt::Color::Black());
}

TEST_F(DrawOrderTest, DestroyedDrawableLeavesTheList) {
    auto* sr = MakeSprite("gone", "Default", 0);
    // The sprite is already counted here, so the test compares with this number and makes no
    // assumption about the list's absolute size.
    std::size_t before = rt::DrawList::Main().size();
    {
        FakeCanvas temp("temp", 0, 0);
        EXPECT_EQ(rt::DrawList::Main().size(), before + 1);
    }
    EXPECT_EQ(rt::DrawList::Main().size(), before) << "a drawable unregisters when it dies";
    scene.Destroy(&sr->object());
    // Destroy alone only marks the object; the frame carries it out, and the entry goes with it.
    engine.Frame();
    EXPECT_EQ(rt::DrawList::Main().size(), before - 1);
}

TEST_F(DrawOrderTest, SpriteFollowsWorldTransformThroughCamera) {
    // 540 × 960 with size 5: 96 pixels per unit, world origin at (270, 480).
    static const std::uint8_t px[4 * 4] = {};
    auto* o = scene.CreateObject("S");
    auto* sr = o->AddComponent<rt::SpriteRenderer>();
    // 100 × 50 pixels at 100 per unit: 1 × 0.5 units, pivot at the left middle.
    sr->SetSprite(
        rt::Sprite::Create(rt::Texture::FromPixels(2, 2, px), {0, 0, 100, 50}, {0, 0.5f}));
    auto* parent = scene.CreateObject("P");
    // The parent's scale also stretches the child's offset: local 0.5 becomes world 1.
    parent->transform().SetLocalScale({2, 2, 1});
    o->SetParent(parent, false);
    o->transform().SetLocalPosition({0.5f, 0, 0});  // world (1, 0)
    o->transform().SetLocalRotation(90);

    rt::DrawList::Main().DrawFrame(renderer);
    ASSERT_EQ(renderer.calls.size(), 1u);
    const rt::Quad& q = renderer.calls[0].quad;
    // Scaled 2 × 1 units, turned to point up from (1, 0): bottom-left corner at (1.5, 0).
    auto near = [](rt::Vec2 a, rt::Vec2 b) {
        const bool ok = std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f;
        if (!ok)
            ADD_FAILURE() << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
        return ok;
    };
    // Seen from the pivot the corner is at (0, -0.25), scaled (0, -0.5), and after the 90° turn
    // (0.5, 0). That is world (1.5, 0), or pixel (414, 480), with y counted upwards.
    EXPECT_TRUE(near(q.bl, {270 + 1.5f * 96, 480}));
    EXPECT_TRUE(near(q.br, {270 + 1.5f * 96, 480 + 2 * 96}));
    EXPECT_TRUE(near(q.tr, {270 + 0.5f * 96, 480 + 2 * 96}));
    EXPECT_TRUE(near(q.tl, {270 + 0.5f * 96, 480}));

    sr->SetFlipX(true);
    rt::DrawList::Main().DrawFrame(renderer);
    // Fetched anew, because drawing again refills the recorded calls and the earlier reference may
    // no longer be valid.
    const rt::Quad& f = renderer.calls[0].quad;
    EXPECT_TRUE(near(f.bl, {270 + 1.5f * 96, 480})) << "flipX mirrors about the pivot";
    // Mirroring turns the scaled corner (2, -0.5) into (-2, -0.5), which the rotation takes to
    // (0.5, -2): the sprite now points down from its pivot. The bottom-left corner has x = 0 and
    // does not move.
    EXPECT_TRUE(near(f.br, {270 + 1.5f * 96, 480 - 2 * 96}));
}

}  // namespace
