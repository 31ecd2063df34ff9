#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/render/Rect.h"

namespace rt {

class Texture;
class Sprite;

/// How a drawn pixel combines with what is already there.
enum class BlendMode : std::uint8_t {
    Alpha,     ///< straight alpha: src·a + dst·(1 − a); the default
    Additive,  ///< src·a + dst; glows and sparks
    Opaque,    ///< replaces dst, alpha included
};

/// Four corners of a drawn quad in screen pixels (origin bottom left, y up, like rt::Screen
/// and rt::Input). The names are the corners of the image: `bl` receives the bottom-left of
/// the source region, `tr` its top-right, and so on. Any convex shape works (rotation, skew,
/// flips by swapping corners).
struct Quad {
    Vec2 bl, br, tr, tl;

    /// An axis-aligned rect (screen space, corner = bottom left).
    static Quad FromRect(const Rect& r);
    /// A rect turned by `rotationDegrees` (counter-clockwise) about its pivot, where pivot is
    /// normalised within the rect ((0, 0) = bottom left, (0.5, 0.5) = centre).
    static Quad FromRect(const Rect& r, float rotationDegrees, Vec2 pivot = {0.5f, 0.5f});
    /// Mirrors which image corner lands where (the shape stays put).
    Quad Flipped(bool flipX, bool flipY) const;
    /// Smallest axis-aligned rect that holds all four corners.
    Rect Bounds() const;
};

/// Per-draw settings of a textured quad.
struct DrawOptions {
    /// Multiplies the texture's colour; alpha included.
    Color tint = Color::White();
    /// Multiplies tint.a; kept apart so a control's colour and a group's fade need no merge.
    float opacity = 1.0f;
    BlendMode blend = BlendMode::Alpha;
    /// The region of the texture to draw, in texture pixels with (x, y) = its top-left
    /// corner in the image. The whole texture when empty.
    std::optional<Rect> source;
};

/// A vertex of a triangle mesh: screen pixels (origin bottom left, y up), its own colour
/// (straight alpha), and normalised texture coordinates with (0, 0) = the texture's top left.
struct Vertex {
    Vec2 position;
    Color color = Color::White();
    Vec2 uv;
};

/// The drawing surface the runtime's drawables (sprites, particles, canvases) draw on. One
/// implementation per back end (SDL window, software surface), plus recording fakes in
/// tests. Main thread only. All coordinates are screen pixels with the origin at the bottom
/// left and y up; back ends flip to their own conventions.
///
/// A frame: Begin(background) → draws → End(). Textures are rt::Texture (CPU pixels); each
/// back end keeps its own uploaded copy per texture, so any texture can go to any renderer.
class Renderer {
  public:
    virtual ~Renderer() = default;

    /// Size of the target in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;

    /// Starts a frame: clears to `background`, resets the clip stack.
    virtual void Begin(Color background) = 0;
    /// Ends the frame (presents a window; nothing for off-screen surfaces).
    virtual void End() = 0;

    /// Draws a region of `texture` onto the quad.
    virtual void DrawTexture(const Texture& texture, const Quad& quad,
                             const DrawOptions& options = {}) = 0;
    /// Fills a quad with one colour (alpha blended unless `blend` says otherwise).
    virtual void FillQuad(const Quad& quad, Color color, BlendMode blend = BlendMode::Alpha) = 0;

    /// Draws triangles with per-vertex colours (UI meshes whose effects recolour corners):
    /// every three vertices make one, or every three `indices` when given. `texture` may be
    /// null for plain colour. The base draws nothing; the SDL back ends implement it, so a
    /// test fake only needs it when it checks meshes.
    virtual void DrawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                               std::span<const int> indices = {},
                               BlendMode blend = BlendMode::Alpha);

    /// Draws a region of `texture` onto `rect` turned by `rotationDegrees` about `pivot`
    /// (normalised in the rect).
    void DrawTexture(const Texture& texture, const Rect& rect, float rotationDegrees = 0,
                     Vec2 pivot = {0.5f, 0.5f}, const DrawOptions& options = {});
    /// Draws a whole sprite (its rect as the source) onto the quad.
    void DrawSprite(const Sprite& sprite, const Quad& quad, Color tint = Color::White(),
                    float opacity = 1.0f, BlendMode blend = BlendMode::Alpha);
    void FillRect(const Rect& rect, Color color, BlendMode blend = BlendMode::Alpha);

    /// Clipping for masks and scroll views: draws are cut to the intersection of every
    /// pushed rect (screen space). Push and Pop must pair within a frame.
    void PushClipRect(const Rect& rect);
    void PopClipRect();
    /// The effective clip rect, or nothing when unclipped.
    std::optional<Rect> clipRect() const;

  protected:
    /// Applies the effective clip (nothing = whole target); called on every push and pop.
    virtual void ApplyClipRect(const std::optional<Rect>& rect) = 0;
    /// For Begin(): forgets every pushed clip.
    void ResetClipStack();

  private:
    std::vector<Rect> clipStack_;  // each entry already intersected with the one below
};

}  // namespace rt
