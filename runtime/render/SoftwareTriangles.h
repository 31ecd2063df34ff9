#pragma once

#include <cstdint>

#include "runtime/render/Renderer.h"

struct SDL_Surface;

namespace rt {

class Texture;

/// Textured triangles drawn straight into an RGBA32 surface, pixel for pixel as SDL's software
/// renderer draws them: the same snapping of corners to whole pixels, the same coverage rule
/// (pixel centres, top-left edges), the same nearest texel and the same blend arithmetic, so
/// a picture does not change by a single value when a draw comes here instead of going
/// through SDL. Faster because each row walks only the pixels inside the triangle, texture
/// coordinates advance by exact integer steps instead of two divisions per pixel, and fully
/// transparent texels are skipped (they leave the target as it is under every blend).
class SoftwareTriangles {
  public:
    /// A corner in target pixels (origin top left, y down, as SDL's geometry takes them) with
    /// its texture coordinate (0..1 across the texture).
    struct Corner {
        float x, y;
        float u, v;
    };
    /// What may be drawn: pixels inside the target and inside `clip` (target pixels, top
    /// left origin).
    struct Clip {
        int x, y, w, h;
    };

    /// Where a texture has anything to show: texel centres of non-zero alpha lie between
    /// `inner` and `outer` texels from the texture's centre. Balls, rings and drops are
    /// round; walking past their clear corners and holes saves a third of the work.
    struct Footprint {
        double cx = 0, cy = 0, inner = 0, outer = 1e9;
    };
    /// Reads every texel once; keep the result while the texture's pixels stay.
    static Footprint FootprintOf(const Texture& texture);

    /// Draws triangle a, b, c of `texture` tinted by `tint` (straight alpha, 0–255 each).
    /// Nothing happens unless both surfaces are RGBA32. With a footprint, pixels whose texel
    /// is surely clear are not visited (what they would draw is nothing).
    static void Draw(SDL_Surface* target, const Clip& clip, const Texture& texture,
                     const Corner& a, const Corner& b, const Corner& c, const std::uint8_t tint[4],
                     BlendMode blend, const Footprint* footprint = nullptr);
};

}  // namespace rt
