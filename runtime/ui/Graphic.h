#pragma once

#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/render/Rect.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/UIVertex.h"

namespace rt {

class Canvas;
class UiRect;
class Texture;

/// Base of everything a canvas draws: a mesh in the object's rect, a colour, and whether
/// the pointer's ray-cast can hit it.
///
/// The mesh is built by BuildMesh (colour baked into the vertices) and rebuilt when the
/// graphic marks it dirty or its rect or canvas scale changes; mesh effects on the same
/// object (BaseMeshEffect: Shadow, Outline, the game's own) then modify a copy of it at every
/// draw, in component order.
///
/// Template properties: "color" (colour), "takesHits" (true).
class Graphic : public Component {
  public:
    Color color() const { return color_; }
    virtual void SetColor(Color c);
    /// Opacity of color(); setting it keeps the hue.
    float alpha() const { return color_.a; }
    void SetAlpha(float a);
    bool takesHits() const { return takesHits_; }
    void SetTakesHits(bool on);
    /// The same switch: whether the pointer's ray-casts can hit this graphic.
    bool takesPointerHits() const { return takesHits_; }
    /// The tint of a control's state (pressed, disabled); multiplies color at draw time and is
    /// not part of the mesh.
    Color tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }

    /// The object's rect; one is added when the object has none.
    UiRect& uiRect() const;
    /// The nearest canvas at or above the object.
    Canvas* canvas() const;
    /// Screen pixels per canvas unit of the root canvas (1 without a canvas).
    float canvasScale() const;

    /// Whether a screen point lies in the rect.
    virtual bool Raycast(Vec2 screen) const;

    /// Also tells the layout when the object's parent has a layout group: a mesh change may
    /// change the preferred size the group reads.
    void SetVerticesDirty();
    /// The graphic's own mesh, rebuilt when needed.
    const std::vector<UIVertex>& mesh();
    /// The mesh as drawn: own mesh, then every mesh effect of the object.
    void BuildDrawMesh(std::vector<UIVertex>& out);
    /// Texture of quads whose vertices name `index`; null for none.
    virtual const Texture* TextureAt(int index) const;

    /// Sizes a layout group uses when it controls its children's size.
    virtual float preferredWidth() const;
    virtual float preferredHeight() const;

    /// Draws the mesh onto the renderer through the root canvas's space.
    void Draw(Renderer& renderer, const Canvas& rootCanvas, float groupAlpha);

    void Deserialize(const TemplateProps& props) override;
    void OnCreate() override;

  protected:
    /// Fills `verts` (empty on entry); the base fills the rect with the colour.
    virtual void BuildMesh(std::vector<UIVertex>& verts);
    /// Called before a rebuild to let a graphic refresh what the mesh depends on.
    virtual void OnRectOrScaleChanged() {}
    /// Whether the mesh no longer fits what it samples (a texture it was made for has
    /// another size now); asked whenever the mesh is needed.
    virtual bool MeshOutdated() const { return false; }

  private:
    Color color_ = Color::White();
    Color tint_ = Color::White();
    bool takesHits_ = true;
    bool meshDirty_ = true;
    Rect builtRect_{};
    float builtScale_ = 0;
    std::vector<UIVertex> mesh_;
    std::vector<UIVertex> scratch_;
    std::vector<Vertex> triangles_;
};

}  // namespace rt
