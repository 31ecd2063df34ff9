/*
 * Adds shadows and outlines to a graphic by putting shifted, recoloured copies of its vertices
 * into the same list. Shadow makes one copy and Outline four or eight, both through ApplyShadow,
 * which leaves the originals last so they are drawn over the copies.
 */
#include "runtime/ui/MeshEffect.h"

#include <array>

#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/ui/Graphic.h"

namespace rt {

Graphic* BaseMeshEffect::graphic() const {
    return GetComponent<Graphic>();
}

void Shadow::ApplyShadow(std::vector<UIVertex>& verts, Color color, std::size_t start,
                         std::size_t end, float x, float y) const {
    verts.reserve(verts.size() + (end - start));
    for (std::size_t i = start; i < end; ++i) {
        UIVertex v = verts[i];
        verts.push_back(v);
        v.position.x += x;
        v.position.y += y;
        Color c = color;
        // Reads the original's alpha before the slot is overwritten below: an effect alpha of 0.5
        // on a vertex at 0.5 gives 0.25.
        if (useGraphicAlpha_) c.a *= verts[i].color.a;
        v.color = c;
        verts[i] = v;
    }
}

void Shadow::ModifyMesh(std::vector<UIVertex>& verts) {
    if (!isActiveAndEnabled()) return;
    ApplyShadow(verts, color_, 0, verts.size(), offset_.x, offset_.y);
}

void Shadow::Deserialize(const TemplateProps& p) {
    color_ = p.GetColor("color", color_);
    offset_ = p.GetVec2("offset", offset_);
    useGraphicAlpha_ = p.Bool("useGraphicAlpha", useGraphicAlpha_);
}

void Outline::ModifyMesh(std::vector<UIVertex>& verts) {
    if (!isActiveAndEnabled()) return;
    const Vec2 d = offset();
    // The diagonals must stay first, because four directions use just the first four entries.
    const std::array<Vec2, 8> offsets = {Vec2{d.x, d.y},   Vec2{d.x, -d.y}, Vec2{-d.x, d.y},
                                         Vec2{-d.x, -d.y}, Vec2{d.x, 0},    Vec2{-d.x, 0},
                                         Vec2{0, d.y},     Vec2{0, -d.y}};
    // Each pass turns the previous pass's originals into a copy and re-appends them, so the
    // copies stack up underneath and the mesh itself ends up last, on top.
    std::size_t start = 0, end = verts.size();
    // For one quad of 4 vertices, the first pass leaves the originals at 4 to 7 and the second at
    // 8 to 11; after four passes the list holds 20, with the originals at 16 to 19.
    for (int k = 0; k < directions_; ++k) {
        ApplyShadow(verts, color(), start, verts.size(), offsets[k].x, offsets[k].y);
        start = end;
        end = verts.size();
    }
}

void Outline::Deserialize(const TemplateProps& p) {
    Shadow::Deserialize(p);
    SetDirections(p.Int("directions", directions_));
}

}  // namespace rt
