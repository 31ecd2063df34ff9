/*
 * Blends one colour over a rect of an RGBA32 surface with SSE2, to the same bytes as SDL's
 * software renderer. Blend checks the target, asks SameAsSdl whether the arithmetic agrees with
 * the SDL in use, cuts the rect to surface and clip, then hands it to BlendRows, which writes
 * without bounds checks. SameAsSdl runs its trial on the first call and keeps the answer for the
 * process.
 */
#include "runtime/render/SoftwareFill.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "runtime/render/SoftwareBlend.h"

namespace rt {

// Position and size truncate separately, towards zero: x 2.7 with width 20.6 covers columns 2 to
// 21, and x −3.5 becomes −3.
SDL_Rect SoftwareFill::AsSdlFills(const SDL_FRect& r) {
    return {static_cast<int>(r.x), static_cast<int>(r.y), SDL_max(static_cast<int>(r.w), 1),
            SDL_max(static_cast<int>(r.h), 1)};
}

// SDL premultiplies the colour once, then takes every channel to (255 − a) · d / 255 + c,
// each division truncating; the sum never passes 255.
void SoftwareFill::BlendRows(SDL_Surface* target, const SDL_Rect& rect, SDL_Color color) {
    // With a = 128 and red 200, c is 100 and keep 127; a target red of 50 gives 24 + 100 = 124. An
    // opaque target stays opaque: 127 + 128 = 255.
    const unsigned a = color.a, keep = 255 - a;
    const std::uint8_t c[4] = {static_cast<std::uint8_t>(color.r * a / 255),
                               static_cast<std::uint8_t>(color.g * a / 255),
                               static_cast<std::uint8_t>(color.b * a / 255),
                               static_cast<std::uint8_t>(a)};
    // The arguments run from the highest lane down, so c[0] meets the red byte, first in memory.
    const __m128i add = _mm_set_epi16(c[3], c[2], c[1], c[0], c[3], c[2], c[1], c[0]);
    const __m128i k = _mm_set1_epi16(static_cast<short>(keep)), zero = _mm_setzero_si128();
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        std::uint8_t* p = static_cast<std::uint8_t*>(target->pixels) +
                          static_cast<std::ptrdiff_t>(y) * target->pitch + rect.x * 4;
        int n = rect.w;
        // The largest product, 255 · 255 = 65025, still fits an unsigned 16-bit lane.
        for (; n >= 4; n -= 4, p += 16) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i lo = _mm_add_epi16(
                soft::Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), k)), add);
            const __m128i hi = _mm_add_epi16(
                soft::Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), k)), add);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
        }
        // The last one to three pixels of a row, by the same truncating formula.
        for (; n > 0; --n, p += 4)
            for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(keep * p[i] / 255 + c[i]);
    }
}

// Tried once against SDL's software renderer on random pixels, fractional and clipped rects
// and colours of every kind of alpha: another SDL build may fill otherwise, and then SDL does.
bool SoftwareFill::SameAsSdl() {
    static const bool same = [] {
        constexpr int w = 37, h = 23;
        SDL_Surface* a = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* b = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* sdl = a ? SDL_CreateSoftwareRenderer(a) : nullptr;
        bool ok = a && b && sdl;
        std::mt19937 rng(23);
        const SDL_FRect rects[] = {{0, 0, w, h}, {2.7f, 1.2f, 20.6f, 13.9f}, {-3.5f, 5, 12, 40},
                                   {30.2f, 20.8f, 0.4f, 0.3f}, {5, 3, 31, 19}};
        const SDL_Rect clip{3, 2, 29, 17};
        for (int round = 0; ok && round < 10; ++round) {
            auto* p = static_cast<std::uint8_t*>(a->pixels);
            for (int i = 0; i < a->pitch * h; ++i) p[i] = static_cast<std::uint8_t>(rng());
            std::memcpy(b->pixels, a->pixels, static_cast<std::size_t>(a->pitch) * h);
            const std::uint8_t alphas[] = {0, 1, 128, 254, 255};
            const SDL_Color color{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                                  static_cast<std::uint8_t>(rng()),
                                  round < 5 ? alphas[round] : static_cast<std::uint8_t>(rng())};
            // Five rects over ten rounds with an alternating clip: each is tried once clipped and
            // once not.
            const SDL_FRect& r = rects[round % 5];
            const bool clipped = round % 2 == 1;
            SDL_RenderSetClipRect(sdl, clipped ? &clip : nullptr);
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(sdl, color.r, color.g, color.b, color.a);
            SDL_RenderFillRectF(sdl, &r);
            // SDL queues draw commands; unflushed, the fill might not be in a's pixels when they
            // are compared.
            SDL_RenderFlush(sdl);
            SDL_Rect to = AsSdlFills(r);
            const SDL_Rect whole{0, 0, w, h};
            // An empty intersection, as in round 3, still gets compared: SDL must then have
            // changed nothing.
            if (SDL_IntersectRect(&to, clipped ? &clip : &whole, &to)) BlendRows(b, to, color);
            ok = std::memcmp(a->pixels, b->pixels, static_cast<std::size_t>(a->pitch) * h) == 0;
        }
        // The renderer draws into a, so it goes first.
        if (sdl) SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
        return ok;
    }();
    return same;
}

bool SoftwareFill::Blend(SDL_Surface* target, const SDL_Rect& rect, const SDL_Rect* clip,
                         SDL_Color color) {
    if (!target || target->format->format != SDL_PIXELFORMAT_RGBA32 || !SameAsSdl()) return false;
    SDL_Rect to = rect;
    const SDL_Rect whole{0, 0, target->w, target->h};
    // Nothing visible counts as done, so the caller needn't ask SDL.
    if (!SDL_IntersectRect(&to, &whole, &to)) return true;
    if (clip && !SDL_IntersectRect(&to, clip, &to)) return true;
    BlendRows(target, to, color);
    return true;
}

}  // namespace rt
