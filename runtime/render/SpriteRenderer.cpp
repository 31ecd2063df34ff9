/*
 * Puts a sprite on screen at its object's transform. Enabling enters the component in the engine's
 * draw list for the world pass, and disabling unregisters it. Draw takes the corners from
 * WorldQuad, maps them through the camera and hands them to the renderer. The corner arithmetic is
 * static and takes plain values, so it works without a component.
 */
#include "runtime/render/SpriteRenderer.h"

#include <cmath>

#include "runtime/app/Engine.h"
#include "runtime/core/Template.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DrawGroup.h"
#include "runtime/render/SortingLayer.h"
#include "runtime/render/Sprite.h"

namespace rt {

const std::string& SpriteRenderer::layer() const {
    return SortingLayer::IDToName(layerID_);
}
void SpriteRenderer::SetLayer(std::string_view name) {
    layerID_ = SortingLayer::Add(name);
}
// Stored unchecked: an ID no layer has is kept as it is, yet sorts and reads back as "Default".
void SpriteRenderer::SetLayerID(int id) {
    layerID_ = id;
}

// Absent colour, order and flip properties keep their current values.
void SpriteRenderer::Deserialize(const TemplateProps& props) {
    if (props.Has("sprite")) sprite_ = Sprite::Load(props.String("sprite"));
    color_ = props.GetColor("color", color_);
    if (props.Has("layer")) SetLayer(props.String("layer"));
    // Read after "layer", so the number wins when both are given; the named layer is still added.
    if (props.Has("layerID")) SetLayerID(props.Int("layerID"));
    order_ = props.Int("order", order_);
    flipX_ = props.Bool("flipX", flipX_);
    flipY_ = props.Bool("flipY", flipY_);
    // One way only: false or absent leaves the blend mode as it was.
    if (props.Bool("additive", false)) blend_ = BlendMode::Additive;
}

void SpriteRenderer::OnEnable() {
    object().scene().engine().drawList().Add(*this, DrawPass::World);
}
void SpriteRenderer::OnDisable() {
    Unregister();
}

const DrawGroup* SpriteRenderer::drawGroup() const {
    return DrawGroup::Of(object());
}

bool SpriteRenderer::IsDrawn() const {
    // Destruction requested this frame counts as gone, as it will be before anyone sees it.
    return sprite_ && sprite_->texture() && color_.a > 0 && !IsDestroyPending() &&
           isActiveAndEnabled();
}

Quad SpriteRenderer::SpriteWorldQuad(const Sprite& sprite, Vec2 position, float rotationDegrees,
                                     Vec2 scale, bool flipX, bool flipY) {
    const Vec2 size = sprite.worldSize();
    // A flip mirrors about the pivot, like a negative scale.
    const float w = size.x * scale.x * (flipX ? -1.0f : 1.0f);
    const float h = size.y * scale.y * (flipY ? -1.0f : 1.0f);
    const Vec2 pv = sprite.pivot();
    // Offsets from the pivot: with w = 2 and pivot x 0.25 they are -0.5 and 1.5; flipped, w = -2
    // gives 0.5 and -1.5, so left and right corners trade places.
    const float x0 = -pv.x * w, x1 = (1 - pv.x) * w;
    const float y0 = -pv.y * h, y1 = (1 - pv.y) * h;
    const float a = rotationDegrees * kDegToRad;
    const float c = std::cos(a), s = std::sin(a);
    auto place = [&](float x, float y) {
        return Vec2{position.x + x * c - y * s, position.y + x * s + y * c};
    };
    return {place(x0, y0), place(x1, y0), place(x1, y1), place(x0, y1)};
}

Quad SpriteRenderer::ToScreen(const Quad& world, const Camera& camera) {
    auto map = [&](Vec2 p) { return camera.WorldToScreen(Vec3{p}).xy(); };
    return {map(world.bl), map(world.br), map(world.tr), map(world.tl)};
}

Quad SpriteRenderer::WorldQuad() const {
    if (!sprite_) return {};
    const Transform& t = transform();
    const Vec3 s = t.worldScale();
    return SpriteWorldQuad(*sprite_, t.position().xy(), t.rotation(), {s.x, s.y}, flipX_, flipY_);
}

// Needs a sprite, which IsDrawn tests.
void SpriteRenderer::Draw(const DrawContext& ctx) {
    if (!ctx.camera) return;
    const Quad q = ToScreen(WorldQuad(), *ctx.camera);
    const Rect b = q.Bounds();
    // Compares the bounding box, so a turned quad just off a corner may still be drawn.
    if (b.xMax() < 0 || b.yMax() < 0 || b.x > ctx.screenWidth || b.y > ctx.screenHeight) return;
    ctx.renderer.DrawSprite(*sprite_, q, color_, 1.0f, blend_);
}

}  // namespace rt
