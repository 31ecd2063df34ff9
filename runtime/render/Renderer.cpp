/*
 * Holds the part of drawing that does not depend on the back end: it builds quad corners, reduces
 * the rect and sprite calls to the virtual quad calls, DrawTexture and FillQuad, and keeps the
 * clip stack. Changes to the stack are passed on through ApplyClipRect, so a back end has to know
 * just the current clip.
 */
#include "runtime/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/render/Sprite.h"
#include "runtime/render/Texture.h"

namespace rt {

Quad Quad::FromRect(const Rect& r) {
    return {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
}

Quad Quad::FromRect(const Rect& r, float rotationDegrees, Vec2 pivot) {
    // Skipping the trigonometry at 0 degrees keeps the corners free of rounding, so exact
    // comparisons of their coordinates still recognise an upright rect.
    if (rotationDegrees == 0) return FromRect(r);
    const float a = rotationDegrees * kDegToRad;
    const float c = std::cos(a), s = std::sin(a);
    const Vec2 p{r.x + pivot.x * r.width, r.y + pivot.y * r.height};
    auto turn = [&](float x, float y) {
        const float dx = x - p.x, dy = y - p.y;
        // A quarter turn of a 4 x 2 rect at the origin about its centre (2, 1) takes bl from (0,
        // 0) to (3, -1).
        return Vec2{p.x + dx * c - dy * s, p.y + dx * s + dy * c};
    };
    return {turn(r.x, r.y), turn(r.xMax(), r.y), turn(r.xMax(), r.yMax()), turn(r.x, r.yMax())};
}

Quad Quad::Flipped(bool flipX, bool flipY) const {
    Quad q = *this;
    if (flipX) {
        std::swap(q.bl, q.br);
        std::swap(q.tl, q.tr);
    }
    if (flipY) {
        std::swap(q.bl, q.tl);
        std::swap(q.br, q.tr);
    }
    return q;
}

Rect Quad::Bounds() const {
    const float x0 = std::min({bl.x, br.x, tr.x, tl.x}), x1 = std::max({bl.x, br.x, tr.x, tl.x});
    const float y0 = std::min({bl.y, br.y, tr.y, tl.y}), y1 = std::max({bl.y, br.y, tr.y, tl.y});
    return Rect::MinMax(x0, y0, x1, y1);
}

void Renderer::DrawTriangles(const Texture*, std::span<const Vertex>, std::span<const int>,
                             BlendMode) {}

void Renderer::DrawTexture(const Texture& texture, const Rect& rect, float rotationDegrees,
                           Vec2 pivot, const DrawOptions& options) {
    DrawTexture(texture, Quad::FromRect(rect, rotationDegrees, pivot), options);
}

void Renderer::DrawSprite(const Sprite& sprite, const Quad& quad, Color tint, float opacity,
                          BlendMode blend) {
    if (!sprite.texture()) return;
    DrawOptions o;
    o.tint = tint;
    o.opacity = opacity;
    o.blend = blend;
    o.source = sprite.rect();
    DrawTexture(*sprite.texture(), quad, o);
}

void Renderer::FillRect(const Rect& rect, Color color, BlendMode blend) {
    FillQuad(Quad::FromRect(rect), color, blend);
}

// Intersecting on push makes the top entry the complete clip, so a pop just goes back to the entry
// below.
void Renderer::PushClipRect(const Rect& rect) {
    clipStack_.push_back(clipStack_.empty() ? rect : clipStack_.back().Intersect(rect));
    ApplyClipRect(clipStack_.back());
}

void Renderer::PopClipRect() {
    if (clipStack_.empty()) return;
    clipStack_.pop_back();
    ApplyClipRect(clipRect());
}

std::optional<Rect> Renderer::clipRect() const {
    if (clipStack_.empty()) return std::nullopt;
    return clipStack_.back();
}

void Renderer::ResetClipStack() {
    const bool had = !clipStack_.empty();
    clipStack_.clear();
    // The back end hears of the reset only when a clip was left over.
    if (had) ApplyClipRect(std::nullopt);
}

}  // namespace rt
