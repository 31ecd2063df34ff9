/*
 * Builds the quads that show a sprite, or a flat colour without one, in the object's rect: whole,
 * as a nine-slice grid, or cut to a fraction along one axis. The setters only store a value and
 * mark the mesh dirty. The next mesh() call in Graphic then runs BuildMesh, which picks one of
 * three builders by type. Quads with a sprite carry texture index 0, which Draw resolves through
 * TextureAt; plain ones carry -1.
 */
#include "runtime/ui/Image.h"

#include <algorithm>

#include "runtime/core/Template.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/Texture.h"
#include "runtime/ui/UiRect.h"

namespace rt {
namespace {

// The sprite's region as normalised texture coordinates, top-left and bottom-right.
void SpriteUV(const Sprite& s, Vec2& tl, Vec2& br) {
    const float w = static_cast<float>(s.texture()->width()),
                h = static_cast<float>(s.texture()->height());
    const Rect& r = s.rect();
    tl = {r.x / w, r.y / h};
    br = {(r.x + r.width) / w, (r.y + r.height) / h};
}

}  // namespace

// The rect keeps its size when the sprite changes; SizeToSprite adjusts it.
void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    SetVerticesDirty();
}

void Image::SetType(Type t) {
    type_ = t;
    SetVerticesDirty();
}

void Image::SetKeepAspect(bool on) {
    keepAspect_ = on;
    SetVerticesDirty();
}

void Image::SetDrawCenter(bool on) {
    drawCenter_ = on;
    SetVerticesDirty();
}

void Image::SetFillAxis(FillAxis m) {
    fillAxis_ = m;
    SetVerticesDirty();
}

void Image::SetFillStart(int origin) {
    // Any non-zero origin counts as 1, the far end (right or top).
    fillStart_ = origin ? 1 : 0;
    SetVerticesDirty();
}

void Image::SetFill(float amount) {
    fill_ = std::clamp(amount, 0.0f, 1.0f);
    SetVerticesDirty();
}

// Sprite pixels scaled to canvas units: at half the reference pixels per unit, a sprite 64 pixels
// wide measures 128.
Vec2 Image::NativeSize() const {
    if (!sprite_ || sprite_->pixelsPerUnit() <= 0) return {};
    return sprite_->rect().size() * (kReferencePixelsPerUnit / sprite_->pixelsPerUnit());
}

void Image::SizeToSprite() {
    if (!sprite_) return;
    UiRect& rt = uiRect();
    rt.SetAnchorTopRight(rt.anchorBottomLeft());
    rt.SetSize(NativeSize());
}

const Texture* Image::TextureAt(int index) const {
    return index == 0 && sprite_ && sprite_->texture() ? sprite_->texture().get() : nullptr;
}

void Image::BuildMesh(std::vector<UIVertex>& verts) {
    const Rect r = uiRect().rect();
    // A sprite without a texture leaves the mesh empty, so Draw shows nothing; with no sprite at
    // all, the builders go on and fill with the colour.
    if (sprite_ && !sprite_->texture()) return;
    switch (type_) {
        case Type::Simple:
            SimpleMesh(verts, r);
            break;
        case Type::Sliced:
            SlicedMesh(verts, r);
            break;
        case Type::Filled:
            FilledMesh(verts, r);
            break;
    }
}

void Image::SimpleMesh(std::vector<UIVertex>& verts, const Rect& rect) const {
    Rect r = rect;
    if (keepAspect_ && sprite_ && sprite_->rect().height > 0 && r.height > 0) {
        const float aspect = sprite_->rect().width / sprite_->rect().height;
        const Vec2 pivot = uiRect().pivot();
        // The rect is too wide for the sprite, so the width shrinks, and the spare room is split
        // by the pivot, which stays in place. A square sprite in a 200 × 100 rect with pivot.x 0.5
        // becomes 100 wide and moves right by 50.
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        }
    }
    Vec2 tl{0, 0}, br{1, 1};
    if (sprite_) SpriteUV(*sprite_, tl, br);
    AddQuad(verts, r.position(), {r.xMax(), r.yMax()}, color(), tl, br, sprite_ ? 0 : -1);
}

void Image::SlicedMesh(std::vector<UIVertex>& verts, const Rect& r) const {
    if (!sprite_ || sprite_->border().IsZero()) return SimpleMesh(verts, r);
    const SpriteBorder& b = sprite_->border();
    const float unit = kReferencePixelsPerUnit / sprite_->pixelsPerUnit();
    float left = b.left * unit, right = b.right * unit, bottom = b.bottom * unit,
          top = b.top * unit;
    // A rect smaller than its borders shrinks them in proportion.
    if (left + right > r.width && left + right > 0) {
        // With borders of 20 and 40 in a width of 30, k is 0.5: they become 10 and 20, and the
        // middle column has no width left.
        const float k = r.width / (left + right);
        left *= k, right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0) {
        const float k = r.height / (bottom + top);
        bottom *= k, top *= k;
    }
    const float xs[4] = {r.xMin(), r.xMin() + left, r.xMax() - right, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bottom, r.yMax() - top, r.yMax()};
    const float tw = static_cast<float>(sprite_->texture()->width()),
                th = static_cast<float>(sprite_->texture()->height());
    const Rect& s = sprite_->rect();
    // Texture coordinates use the unshrunk borders in sprite pixels, so a shrunk corner still
    // shows its whole picture, squeezed.
    const float us[4] = {s.x / tw, (s.x + b.left) / tw, (s.xMax() - b.right) / tw, s.xMax() / tw};
    // Texture rows run downwards: index 0 is the sprite's bottom edge.
    const float vs[4] = {s.yMax() / th, (s.yMax() - b.bottom) / th, (s.y + b.top) / th, s.y / th};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !drawCenter_) continue;
            // Skips cells without area, from a zero border or a middle that the borders used up.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            // Row j's top edge is vs[j + 1], because ys runs upwards while v runs downwards.
            AddQuad(verts, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, color(), {us[i], vs[j + 1]},
                    {us[i + 1], vs[j]}, 0);
        }
}

// Cuts position and texture coordinates by the same fraction, so the picture is revealed rather
// than squeezed. Borders and keepAspect_ play no part here.
void Image::FilledMesh(std::vector<UIVertex>& verts, const Rect& r) const {
    if (fill_ <= 0) return;
    Vec2 tl{0, 0}, br{1, 1};
    if (sprite_) SpriteUV(*sprite_, tl, br);
    Vec2 min = r.position(), max{r.xMax(), r.yMax()};
    const float a = fill_;
    if (fillAxis_ == FillAxis::Horizontal) {
        if (fillStart_ == 0) {
            max.x = min.x + r.width * a;
            br.x = tl.x + (br.x - tl.x) * a;
        } else {
            min.x = max.x - r.width * a;
            tl.x = br.x - (br.x - tl.x) * a;
        }
    } else {
        if (fillStart_ == 0) {
            max.y = min.y + r.height * a;
            // The bottom edge is br.y, so filling upwards moves tl.y: with v from 0 to 1 and a
            // fill of 0.25, tl.y is 0.75, the picture's lowest quarter.
            tl.y = br.y - (br.y - tl.y) * a;
        } else {
            min.y = max.y - r.height * a;
            br.y = tl.y + (br.y - tl.y) * a;
        }
    }
    AddQuad(verts, min, max, color(), tl, br, sprite_ ? 0 : -1);
}

void Image::Deserialize(const TemplateProps& p) {
    Graphic::Deserialize(p);
    if (p.Has("sprite")) sprite_ = Sprite::Load(p.String("sprite"));
    const std::string type = p.String("mode", "Simple");
    // A missing or unknown mode gives Simple, whatever the type was before, whereas properties
    // such as keepAspect and fill keep their current value when absent.
    type_ = type == "Sliced" ? Type::Sliced : type == "Filled" ? Type::Filled : Type::Simple;
    keepAspect_ = p.Bool("keepAspect", keepAspect_);
    drawCenter_ = p.Bool("drawCenter", drawCenter_);
    fillAxis_ = p.String("fillAxis") == "Vertical" ? FillAxis::Vertical : FillAxis::Horizontal;
    fillStart_ = p.Int("fillStart", fillStart_) ? 1 : 0;
    fill_ = std::clamp(p.Float("fill", fill_), 0.0f, 1.0f);
    nativeSizeOnCreate_ = p.Bool("nativeSize", false);
    // The fields above are written directly, without the setters, so one call here marks the mesh
    // for all of them.
    SetVerticesDirty();
}

void Image::OnCreate() {
    Graphic::OnCreate();
    if (nativeSizeOnCreate_) SizeToSprite();
}

}  // namespace rt
