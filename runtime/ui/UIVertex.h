#pragma once

#include <vector>

#include "runtime/core/Math.h"

namespace rt {

/// One vertex of a graphic's mesh, in the graphic's own space (origin at its pivot).
///
/// A mesh is a triangle list made of quads, six vertices each, always in the order
/// top-left, top-right, bottom-right, bottom-right, bottom-left, top-left (two triangles).
/// Mesh effects may recolour vertices and add whole quads (copies), never split them.
struct UIVertex {
    Vec3 position;
    Color color = Color::White();
    /// Normalised texture coordinates, (0, 0) = the texture's top-left corner.
    Vec2 uv;
    /// Which of the graphic's textures the quad samples (Graphic::TextureAt); -1 = none,
    /// the quad is filled with its colour.
    int texture = -1;
};

/// Appends a quad covering [min, max] (own space) with texture region [uvTopLeft,
/// uvBottomRight].
void AddQuad(std::vector<UIVertex>& verts, Vec2 min, Vec2 max, Color color, Vec2 uvTopLeft = {0, 0},
             Vec2 uvBottomRight = {1, 1}, int texture = -1);

}  // namespace rt
