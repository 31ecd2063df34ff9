#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "runtime/render/Renderer.h"

namespace rt {

class Texture;

/// SDL's blend mode for ours.
inline SDL_BlendMode ToSdl(BlendMode b) {
    switch (b) {
        case BlendMode::Additive:
            return SDL_BLENDMODE_ADD;
        case BlendMode::Opaque:
            return SDL_BLENDMODE_NONE;
        case BlendMode::Alpha:
            break;
    }
    return SDL_BLENDMODE_BLEND;
}

/// The rects of SDL's software renderer: which triangles it takes for an axis-aligned rect and
/// copies instead of filling, and those copies done with the same pixels, only cheaper.
///
/// SDL stretches a scaled copy into a fresh picture of the target size every time it is drawn
/// (bilinear for linear textures), then blits that with the tint and blend. Here the stretched
/// picture is kept per texture, source region and size, so a copy drawn again is only the blit;
/// at most two screens' worth of pixels is kept, the least recently drawn given up first.
class SoftwareCopies {
  public:
    /// A rect as SDL finds it: the vertices it takes for the top-left and bottom-right corner.
    struct Corners {
        bool rect = false;
        int topLeft = 0, bottomRight = 0;
    };
    /// For the quad of corners p with triangles (0 1 2) (0 2 3), corners in target pixels.
    static Corners QuadAsRect(const float (&p)[4][2]);
    /// For consecutive triangles of a list without indices (SDL takes a vertex at the place of
    /// one of the triangle before for that one): corners numbered 0–2 in `first`, 3–5 in
    /// `second`; a rect only when all four corners have one colour.
    static Corners PairAsRect(const SDL_Vertex* first, const SDL_Vertex* second);

    SoftwareCopies() = default;
    ~SoftwareCopies();
    SoftwareCopies(const SoftwareCopies&) = delete;
    SoftwareCopies& operator=(const SoftwareCopies&) = delete;

    /// Copies the rect with corners `a` (top left) and `b` (bottom right) of a quad, texture
    /// coordinates uvA and uvB, into `target` within `clip` (null: none) as SDL would; false
    /// when SDL must draw it itself (unscaled, mirrored, point-filtered, or cut by the clip).
    bool Copy(SDL_Surface* target, const SDL_Rect* clip, const Texture& texture,
              const SDL_FPoint& a, const SDL_FPoint& b, const SDL_FPoint& uvA,
              const SDL_FPoint& uvB, SDL_Color tint, BlendMode blend);
    /// Lets go of what was kept for a texture.
    void Forget(std::uint64_t textureId);

  private:
    struct Stretched {
        std::uint32_t version;
        SDL_Rect source;
        int w, h;
        SDL_Surface* surface;
        std::uint64_t lastUse;
        bool uniform;  // every pixel the same opaque colour, `color` (RGBA bytes)
        std::uint32_t color;
    };
    /// The kept picture, made now if need be; null when it alone is over `limit` pixels.
    const Stretched* StretchedFor(const Texture& texture, const SDL_Rect& source, int w, int h,
                                  long long limit);
    void DropLeastRecent();

    std::unordered_map<std::uint64_t, std::vector<Stretched>> kept_;
    long long keptPixels_ = 0;
    std::uint64_t uses_ = 0;
};

}  // namespace rt
