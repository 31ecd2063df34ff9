#pragma once

#include <SDL.h>

namespace rt {

/// SDL's software fill of a rect with one colour blended over an RGBA32 target (a window's
/// dimming mask over the whole screen), with the same pixels, four at a time.
class SoftwareFill {
  public:
    /// The rect SDL's software renderer fills for a float rect: corners truncated, at least a
    /// pixel each way.
    static SDL_Rect AsSdlFills(const SDL_FRect& rect);
    /// Blends `color` over `rect` of `target` within `clip` (null: none) as
    /// SDL_BLENDMODE_BLEND does; false, leaving the target alone, when the target is not
    /// RGBA32 or ours was once found to differ from SDL's, so SDL must fill.
    static bool Blend(SDL_Surface* target, const SDL_Rect& rect, const SDL_Rect* clip,
                      SDL_Color color);

    /// Blends `color` over `rect`, which lies inside the RGBA32 target, with SDL's arithmetic
    /// of a fill: also what SDL's blit of an opaque texture of one colour gives, tinted.
    static void BlendRows(SDL_Surface* target, const SDL_Rect& rect, SDL_Color color);

  private:
    static bool SameAsSdl();
};

}  // namespace rt
