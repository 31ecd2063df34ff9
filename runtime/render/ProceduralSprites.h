#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/Math.h"

namespace rt {

class Sprite;

/// Sprites generated at run time where the game ships no art. Sizes are in texture pixels;
/// every sprite has a centre pivot and 100 pixels per unit unless the name says otherwise.
///
/// Named form (what templates write as a sprite, resolved by Sprite::Load and cached):
///   "proc:<shape>?key=value&key=value"
/// shapes and keys (defaults in brackets):
///   disc  color [#FFFFFF] radius [64]          shaded ball: soft highlight, darker rim
///   ring  color [#FFFFFF] radius [64] width [8] soft-edged ring
///   shard color [#FFFFFF] length [48] width [16] tapered splinter pointing along +x
///   dot   color [#FFFFFF] radius [16]           soft round drop, fading to the edge
///   rect  color [#FFFFFF] width [64] height [64] radius [16]
///                                              rounded rect; nine-slice border = radius
/// every shape also takes ppu [100] (pixels per unit). Colours are "#RRGGBB" or "#RRGGBBAA".
/// White shapes are meant to be tinted; the disc bakes its colour into the shading.
class ProceduralSprites {
  public:
    static std::shared_ptr<Sprite> Disc(Color color, int radius, float pixelsPerUnit = 100);
    static std::shared_ptr<Sprite> Ring(Color color, int radius, int width,
                                        float pixelsPerUnit = 100);
    static std::shared_ptr<Sprite> Shard(Color color, int length, int width,
                                         float pixelsPerUnit = 100);
    static std::shared_ptr<Sprite> Dot(Color color, int radius, float pixelsPerUnit = 100);
    static std::shared_ptr<Sprite> RoundedRect(Color color, int width, int height, int radius,
                                               float pixelsPerUnit = 100);

    /// Builds the sprite of a "proc:..." name (uncached; Sprite::Load caches). Null and
    /// *error set when the shape is unknown or a value is malformed.
    static std::shared_ptr<Sprite> FromName(std::string_view name, std::string* error = nullptr);
    /// "#RRGGBB" / "#RRGGBBAA" (the '#' optional); false when malformed.
    static bool ParseHexColor(std::string_view text, Color& out);
};

}  // namespace rt
