// Our blended rect fill must give what SDL's software renderer gives, byte for byte: random
// backgrounds, colours of every kind of alpha, fractional, off-screen and clipped rects, filled
// both ways and compared.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "runtime/render/SoftwareFill.h"

namespace {

TEST(SoftwareFillTest, BlendsEveryPixelAsSdlsSoftwareRenderer) {
    // Neither side is a multiple of four, so a loop that takes several pixels at a time has some
    // left over.
    constexpr int w = 131, h = 77;
    SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = sdl ? SDL_CreateSoftwareRenderer(sdl) : nullptr;
    ASSERT_TRUE(sdl && ours && renderer);
    struct Case {
        const char* name;
        SDL_FRect rect;
        bool clipped;
    };
    const Case cases[] = {
        {"the whole target", {0, 0, w, h}, false},
        {"fractional corners", {3.6f, 2.2f, 70.7f, 40.9f}, false},
        {"past every edge", {-20.5f, -4, w + 50.f, h + 9.f}, false},
        {"thinner than a pixel", {100.3f, 60.8f, 0.2f, 0.4f}, false},
        {"an odd width under a clip", {1, 1, 127, 75}, true},
        {"outside the clip", {0, 0, 10, 10}, true},
    };
    // The clip begins at x = 12 and y = 9, so the last case, ending at x = 10, must leave the
    // surface untouched.
    const SDL_Rect clip{12, 9, 97, 51};
    std::mt19937 rng(5);
    // The alphas hold both ends, where a fill does nothing or simply replaces, and their
    // neighbours, where a rounding error shows first.
    for (const Case& c : cases)
        for (std::uint8_t alpha : {0, 1, 77, 128, 254, 255}) {
            SCOPED_TRACE(testing::Message() << c.name << ", alpha " << int(alpha));
            auto* p = static_cast<std::uint8_t*>(sdl->pixels);
            for (int i = 0; i < sdl->pitch * h; ++i) p[i] = static_cast<std::uint8_t>(rng());
            // One length serves both surfaces because they share size and format, and with them
            // the pitch.
            std::memcpy(ours->pixels, sdl->pixels, static_cast<std::size_t>(sdl->pitch) * h);
            const SDL_Color color{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                                  static_cast<std::uint8_t>(rng()), alpha};
            // The clip stays set in the renderer, so an unclipped case must clear the one before
            // it.
            SDL_RenderSetClipRect(renderer, c.clipped ? &clip : nullptr);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
            SDL_RenderFillRectF(renderer, &c.rect);
            // SDL queues its draw calls; without the flush the comparison could read pixels not
            // yet filled.
            SDL_RenderFlush(renderer);
            // Blend may refuse and return false, which stops the test here rather than letting an
            // untouched surface be compared.
            ASSERT_TRUE(rt::SoftwareFill::Blend(ours, rt::SoftwareFill::AsSdlFills(c.rect),
                                                c.clipped ? &clip : nullptr, color))
                << "ours differs from this SDL's, so SDL fills";
            EXPECT_EQ(std::memcmp(sdl->pixels, ours->pixels, static_cast<std::size_t>(sdl->pitch) * h), 0);
        }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(sdl);
    SDL_FreeSurface(ours);
}

}  // namespace
