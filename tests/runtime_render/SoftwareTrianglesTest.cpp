// Our software triangles must draw what SDL's software renderer draws, value for value: the
// same random triangles, textures, tints, blend modes and clips drawn both ways into the same
// background, and every byte compared.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/render/ProceduralSprites.h"
#include "runtime/render/SdlRenderer.h"
#include "runtime/render/SoftwareTriangles.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/Texture.h"

namespace {

// The comparisons take a surface as one run of kW * kH * 4 = 76,800 bytes, which needs a pitch of
// exactly kW * 4 = 640.
constexpr int kW = 160, kH = 120;

// Two surfaces of one format, of which only the first has an SDL renderer. The order of the
// members matters, since the renderer is created on a surface that must already exist; the
// destructor goes the other way and ends the renderer before its surface.
struct Surfaces {
    SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(sdl);
    ~Surfaces() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(sdl);
        SDL_FreeSurface(ours);
    }
};

std::shared_ptr<rt::Texture> RandomTexture(std::mt19937& rng) {
    // Sides from 1 to 70 include textures one texel wide or high, where neighbouring texels do not
    // exist.
    std::uniform_int_distribution<int> size(1, 70), byte(0, 255), kind(0, 3);
    const int w = size(rng), h = size(rng);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        for (int c = 0; c < 3; ++c) px[i + c] = static_cast<std::uint8_t>(byte(rng));
        const int k = kind(rng);  // clear, opaque and in-between texels all occur
        // About a quarter of the texels are fully clear and a quarter fully opaque, the two cases
        // a blend may take a short way through; the rest have any alpha.
        px[i + 3] = static_cast<std::uint8_t>(k == 0 ? 0 : k == 1 ? 255 : byte(rng));
    }
    return rt::Texture::FromPixels(w, h, px.data());
}

// Each round makes a texture, a background, a triangle, a tint and a clip from one generator with
// a fixed seed, so a failing round comes back with the same number on the next run. Adding or
// removing a random call shifts all values after it.
TEST(SoftwareTrianglesTest, DrawsWhatSdlDrawsByteForByte) {
    std::mt19937 rng(1234);
    // Corners may lie up to 40 pixels beyond any side, so triangles cross the edges of the surface
    // or miss it altogether.
    std::uniform_real_distribution<float> x(-40, kW + 40), y(-40, kH + 40), uv(0, 1),
        small(-6, 6);
    // The coin has four sides: comparing it with 0 is a chance of one in four, and below 2 is one
    // in two. The mode is cast to a blend mode, so 0 to 2 must all be modes that both ways can
    // draw.
    std::uniform_int_distribution<int> byte(0, 255), coin(0, 3), mode(0, 2);
    Surfaces s;
    ASSERT_TRUE(s.renderer);
    for (int round = 0; round < 400; ++round) {
        auto texture = RandomTexture(rng);
        // SDL works from its own upload of the same pixels, while our code reads the texture
        // directly. The upload lives for one round only.
        SDL_Texture* uploaded = SDL_CreateTextureFromSurface(s.renderer, texture->surface());
        ASSERT_TRUE(uploaded);
        const auto blend = static_cast<rt::BlendMode>(mode(rng));
        SDL_SetTextureBlendMode(uploaded, ToSdl(blend));
        // The same background both ways.
        for (int i = 0; i < kW * kH * 4; ++i)
            static_cast<std::uint8_t*>(s.sdl->pixels)[i] = static_cast<std::uint8_t>(byte(rng));
        std::memcpy(s.ours->pixels, s.sdl->pixels, static_cast<std::size_t>(kW) * kH * 4);

        rt::SoftwareTriangles::Corner k[3];
        // One triangle in four has its corners within 6 pixels of a common point instead of
        // anywhere on the surface.
        const bool tiny = coin(rng) == 0;  // slivers and specks test the edge rules
        const float cx = x(rng), cy = y(rng);
        for (auto& c : k) {
            c = {tiny ? cx + small(rng) : x(rng), tiny ? cy + small(rng) : y(rng), uv(rng), uv(rng)};
            // A random float hardly ever hits 0 or 1 exactly, so a quarter of the coordinates are
            // set there, to try the texture's very first and last texels.
            if (coin(rng) == 0) c.u = coin(rng) < 2 ? 0.0f : 1.0f;
            if (coin(rng) == 0) c.v = coin(rng) < 2 ? 0.0f : 1.0f;
        }
        // All corners on the texture's far edge make SDL read past the texture: no picture to
        // match there (our quads always span their region).
        if ((k[0].u == 1 && k[1].u == 1 && k[2].u == 1) || (k[0].v == 1 && k[1].v == 1 && k[2].v == 1))
            k[0].u = k[0].v = 0;
        // One tint in four stays white. In the others a channel has a one in four chance of being
        // 255, so full and partial channels mix.
        std::uint8_t tint[4] = {255, 255, 255, 255};
        if (coin(rng) != 0)
            for (auto& t : tint) t = static_cast<std::uint8_t>(coin(rng) == 0 ? 255 : byte(rng));
        SDL_Rect clip{0, 0, kW, kH};
        if (coin(rng) == 0) {
            // The clip may reach past the surface, such as x = 150 with a width of 100, and a
            // remainder of 0 gives an empty one.
            clip = {byte(rng) % kW, byte(rng) % kH, byte(rng) % kW, byte(rng) % kH};
            SDL_RenderSetClipRect(s.renderer, &clip);
        } else {
            // The renderer lives through all rounds and would otherwise keep the clip of an
            // earlier one.
            SDL_RenderSetClipRect(s.renderer, nullptr);
        }

        // All three vertices carry the same colour because our Draw takes a single tint for the
        // whole triangle.
        SDL_Vertex v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = {{k[i].x, k[i].y}, {tint[0], tint[1], tint[2], tint[3]}, {k[i].u, k[i].v}};
        SDL_RenderGeometry(s.renderer, uploaded, v, 3, nullptr, 0);
        // Draw calls are queued by SDL, so they must be carried out before the texture is
        // destroyed and the bytes are read.
        SDL_RenderFlush(s.renderer);
        // Our side has no notion of a missing clip here: without one it gets the full surface.
        rt::SoftwareTriangles::Draw(s.ours, {clip.x, clip.y, clip.w, clip.h}, *texture, k[0], k[1],
                                    k[2], tint, blend);
        SDL_DestroyTexture(uploaded);

        const auto* a = static_cast<const std::uint8_t*>(s.sdl->pixels);
        const auto* b = static_cast<const std::uint8_t*>(s.ours->pixels);
        // Only the first difference is kept, as a byte index that the message takes apart. Index
        // 1286 is pixel 321, which is column 1 of row 2, channel 2. The index stays -1 when all
        // bytes agree; that is harmless, since the message is built only on failure.
        int first = -1, differing = 0;
        for (int i = 0; i < kW * kH * 4; ++i)
            if (a[i] != b[i]) {
                if (first < 0) first = i;
                ++differing;
            }
        ASSERT_EQ(differing, 0) << "round " << round << ", first at pixel " << first / 4 % kW
                                << "," << first / 4 / kW << " channel " << first % 4 << ": sdl "
                                << int(a[first]) << " ours " << int(b[first]) << "; blend "
                                << int(blend) << " tint " << int(tint[0]) << "," << int(tint[1])
                                << "," << int(tint[2]) << "," << int(tint[3]) << " tex "
                                << texture->width() << "x" << texture->height() << " corners ("
                                << k[0].x << "," << k[0].y << ") (" << k[1].x << "," << k[1].y
                                << ") (" << k[2].x << "," << k[2].y << ") uv " << k[0].u << ","
                                << k[0].v << " " << k[1].u << "," << k[1].v << " " << k[2].u
                                << "," << k[2].v << " clip " << clip.x << "," << clip.y << ","
                                << clip.w << "," << clip.h << " differing " << differing;
    }
}

}  // namespace

// The renderer draws turned quads itself and whole-screen pictures of one colour as fills
// when it knows its surface; the frames must come out as SDL alone draws them.
TEST(SoftwareTrianglesTest, RendererWithItsSurfaceDrawsFramesAsSdlAlone) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(-30, 190), size(2, 90), turn(-180, 180), unit(0, 1);
    std::uniform_int_distribution<int> coin(0, 3), mode(0, 2);
    SDL_Surface* direct = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* plain = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    {
        // The third argument hands over the surface, which lets this renderer write pixels itself;
        // its partner below gets none and leaves everything to SDL. The enclosing block ends both
        // renderers and the textures before the surfaces beneath them are freed.
        rt::SdlRenderer ours(SDL_CreateSoftwareRenderer(direct), false, direct);
        rt::SdlRenderer sdl(SDL_CreateSoftwareRenderer(plain));
        std::vector<std::shared_ptr<rt::Texture>> textures;
        for (int i = 0; i < 6; ++i) textures.push_back(RandomTexture(rng));
        std::vector<std::uint8_t> one(16 * 16 * 4);
        for (std::size_t i = 0; i < one.size(); i += 4) {
            one[i] = 40;
            one[i + 1] = 90;
            one[i + 2] = 200;
            one[i + 3] = 255;
        }
        textures.push_back(rt::Texture::FromPixels(16, 16, one.data()));  // one opaque colour
        for (int frame = 0; frame < 40; ++frame) {
            // Odd frames clear to exactly the colour of the last texture. With the backdrop drawn
            // in the first two of every four frames, frame 0 lays it over another colour, frame 1
            // over its own, and frames 2 and 3 go without.
            const rt::Color clear = frame % 2 ? rt::Color{40 / 255.0f, 90 / 255.0f, 200 / 255.0f, 1}
                                              : rt::Color{0.2f, 0.3f, 0.1f, 1};
            ours.Begin(clear);
            sdl.Begin(clear);
            if (frame % 4 < 2)  // a backdrop of one colour first: over its own colour, or not
                for (rt::SdlRenderer* rr : {&ours, &sdl})
                    rr->DrawTexture(*textures.back(), rt::Quad::FromRect({-5, -5, kW + 10.0f, kH + 10.0f}));
            for (int d = 0; d < 30; ++d) {
                const auto& tex = textures[rng() % textures.size()];
                // All random values of a draw are taken before the loop over the renderers. Taken
                // inside it, the two would receive different draws and the comparison would mean
                // nothing.
                rt::Rect r{pos(rng), pos(rng), size(rng), size(rng)};
                if (coin(rng) == 0) r = {-20, -20, kW + 40.0f, kH + 40.0f};  // the whole screen
                if (coin(rng) == 0)  // unscaled: SDL's blit
                    r = {std::round(r.x), std::round(r.y), static_cast<float>(tex->width()),
                         static_cast<float>(tex->height())};
                // Half of the draws stay upright, whether they cover the whole screen, keep the
                // texture's size or have a random rect.
                const float degrees = coin(rng) < 2 ? 0.0f : turn(rng);
                rt::DrawOptions o;
                if (coin(rng) == 0) o.tint = {unit(rng), unit(rng), unit(rng), unit(rng)};
                if (coin(rng) == 0) o.opacity = unit(rng);
                // The mode is rolled only one time in three and may then come out 0 again, so
                // about 2 draws in 9 use a blend mode other than the first.
                o.blend = static_cast<rt::BlendMode>(mode(rng) == 0 ? mode(rng) : 0);
                // The source is the texture's first half in both directions. An odd side gives a
                // fractional region, 7 texels becoming 3.5, and a side of one texel is kept at 1
                // rather than 0.5.
                if (coin(rng) == 0)
                    o.source = rt::Rect{0, 0, std::max(1.0f, tex->width() / 2.0f),
                                        std::max(1.0f, tex->height() / 2.0f)};
                const bool clip = coin(rng) == 0;
                const rt::Rect clipRect{pos(rng), pos(rng), size(rng), size(rng)};
                for (rt::SdlRenderer* rr : {&ours, &sdl}) {
                    if (clip) rr->PushClipRect(clipRect);
                    // Draw 0 is the one with both flips set, since 5 and 7 next meet at 35. A
                    // pushed clip is popped for the same renderer straight away, so it never
                    // reaches the next draw.
                    rr->DrawTexture(*tex, rt::Quad::FromRect(r, degrees).Flipped(d % 5 == 0, d % 7 == 0), o);
                    if (clip) rr->PopClipRect();
                }
            }
            ours.End();
            sdl.End();
            // Both frames must be ended before their bytes are compared. A mismatch stops the test
            // at the first bad frame, as later ones would tell little more.
            ASSERT_EQ(std::memcmp(direct->pixels, plain->pixels, static_cast<std::size_t>(kW) * kH * 4), 0)
                << "frame " << frame;
        }
    }
    SDL_FreeSurface(direct);
    SDL_FreeSurface(plain);
}

// Frames that begin with the same draws as frames before them begin as a kept picture; the
// frames must still come out as SDL alone draws them when those first draws repeat, stop
// short, change, come with another clear, give way to a fill or a clip, or lose a texture.
TEST(SoftwareTrianglesTest, FramesBeginningAsBeforeDrawAsSdlAlone) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> pos(-30, 170), size(4, 90), turn(-180, 180), unit(0, 1);
    std::uniform_int_distribution<int> coin(0, 3);
    SDL_Surface* direct = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* plain = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    {
        rt::SdlRenderer ours(SDL_CreateSoftwareRenderer(direct), false, direct);
        rt::SdlRenderer sdl(SDL_CreateSoftwareRenderer(plain));
        std::vector<std::shared_ptr<rt::Texture>> textures;
        for (int i = 0; i < 5; ++i) textures.push_back(RandomTexture(rng));
        // The texture is held as an index, not a pointer, so replacing an entry of the list
        // changes what the stored draws show without touching the draws themselves.
        struct Draw {
            int texture;
            rt::Quad quad;
            rt::DrawOptions options;
        };
        // Blend mode and source stay at their defaults; only the texture, the place, the turn and
        // now and then the tint vary.
        auto randomDraw = [&] {
            Draw d{static_cast<int>(rng() % textures.size()),
                   rt::Quad::FromRect({pos(rng), pos(rng), size(rng), size(rng)},
                                      coin(rng) == 0 ? 0.0f : turn(rng)),
                   {}};
            if (coin(rng) == 0) d.options.tint = {unit(rng), unit(rng), unit(rng), unit(rng)};
            return d;
        };
        std::vector<Draw> backdrop;
        // These six draws open the frames and are repeated unchanged unless an event below alters
        // them, which gives the renderer a beginning worth keeping.
        for (int i = 0; i < 6; ++i) backdrop.push_back(randomDraw());
        const rt::Color clears[2] = {{0.2f, 0.3f, 0.1f, 1}, {0.9f, 0.8f, 0.7f, 1}};
        for (int frame = 0; frame < 120; ++frame) {
            // Three frames in four have no event, marked by -1, so that unchanged beginnings come
            // several times in a row. Otherwise one of six events is picked, about one frame in 24
            // for each.
            const int event = coin(rng) == 0 ? static_cast<int>(rng() % 6) : -1;
            // This change lasts: later frames repeat the new draw, so a picture kept from before
            // must be given up, not just passed over once.
            if (event == 0) backdrop[rng() % backdrop.size()] = randomDraw();  // one changes
            if (event == 1) {  // a texture goes, and another comes in its place
                const std::size_t k = rng() % textures.size();
                // The list holds the test's only reference, so the old texture dies here although
                // earlier frames were drawn with it. Stored draws with this index show the new
                // texture from now on.
                textures[k] = RandomTexture(rng);
            }
            // The other clear colour lasts one frame, so the next frame returns to the first
            // colour with the same draws behind it.
            const rt::Color clear = clears[event == 2 ? 1 : 0];
            // The remainder is 0 to 5, so a shortened beginning always lacks at least one of the
            // six draws and may have none.
            const std::size_t lead = event == 3 ? rng() % backdrop.size() : backdrop.size();
            ours.Begin(clear);
            sdl.Begin(clear);
            for (rt::SdlRenderer* rr : {&ours, &sdl})
                for (std::size_t i = 0; i < lead; ++i)
                    rr->DrawTexture(*textures[backdrop[i].texture], backdrop[i].quad, backdrop[i].options);
            // The half-clear red fill comes right after the repeated draws and must blend over
            // them, so they have to be on the surface by then.
            if (event == 4)
                for (rt::SdlRenderer* rr : {&ours, &sdl}) rr->FillRect({10, 10, 30, 30}, {1, 0, 0, 0.5f});
            // The clip begins after the repeated draws and holds for the four moving ones; it is
            // popped before the frame ends.
            if (event == 5)
                for (rt::SdlRenderer* rr : {&ours, &sdl}) rr->PushClipRect({20, 20, 60, 50});
            for (int i = 0; i < 4; ++i) {  // what moves
                // A fresh draw made once and given to both renderers. Unlike the backdrop it is
                // forgotten after the frame, so frames differ from here on.
                const Draw d = randomDraw();
                for (rt::SdlRenderer* rr : {&ours, &sdl})
                    rr->DrawTexture(*textures[d.texture], d.quad, d.options);
            }
            if (event == 5)
                for (rt::SdlRenderer* rr : {&ours, &sdl}) rr->PopClipRect();
            ours.End();
            sdl.End();
            ASSERT_EQ(std::memcmp(direct->pixels, plain->pixels, static_cast<std::size_t>(kW) * kH * 4), 0)
                << "frame " << frame << " event " << event;
        }
    }
    SDL_FreeSurface(direct);
    SDL_FreeSurface(plain);
}

// Triangle lists as text and nine-slice images send them: rect pairs (unscaled like glyphs,
// or stretched) on coverage and RGBA textures, tinted or not, clipped or not, with a turned
// pair now and then. The renderer copies the rects itself; the frames must not change.
TEST(SoftwareTrianglesTest, RectPairsOfTriangleListsDrawAsSdlAlone) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> pos(-30, 170), unit(0, 1), size(2, 80);
    std::uniform_int_distribution<int> coin(0, 3), byte(0, 255);
    SDL_Surface* direct = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* plain = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    {
        rt::SdlRenderer ours(SDL_CreateSoftwareRenderer(direct), false, direct);
        rt::SdlRenderer sdl(SDL_CreateSoftwareRenderer(plain));
        std::vector<std::shared_ptr<rt::Texture>> textures;
        for (int i = 0; i < 3; ++i) {
            // The three coverage textures measure 20 × 30, 37 × 35 and 54 × 40 texels.
            auto cov = rt::Texture::Create(20 + i * 17, 30 + i * 5, rt::PixelFormat::Alpha8);
            for (int y = 0; y < cov->height(); ++y)
                for (int x = 0; x < cov->width(); ++x) {
                    const int k = coin(rng);
                    // Rows are stepped by the pitch, not the width, because a row of one-byte
                    // texels may be padded at its end.
                    cov->Pixels()[y * cov->pitch() + x] =
                        static_cast<std::uint8_t>(k == 0 ? 0 : k == 1 ? 255 : byte(rng));
                }
            // The texels were written in place, so the texture must be told before a renderer uses
            // it.
            cov->MarkChanged();
            textures.push_back(cov);
            textures.push_back(RandomTexture(rng));
        }
        // Pictures of one opaque colour (white to be tinted, and another), which our copies
        // blend as fills.
        for (const std::array<std::uint8_t, 4> rgba : {std::array<std::uint8_t, 4>{255, 255, 255, 255},
                                                      std::array<std::uint8_t, 4>{40, 200, 90, 255}}) {
            // Every texel is the same and opaque, so the picture looks alike at any scale and only
            // its outline and tint matter.
            std::vector<std::uint8_t> px(9 * 7 * 4);
            for (std::size_t i = 0; i < px.size(); ++i) px[i] = rgba[i % 4];
            textures.push_back(rt::Texture::FromPixels(9, 7, px.data()));
        }
        for (int frame = 0; frame < 30; ++frame) {
            const rt::Color clear{unit(rng), unit(rng), unit(rng), 1};
            ours.Begin(clear);
            sdl.Begin(clear);
            for (int d = 0; d < 12; ++d) {
                const auto& tex = textures[rng() % textures.size()];
                std::vector<rt::Vertex> v;
                // A quarter of the lists are white. Of the others three in four are opaque, so a
                // tint with and without alpha both turn up.
                const rt::Color col = coin(rng) == 0 ? rt::Color::White()
                                                     : rt::Color{unit(rng), unit(rng), unit(rng),
                                                                 coin(rng) == 0 ? unit(rng) : 1.0f};
                // The coin is thrown anew at every check of the loop. The first quad always
                // passes, the second with 3 in 4, the third with 2 in 4 and the fourth with 1 in
                // 4, so a list has one to four quads and never a fifth.
                for (int q = 0; q < 1 + coin(rng); ++q) {
                    // Width and height are decided apart, so a quad may be unscaled in both
                    // directions, in one only or in neither.
                    const float w = coin(rng) < 2 ? static_cast<float>(tex->width()) : size(rng);
                    const float h = coin(rng) < 2 ? static_cast<float>(tex->height()) : size(rng);
                    // The origin is rounded to whole pixels, as for glyphs, while a stretched size
                    // may still end between pixels.
                    const float x = std::round(pos(rng)), y = std::round(pos(rng));
                    rt::Vec2 p[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
                    // Moving the top right corner by 3 pixels makes a skewed pair. Taking it for a
                    // rect would lose the slanted edge, so it has to be recognised and drawn as
                    // triangles.
                    if (coin(rng) == 0) p[2].x += 3;  // not a rect: triangles
                    // Screen y runs up but v runs down the texture, so the bottom corners have v =
                    // 1.
                    const rt::Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
                    // The order gives triangles 3, 2, 1 and 1, 0, 3, which share the diagonal
                    // between corners 1 and 3.
                    for (int i : {3, 2, 1, 1, 0, 3}) v.push_back({p[i], col, uv[i]});
                }
                const auto blend = coin(rng) == 0 ? rt::BlendMode::Additive : rt::BlendMode::Alpha;
                const bool clip = coin(rng) == 0;
                const rt::Rect clipRect{pos(rng), pos(rng), size(rng), size(rng)};
                for (rt::SdlRenderer* rr : {&ours, &sdl}) {
                    if (clip) rr->PushClipRect(clipRect);
                    // The whole list goes in one call, so rects and skewed pairs are mixed in it
                    // and must still be drawn in list order where they overlap.
                    rr->DrawTriangles(tex.get(), v, {}, blend);
                    if (clip) rr->PopClipRect();
                }
            }
            ours.End();
            sdl.End();
            ASSERT_EQ(std::memcmp(direct->pixels, plain->pixels, static_cast<std::size_t>(kW) * kH * 4), 0)
                << "frame " << frame;
        }
    }
    SDL_FreeSurface(direct);
    SDL_FreeSurface(plain);
}

// Round sprites skip their clear corners and holes; the pictures must not change by a value.
TEST(SoftwareTrianglesTest, SkippingClearCornersAndHolesChangesNothing) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-40, 200), turn(-180, 180), size(3, 140), unit(0, 1);
    const std::shared_ptr<rt::Sprite> sprites[] = {
        rt::ProceduralSprites::Disc({0.8f, 0.3f, 0.2f, 1}, 40),
        rt::ProceduralSprites::Ring({1, 1, 1, 1}, 50, 6), rt::ProceduralSprites::Dot({1, 1, 1, 1}, 9),
        rt::ProceduralSprites::Ring({0.2f, 0.9f, 0.4f, 1}, 31, 30)};
    // SDL draws nothing in this test. Both surfaces are filled by our own triangles, and the one
    // named sdl merely holds the picture made without skipping.
    Surfaces s;
    for (int round = 0; round < 300; ++round) {
        const rt::Texture& tex = *sprites[round % 4]->texture();
        // The footprint describes which parts of the texture may be skipped. It must come from the
        // very texture drawn, so it is taken anew whenever the sprite changes.
        const auto footprint = rt::SoftwareTriangles::FootprintOf(tex);
        const float side = size(rng);
        // The height is 0.5 to 1.5 times the width, so round sprites are also drawn as ellipses,
        // at any angle and partly off the surface.
        const rt::Quad q = rt::Quad::FromRect({pos(rng), pos(rng), side, side * (0.5f + unit(rng))}, turn(rng));
        const rt::Vec2 corner[4] = {q.bl, q.br, q.tr, q.tl};
        // The rows follow the corner order bottom left, bottom right, top right, top left, with v
        // = 1 at the bottom.
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        rt::SoftwareTriangles::Corner k[4];
        for (int i = 0; i < 4; ++i) k[i] = {corner[i].x, corner[i].y, uv[i][0], uv[i][1]};
        // Remainders of the round vary sprite, tint and blend at different paces: green drops to
        // 120 every third round, alpha to 200 every fifth, and blending is additive every seventh.
        // Round 0 has all three at once, round 1 none.
        const std::uint8_t tint[4] = {255, static_cast<std::uint8_t>(round % 3 ? 255 : 120), 255,
                                      static_cast<std::uint8_t>(round % 5 ? 255 : 200)};
        const auto blend = round % 7 ? rt::BlendMode::Alpha : rt::BlendMode::Additive;
        // Both backgrounds start at 90 in every channel, neither black nor full, so a pixel
        // wrongly skipped or wrongly drawn can show as lighter or darker.
        std::memset(s.sdl->pixels, 90, static_cast<std::size_t>(kW) * kH * 4);
        std::memset(s.ours->pixels, 90, static_cast<std::size_t>(kW) * kH * 4);
        const rt::SoftwareTriangles::Clip all{0, 0, kW, kH};
        const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& t : tris) {
            // The two calls differ only in the footprint, so any differing byte must come from the
            // skipping.
            rt::SoftwareTriangles::Draw(s.sdl, all, tex, k[t[0]], k[t[1]], k[t[2]], tint, blend);
            rt::SoftwareTriangles::Draw(s.ours, all, tex, k[t[0]], k[t[1]], k[t[2]], tint, blend,
                                        &footprint);
        }
        ASSERT_EQ(std::memcmp(s.sdl->pixels, s.ours->pixels, static_cast<std::size_t>(kW) * kH * 4), 0)
            << "round " << round;
    }
}

// Triangle lists as the user interface sends them (quads of two triangles in any corner
// order, one colour or several, the odd lone triangle): SDL copies some pairs as rects and
// fills the rest; drawn with the surface known the frames must not change.
TEST(SoftwareTrianglesTest, TriangleListsComeOutAsSdlDrawsThem) {
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> coord(-10, 170), len(1, 60), coin(0, 3), byte(0, 255);
    SDL_Surface* direct = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* plain = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    {
        rt::SdlRenderer ours(SDL_CreateSoftwareRenderer(direct), false, direct);
        rt::SdlRenderer sdl(SDL_CreateSoftwareRenderer(plain));
        auto texture = RandomTexture(rng);
        while (texture->width() < 8 || texture->height() < 8) texture = RandomTexture(rng);
        // Corner orders of the two triangles over corners 0 bl, 1 br, 2 tr, 3 tl.
        const int orders[4][6] = {{3, 2, 1, 1, 0, 3}, {0, 3, 2, 2, 1, 0}, {0, 1, 2, 0, 2, 3},
                                  {2, 3, 0, 0, 1, 2}};
        // One texture serves all frames, while the list of up to 24 triangles is built anew for
        // each.
        for (int frame = 0; frame < 30; ++frame) {
            std::vector<rt::Vertex> list;
            for (int q = 0; q < 12; ++q) {
                const float x = static_cast<float>(coord(rng)), y = static_cast<float>(coord(rng));
                float w = static_cast<float>(len(rng)), h = static_cast<float>(len(rng));
                rt::Vec2 uv[4] = {{0.1f, 0.9f}, {0.8f, 0.9f}, {0.8f, 0.2f}, {0.1f, 0.2f}};
                if (coin(rng) == 0) {  // a glyph: a whole-texel region drawn at its size
                    // The texture has at least 8 texels each way, so half and a quarter of a side
                    // are whole numbers of at least 4 and 2. A width of 13 gives a region 6 wide
                    // from texel 3, that is u from 3/13 to 9/13, drawn 6 pixels wide: one texel
                    // per pixel.
                    const float tw = static_cast<float>(texture->width()),
                                th = static_cast<float>(texture->height());
                    w = std::max(1.0f, std::floor(tw / 2));
                    h = std::max(1.0f, std::floor(th / 2));
                    const float u0 = std::floor(tw / 4) / tw, v0 = std::floor(th / 4) / th;
                    const float u1 = u0 + w / tw, v1 = v0 + h / th;
                    uv[0] = {u0, v1};
                    uv[1] = {u1, v1};
                    uv[2] = {u1, v0};
                    uv[3] = {u0, v0};
                }
                // Positions follow the same corner order as the uv array, so one index picks a
                // matching place and texel below.
                const rt::Vec2 at[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
                rt::Color c{byte(rng) / 255.0f, byte(rng) / 255.0f, byte(rng) / 255.0f,
                            coin(rng) ? 1.0f : byte(rng) / 255.0f};
                // The first two orders run clockwise and the last two the other way round. The
                // first splits the quad between corners 1 and 3, the others between 0 and 2, so
                // recognising a rect may not rely on one fixed pattern.
                const int* order = orders[coin(rng)];
                for (int i = 0; i < 6; ++i) {
                    rt::Color vc = c;
                    // Quads 4 and 9 take their red from the position in the list, not from the
                    // corner. In the first order corner 1 stands at positions 2 and 3 and so gets
                    // red 0 and then 1; such a pair cannot be copied with one colour.
                    if (q % 5 == 4) vc.r = (i % 2) ? 1.0f : 0.0f;  // corners of two colours
                    list.push_back({at[order[i]], vc, uv[order[i]]});
                }
                // Dropping the last three vertices leaves the quad's first triangle alone. Quads
                // after it no longer start at a multiple of six, so a search for pairs in fixed
                // steps of six would join triangles of different quads.
                if (coin(rng) == 0) list.resize(list.size() - 3);  // a lone triangle
            }
            ours.Begin({0.2f, 0.4f, 0.6f, 1});
            sdl.Begin({0.2f, 0.4f, 0.6f, 1});
            // The list is the frame's only draw call, so differences come from how the renderer
            // divides it into rects and triangles.
            ours.DrawTriangles(texture.get(), list);
            sdl.DrawTriangles(texture.get(), list);
            ours.End();
            sdl.End();
            ASSERT_EQ(std::memcmp(direct->pixels, plain->pixels, static_cast<std::size_t>(kW) * kH * 4), 0)
                << "frame " << frame;
        }
    }
    SDL_FreeSurface(direct);
    SDL_FreeSurface(plain);
}
