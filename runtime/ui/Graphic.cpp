#include "runtime/ui/Graphic.h"

#include <cmath>

#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/Texture.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/LayoutGroup.h"
#include "runtime/ui/MeshEffect.h"
#include "runtime/ui/UiRect.h"

namespace rt {
namespace {

Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

void Graphic::SetColor(Color c) {
    if (c == color_) return;
    color_ = c;
    // Neither the layout nor the pointer reads colours: a fade leaves them alone.
    meshDirty_ = true;
}

void Graphic::SetTakesHits(bool on) {
    if (on == takesHits_) return;
    takesHits_ = on;
    NoteHitTargetsChange();
}

void Graphic::SetVerticesDirty() {
    meshDirty_ = true;
    // Of the layout, only a layout group reads a mesh (the preferred sizes of its children).
    if (attached())
        if (const SceneObject* p = object().parent(); p && p->GetComponent<LayoutGroup>())
            NoteLayoutChange();
}

void Graphic::SetAlpha(float a) {
    Color c = color_;
    c.a = a;
    SetColor(c);
}

// A const call can change the object: it adds a UiRect when none is found. OnCreate calls it for
// that effect alone.
UiRect& Graphic::uiRect() const {
    auto* r = GetComponent<UiRect>();
    return r ? *r : *object().AddComponent<UiRect>();
}

Canvas* Graphic::canvas() const {
    return object().GetComponentAbove<Canvas>();
}

float Graphic::canvasScale() const {
    Canvas* c = canvas();
    return c ? c->scaleFactor() : 1.0f;
}

bool Graphic::Raycast(Vec2 screen) const {
    return uiRect().ContainsScreenPoint(screen, false);
}

const std::vector<UIVertex>& Graphic::mesh() {
    const Rect r = uiRect().rect();
    const float scale = canvasScale();
    if (meshDirty_ || r != builtRect_ || scale != builtScale_ || MeshOutdated()) {
        builtRect_ = r;
        builtScale_ = scale;
        mesh_.clear();
        BuildMesh(mesh_);
        meshDirty_ = false;
    }
    return mesh_;
}

void Graphic::BuildDrawMesh(std::vector<UIVertex>& out) {
    // Effects work on a fresh copy at each draw, so their changes never pile up in the cached
    // mesh.
    out = mesh();
    for (BaseMeshEffect* e : object().GetComponents<BaseMeshEffect>()) e->ModifyMesh(out);
}

const Texture* Graphic::TextureAt(int) const {
    return nullptr;
}

float Graphic::preferredWidth() const {
    return 0;
}
float Graphic::preferredHeight() const {
    return 0;
}

void Graphic::BuildMesh(std::vector<UIVertex>& verts) {
    const Rect r = uiRect().rect();
    AddQuad(verts, r.position(), {r.xMax(), r.yMax()}, color_);
}

void Graphic::Draw(Renderer& renderer, const Canvas& root, float groupAlpha) {
    if (groupAlpha <= 0 || tint_.a <= 0) return;
    BuildDrawMesh(scratch_);
    if (scratch_.empty()) return;
    // One affine map from own space to screen for the whole mesh.
    const Transform& t = transform();
    const Vec3 origin = t.position(), s = t.worldScale();
    const float rad = t.rotation() * kDegToRad, c = std::cos(rad), sn = std::sin(rad);
    const Canvas::ScreenMap map = root.ScreenMapping();
    // Unturned meshes land on whole pixels: glyphs stay crisp, and the software back end turns
    // rects into integer blits whose truncated edges would otherwise leave seams.
    const bool snap = root.snapToPixels() || std::fmod(t.rotation(), 360.0f) == 0;
    auto toScreen = [&](Vec3 p) {
        const float x = p.x * s.x, y = p.y * s.y;
        Vec2 q = map(Vec3{origin.x + x * c - y * sn, origin.y + x * sn + y * c, origin.z});
        return snap ? Vec2{std::round(q.x), std::round(q.y)} : q;
    };
    // A lone quad of one colour goes as a textured rect (filtered when scaled); runs of quads
    // on one texture (glyphs, nine-slice parts, effect copies) and quads whose corners differ
    // go as one triangle list, so shared edges leave no seams and corner colours stay exact.
    const std::size_t quads = scratch_.size() / 6;
    for (std::size_t q = 0; q < quads;) {
        const int texIndex = scratch_[q * 6].texture;
        std::size_t end = q + 1;
        while (end < quads && scratch_[end * 6].texture == texIndex) ++end;
        const Texture* tex = texIndex >= 0 ? TextureAt(texIndex) : nullptr;
        if (texIndex >= 0 && !tex) {
            q = end;
            continue;
        }
        const UIVertex* v = &scratch_[q * 6];
        const bool uniform =
            v[0].color == v[1].color && v[0].color == v[2].color && v[0].color == v[4].color;
        if (end == q + 1 && uniform) {
            const Color col = Mul(v[0].color, tint_);
            const Quad quad{toScreen(v[4].position), toScreen(v[2].position),
                            toScreen(v[1].position), toScreen(v[0].position)};
            if (tex) {
                DrawOptions o;
                o.tint = col;
                o.opacity = groupAlpha;
                const float w = static_cast<float>(tex->width()),
                            h = static_cast<float>(tex->height());
                o.source = Rect(v[0].uv.x * w, v[0].uv.y * h, (v[2].uv.x - v[0].uv.x) * w,
                                (v[2].uv.y - v[0].uv.y) * h);
                renderer.DrawTexture(*tex, quad, o);
            } else {
                renderer.FillQuad(quad, {col.r, col.g, col.b, col.a * groupAlpha});
            }
        } else {
            triangles_.clear();
            for (std::size_t i = q * 6; i < end * 6; ++i) {
                Color col = Mul(scratch_[i].color, tint_);
                col.a *= groupAlpha;
                triangles_.push_back({toScreen(scratch_[i].position), col, scratch_[i].uv});
            }
            renderer.DrawTriangles(tex, triangles_);
        }
        q = end;
    }
}

void Graphic::Deserialize(const TemplateProps& p) {
    SetColor(p.GetColor("color", color_));
    takesHits_ = p.Bool("takesHits", takesHits_);
    NoteLayoutChange();
}

void Graphic::OnCreate() {
    uiRect();
}

}  // namespace rt
