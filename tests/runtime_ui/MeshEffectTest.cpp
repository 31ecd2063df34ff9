/*
 * Builds the vertex list of one 100 × 60 image with various mesh effects attached and checks the
 * order, offsets and colours of the quads that come out. A quad is six vertices, and effects put
 * their copies before the graphic in the list, so the last six are the graphic itself. Two tests
 * also draw the canvas into a renderer that records its calls, to see how mesh and colours arrive
 * there.
 */
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "UiTestSupport.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/MeshEffect.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiGroup.h"

namespace {

using brimo::test::UiTest;
using rt::UIVertex;
using rt::Vec2;

// Records what a canvas asks the renderer to draw.
class RecordingRenderer : public rt::Renderer {
  public:
    struct Call {
        rt::Quad quad;
        rt::Color color;
        bool textured;
        std::vector<rt::Vertex> triangles;  // for triangle lists
    };
    int width() const override { return 1080; }
    int height() const override { return 1920; }
    void Begin(rt::Color) override { calls.clear(); }
    void End() override {}
    void DrawTexture(const rt::Texture&, const rt::Quad& q, const rt::DrawOptions& o) override {
        rt::Color c = o.tint;
        c.a *= o.opacity;
        calls.push_back({q, c, true, {}});
    }
    void FillQuad(const rt::Quad& q, rt::Color c, rt::BlendMode) override {
        calls.push_back({q, c, false, {}});
    }
    void DrawTriangles(const rt::Texture* t, std::span<const rt::Vertex> v, std::span<const int>,
                       rt::BlendMode) override {
        // The vertices are copied because the record outlives the draw. Indices are dropped, so
        // triangles keeps the order the vertices were handed over in; quad and colour stay empty,
        // as each vertex has its own.
        calls.push_back({{}, {}, t != nullptr, {v.begin(), v.end()}});
    }
    std::vector<Call> calls;

  protected:
    void ApplyClipRect(const std::optional<rt::Rect>&) override {}
};

// The game's outline derives from the shadow effect and rewrites the mesh itself: it lights
// up one corner of every quad and adds copies beneath.
class CornerGlow : public rt::Shadow {
  public:
    void ModifyMesh(std::vector<UIVertex>& verts) override {
        if (!isActiveAndEnabled()) return;
        for (std::size_t i = 0; i < verts.size(); ++i)
            if (i % 6 == 0) verts[i].color = {1, 0, 0, 1};
        // n has to be read before the first call, which grows the list. With one quad n is 6: the
        // first call leaves its copy at 0–5 and the graphic at 6–11, and the second works on 6–11,
        // so the result is copy (3, 3), copy (-3, -3), then the graphic at 12–17.
        const std::size_t n = verts.size();
        ApplyShadow(verts, color(), 0, n, 3, 3);
        ApplyShadow(verts, color(), n, verts.size(), -3, -3);
    }
};

class MeshEffectTest : public UiTest {
  protected:
    MeshEffectTest() {
        canvas = MakeCanvas("Canvas");
        image = MakeImage(canvas->object(), "Box", {0, 0}, {100, 60});
        image->SetColor({0.2f, 0.4f, 0.6f, 0.5f});
    }
    std::vector<UIVertex> DrawMesh() {
        std::vector<UIVertex> v;
        image->BuildDrawMesh(v);
        return v;
    }
    // How far a quad's top-left vertex lies from that of the last quad, the graphic itself. Needs
    // at least six vertices, or the unsigned index wraps.
    static Vec2 Offset(const std::vector<UIVertex>& v, std::size_t quad) {
        return v[quad * 6].position.xy() - v[v.size() - 6].position.xy();
    }

    rt::Canvas* canvas;
    rt::Image* image;
};

TEST_F(MeshEffectTest, ShadowAndOutlineDrawCopiesBeneath) {
    ASSERT_EQ(DrawMesh().size(), 6u) << "one quad, top-left first";
    EXPECT_EQ(DrawMesh()[0].position.xy(), (Vec2{-50, 30}));
    EXPECT_EQ(DrawMesh()[4].position.xy(), (Vec2{-50, -30}));

    auto* shadow = image->object().AddComponent<rt::Shadow>();
    shadow->SetOffset({4, -2});
    auto v = DrawMesh();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(Offset(v, 0), (Vec2{4, -2}));
    EXPECT_FLOAT_EQ(v[0].color.a, 0.5f * 0.5f) << "shadow alpha scaled by the graphic's";
    EXPECT_EQ(v[6].color, image->color()) << "the graphic itself last, on top";
    shadow->SetEnabled(false);
    EXPECT_EQ(DrawMesh().size(), 6u);

    // The shadow is off by now, so the outline starts from a single quad: four copies plus the
    // graphic make 30 vertices.
    auto* outline = image->object().AddComponent<rt::Outline>();
    outline->SetOffset({2, 2});
    outline->SetColor({0, 0, 0, 1});
    outline->SetUseGraphicAlpha(false);
    v = DrawMesh();
    ASSERT_EQ(v.size(), 5 * 6u);
    const std::vector<Vec2> four = {{2, 2}, {2, -2}, {-2, 2}, {-2, -2}};
    for (std::size_t q = 0; q < 4; ++q) EXPECT_EQ(Offset(v, q), four[q]) << q;
    EXPECT_EQ(v[0].color, (rt::Color{0, 0, 0, 1}));
    outline->SetDirections(8);
    v = DrawMesh();
    ASSERT_EQ(v.size(), 9 * 6u);
    EXPECT_EQ(Offset(v, 7), (Vec2{0, -2}));
}

TEST_F(MeshEffectTest, GameEffectsSubclassTheShadowAndReachTheRenderer) {
    auto* glow = image->object().AddComponent<CornerGlow>();
    glow->SetColor({0, 1, 0, 1});
    glow->SetUseGraphicAlpha(false);
    const auto v = DrawMesh();
    ASSERT_EQ(v.size(), 3 * 6u);
    EXPECT_EQ(v[12].color, (rt::Color{1, 0, 0, 1})) << "the lit corner of the graphic itself";

    // Copies and corners differ in colour: one triangle list carries them all, in order.
    RecordingRenderer r;
    canvas->Draw(rt::DrawContext{r, nullptr, 1080, 1920});
    ASSERT_EQ(r.calls.size(), 1u);
    const auto& tri = r.calls[0].triangles;
    ASSERT_EQ(tri.size(), 18u);
    EXPECT_FALSE(r.calls[0].textured);
    EXPECT_EQ(tri[1].color, (rt::Color{0, 1, 0, 1}));
    EXPECT_EQ(tri[12].color, (rt::Color{1, 0, 0, 1}));
    // The image itself on screen: centred, 100 × 60.
    EXPECT_EQ(tri[12].position, (Vec2{490, 990}));
    // The screen's centre is (540, 960) with y upwards: the top-left above is (540 - 50, 960 +
    // 30), and vertex 14 is the bottom-right, (540 + 50, 960 - 30).
    EXPECT_EQ(tri[14].position, (Vec2{590, 930}));
    EXPECT_EQ(tri[0].position, (Vec2{493, 993})) << "first copy offset by (3, 3)";

    // Without the effect the lone quad goes as a plain fill.
    glow->SetEnabled(false);
    canvas->Draw(rt::DrawContext{r, nullptr, 1080, 1920});
    // Canvas::Draw does not clear the recorder, so the first draw's call is still there and the
    // new one is calls[1].
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[1].quad.bl, (Vec2{490, 930}));
    EXPECT_EQ(r.calls[1].quad.tr, (Vec2{590, 990}));

    EXPECT_EQ(DrawMesh().size(), 6u);
}

TEST_F(MeshEffectTest, GroupsAndTintsShadeWhatIsDrawn) {
    auto* label =
        MakeRect(image->object(), "Label", {0, 0}, {300, 100})->object().AddComponent<rt::Text>();
    label->SetText("多少");
    label->SetFontSize(40);
    image->object().AddComponent<rt::UiGroup>()->SetAlpha(0.5f);
    image->SetTint({0.5f, 0.5f, 0.5f, 1});

    RecordingRenderer r;
    canvas->Draw(rt::DrawContext{r, nullptr, 1080, 1920});
    ASSERT_EQ(r.calls.size(), 2u) << "the box, then the glyphs together";
    EXPECT_FALSE(r.calls[0].textured);
    // Red is 0.2 × the tint's 0.5. Alpha is 0.5 × the group's 0.5, as the tint's own alpha is 1.
    EXPECT_NEAR(r.calls[0].color.r, 0.1f, 1e-5f);
    EXPECT_NEAR(r.calls[0].color.a, 0.25f, 1e-5f);
    EXPECT_TRUE(r.calls[1].textured);
    const auto& glyphs = r.calls[1].triangles;
    // Two glyphs of six vertices each, starting at 0 and 6. The label sits under the image, so the
    // image's group halves its alpha too.
    ASSERT_EQ(glyphs.size(), 12u);
    EXPECT_NEAR(glyphs[0].color.a, 0.5f, 1e-5f);
    EXPECT_LT(glyphs[0].position.x, glyphs[6].position.x) << "left to right";
}

}  // namespace
