#pragma once

#include <cstddef>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/ui/UIVertex.h"

namespace rt {

class Graphic;

/// A component that changes the mesh of the graphic on its object just before it is drawn.
/// Subclasses override ModifyMesh; the graphic calls it on every mesh effect of its object in
/// component order, also inactive ones (each decides, usually by isActiveAndEnabled()).
class BaseMeshEffect : public Component {
  public:
    /// `verts` is the quad list described in UIVertex.h; add or recolour whole quads.
    virtual void ModifyMesh(std::vector<UIVertex>& verts) = 0;
    Graphic* graphic() const;
};

/// A drop shadow: one copy of the mesh in `color`, moved by `offset`, under it.
///
/// Template properties: "color" (#00000080), "offset" ([1, -1]),
/// "useGraphicAlpha" (true).
class Shadow : public BaseMeshEffect {
  public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 d) { offset_ = d; }
    /// Scales the effect colour's opacity by each vertex's opacity (so fades carry over).
    bool useGraphicAlpha() const { return useGraphicAlpha_; }
    void SetUseGraphicAlpha(bool on) { useGraphicAlpha_ = on; }

    void ModifyMesh(std::vector<UIVertex>& verts) override;
    void Deserialize(const TemplateProps& props) override;

  protected:
    /// Turns verts[start, end) into a copy offset by (x, y) in `color`, and appends the
    /// original vertices after the end of the list, so the copy lies beneath them.
    void ApplyShadow(std::vector<UIVertex>& verts, Color color, std::size_t start, std::size_t end,
                     float x, float y) const;

  private:
    Color color_{0, 0, 0, 0.5f};
    Vec2 offset_{1, -1};
    bool useGraphicAlpha_ = true;
};

/// An outline: copies of the mesh in `color`, moved by `offset` in 4 diagonal directions
/// or in 8 (diagonals plus the axes), under the mesh.
///
/// Template properties: those of Shadow, plus "directions" (4 or 8).
class Outline : public Shadow {
  public:
    int directions() const { return directions_; }
    void SetDirections(int n) { directions_ = n == 8 ? 8 : 4; }

    void ModifyMesh(std::vector<UIVertex>& verts) override;
    void Deserialize(const TemplateProps& props) override;

  private:
    int directions_ = 4;
};

}  // namespace rt
