#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/Math.h"
#include "runtime/render/Rect.h"

namespace rt {

class Texture;

/// Borders of a nine-slice sprite in texture pixels: the parts that keep their size when a
/// sliced image is stretched.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
    constexpr bool operator==(const SpriteBorder&) const = default;
};

/// A region of a texture drawn as one picture. Immutable; shared by std::shared_ptr.
///
/// - rect: the region in texture pixels, (x, y) = its top-left corner in the image.
/// - pivot: normalised within the rect, (0, 0) = bottom left, (0.5, 0.5) = centre, (1, 1) =
///   top right; the point that sits on the object's position and that rotation turns about.
/// - pixelsPerUnit: texture pixels per world unit; a 128-pixel sprite at 100 is 1.28 units.
/// - border: nine-slice borders for UI images (zero for plain sprites).
class Sprite {
  public:
    static constexpr float kDefaultPixelsPerUnit = 100.0f;

    /// The whole texture when rect is empty.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect = {},
                                          Vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = kDefaultPixelsPerUnit,
                                          SpriteBorder border = {});

    /// A sprite by name, cached by that name (the same pointer for the same name):
    /// - an asset path without extension ("Ball/1", "UI/Panel"): the PNG found through
    ///   rt::Assets, whole image, centre pivot, 100 pixels per unit;
    /// - a generated sprite: "proc:<shape>?key=value&key=value" (see ProceduralSprites.h),
    ///   e.g. "proc:disc?color=#FF8800&radius=64".
    /// Null when the asset is missing or the name is malformed (logged once per name).
    static std::shared_ptr<Sprite> Load(std::string_view name);
    /// Forgets cached sprites (textures stay alive while something holds them).
    static void ClearCache();

    Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, float pixelsPerUnit,
           SpriteBorder border);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    const SpriteBorder& border() const { return border_; }
    /// Size in world units (rect size / pixelsPerUnit).
    Vec2 worldSize() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
    /// The name it was loaded by (empty for Create).
    const std::string& name() const { return name_; }

  private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vec2 pivot_;
    float pixelsPerUnit_;
    SpriteBorder border_;
    std::string name_;
};

}  // namespace rt
