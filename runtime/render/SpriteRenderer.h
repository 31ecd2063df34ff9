#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/Renderer.h"

namespace rt {

class Sprite;
class Camera;

/// Draws a sprite at its object's world transform (position, rotation, world scale) in the
/// world pass, while enabled on an active object.
class SpriteRenderer : public Component, public Drawable {
  public:
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }

    /// Tint; its alpha is the opacity.
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }

    /// Setting an unknown name adds that layer (see SortingLayer).
    const std::string& layer() const;
    void SetLayer(std::string_view name);
    int layerID() const { return layerID_; }
    void SetLayerID(int id);
    int order() const { return order_; }
    void SetOrder(int order) { order_ = order; }

    bool flipX() const { return flipX_; }
    void SetFlipX(bool f) { flipX_ = f; }
    bool flipY() const { return flipY_; }
    void SetFlipY(bool f) { flipY_ = f; }
    BlendMode blendMode() const { return blend_; }
    void SetBlendMode(BlendMode b) { blend_ = b; }

    /// The sprite's four corners in world space (z of the object); all zero without a sprite.
    Quad WorldQuad() const;

    /// Template properties: "sprite" (a name for Sprite::Load), "color", "layer",
    /// "order", "flipX", "flipY", "additive" (bool).
    void Deserialize(const TemplateProps& props) override;
    void OnEnable() override;
    void OnDisable() override;

    int DrawLayerID() const override { return layerID_; }
    int DrawOrder() const override { return order_; }
    const DrawGroup* drawGroup() const override;
    bool IsDrawn() const override;
    void Draw(const DrawContext& context) override;

    /// Shared with particles: the world corners of `sprite` placed at `position`, turned by
    /// `rotationDegrees` and scaled by `scale` (flips swap corners).
    static Quad SpriteWorldQuad(const Sprite& sprite, Vec2 position, float rotationDegrees,
                                Vec2 scale, bool flipX = false, bool flipY = false);
    /// Maps world corners to screen corners through a camera.
    static Quad ToScreen(const Quad& world, const Camera& camera);

  private:
    std::shared_ptr<Sprite> sprite_;
    Color color_ = Color::White();
    int layerID_ = 0;
    int order_ = 0;
    bool flipX_ = false, flipY_ = false;
    BlendMode blend_ = BlendMode::Alpha;
};

}  // namespace rt
