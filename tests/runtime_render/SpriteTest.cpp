/*
 * Checks how sprites come by their pixels: shapes built from "proc:" names, textures painted on
 * demand, and a PNG found under the asset root. Images are judged by a few sampled pixels and
 * their size, while the painting test counts callback runs to compare what two threads did. The
 * asset root, the sprite cache, the log switch and the pending paints are reached through static
 * calls and outlive a test, so tests that change the root or the switch set them back.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "runtime/assets/Assets.h"
#include "runtime/log/Log.h"
#include "runtime/render/ProceduralSprites.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/Texture.h"
#include "tests/support/TempDir.h"

namespace {

TEST(ProceduralSpriteTest, DiscIsOpaqueInsideTransparentInTheCornersAndShaded) {
    auto disc = rt::ProceduralSprites::Disc({1, 0.5f, 0, 1}, 32);
    ASSERT_TRUE(disc);
    const rt::Texture& t = *disc->texture();
    const int n = t.width();
    EXPECT_EQ(n, t.height());
    // A radius of 32 needs at least 64 pixels across; a margin may add more, as radius 20 gives 42
    // in the named shapes below.
    EXPECT_GE(n, 64);
    // The point (4, 4) is inside the square but outside the circle: in a 66 pixel texture it lies
    // about 41 from the centre, beyond the radius of 32.
    for (auto [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}, {4, 4}})
        EXPECT_EQ(t.GetPixel(x, y).a, 0) << x << "," << y;
    EXPECT_EQ(t.GetPixel(n / 2, n / 2).a, 1);
    EXPECT_GT(t.GetPixel(n / 2, 1).a, 0.3f) << "the disc reaches the edge of its radius";
    // Lit from the upper left: that side is brighter than the lower right; the rim is darker.
    const rt::Color upperLeft = t.GetPixel(n / 2 - 8, n / 2 - 8),
                    lowerRight = t.GetPixel(n / 2 + 8, n / 2 + 8);
    EXPECT_GT(upperLeft.g, lowerRight.g);
    // The slack of 0.01 lets both reds be equal, as red may be at its full value in both places.
    EXPECT_LT(t.GetPixel(n - 3, n / 2).r, t.GetPixel(n / 2, n / 2).r + 0.01f);
    EXPECT_FLOAT_EQ(disc->worldSize().x, n / 100.0f);
}

// A painted texture is painted once, when something first needs its pixels, whether the
// main thread or a worker running PaintPending comes first; one that dies first never is.
TEST(PaintedTextureTest, PaintsOnceWhenFirstNeededOnEitherThread) {
    // The counter is shared with the paint callback so it can be read after the texture is gone,
    // and atomic because the callback may run on the worker.
    struct Probe {
        std::shared_ptr<rt::Texture> texture;
        std::shared_ptr<std::atomic<int>> paints = std::make_shared<std::atomic<int>>(0);
    };
    auto make = [](int shade) {
        Probe p;
        p.texture = rt::Texture::Painted(3, 2, [paints = p.paints, shade](std::uint8_t* px) {
            ++*paints;
            // Each byte is shade plus its offset, so a read value tells which byte it came from;
            // the largest, 99 + 23 = 122, still fits a byte.
            for (int i = 0; i < 3 * 2 * 4; ++i) px[i] = static_cast<std::uint8_t>(shade + i);
        });
        return p;
    };

    Probe lazy = make(10);
    ASSERT_TRUE(lazy.texture);
    EXPECT_EQ(lazy.texture->width(), 3);
    EXPECT_EQ(lazy.texture->height(), 2);
    EXPECT_EQ(*lazy.paints, 0) << "nothing needed the pixels yet";
    EXPECT_TRUE(rt::Texture::PaintsPending());
    // Pixel (1, 1) is the fifth of a 3 wide image, so its green is byte 4 * 4 + 1 = 17 and holds
    // 27.
    EXPECT_EQ(lazy.texture->GetPixel(1, 1).g, (10 + 4 * 4 + 1) / 255.0f);
    EXPECT_EQ(lazy.texture->Pixels()[0], 10);
    EXPECT_EQ(*lazy.paints, 1);

    std::atomic<bool> stop{true};
    // No check reads these pixels, so the count of 1 at the end can come only from the second
    // PaintPending call.
    Probe waiting = make(20);
    rt::Texture::PaintPending(stop);
    EXPECT_EQ(*waiting.paints, 0) << "a stopped worker paints nothing";

    // A worker and the main thread reach for the same textures at once.
    std::vector<Probe> many;
    for (int i = 0; i < 64; ++i) many.push_back(make(i));
    Probe dies = make(99);
    auto diesPaints = dies.paints;
    dies.texture.reset();
    stop = false;
    std::thread worker([&stop] { rt::Texture::PaintPending(stop); });
    for (int i = 63; i >= 0; --i)
        EXPECT_EQ(many[static_cast<std::size_t>(i)].texture->Pixels()[5], i + 5);
    // The counts are final only after the join, since the worker may still be painting.
    worker.join();
    for (const Probe& p : many) EXPECT_EQ(*p.paints, 1);
    EXPECT_EQ(*waiting.paints, 1);
    EXPECT_EQ(*diesPaints, 0) << "destroyed before anyone needed it";
    EXPECT_FALSE(rt::Texture::PaintsPending());
}

TEST(ProceduralSpriteTest, NamesBuildTheirShapesAndAreCached) {
    struct Case {
        const char* name;
        int w, h;
    };
    // Disc, ring and shard carry two extra pixels each way, so radius 20 gives 2 * 20 + 2 = 42;
    // the rect keeps exactly 40 by 20.
    const Case cases[] = {
        {"proc:disc?color=#FF8800&radius=20", 42, 42},     {"proc:ring?radius=10&width=3", 22, 22},
        {"proc:shard?length=30&width=10", 32, 12},         {"proc:dot", 34, 34},
        {"proc:rect?width=40&height=20&radius=6", 40, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = rt::Sprite::Load(c.name);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->texture()->width(), c.w);
        EXPECT_EQ(s->texture()->height(), c.h);
        EXPECT_EQ(s->name(), c.name);
        EXPECT_EQ(rt::Sprite::Load(c.name), s) << "same name, same sprite";
    }
    auto rect = rt::Sprite::Load("proc:rect?width=40&height=20&radius=6");
    EXPECT_EQ(rect->border(), (rt::SpriteBorder{6, 6, 6, 6}));
    EXPECT_EQ(rect->texture()->GetPixel(0, 0).a, 0) << "rounded corner";
    EXPECT_EQ(rect->texture()->GetPixel(20, 10).a, 1);
    auto ppu = rt::Sprite::Load("proc:disc?radius=10&ppu=22");
    EXPECT_FLOAT_EQ(ppu->pixelsPerUnit(), 22);
}

TEST(SpriteTest, PngAssetLoadsWholeImageWithCentrePivot) {
    brimo::test::TempDir dir;
    std::filesystem::create_directories(dir / "Ball");
    // Null pixels start the image transparent, which the check of pixel (1, 0) relies on.
    auto tex = rt::Texture::FromPixels(30, 20, nullptr);
    tex->Pixels()[0] = 255;
    tex->Pixels()[3] = 255;  // top-left pixel opaque red
    ASSERT_EQ(IMG_SavePNG(tex->surface(), (dir / "Ball" / "77.png").string().c_str()), 0);

    const std::filesystem::path oldRoot = rt::Assets::Root();
    rt::Assets::SetRoot(dir.path());
    auto s = rt::Sprite::Load("Ball/77");
    // Restored before the ASSERT, which would leave the test on failure and keep the temporary
    // root for later tests.
    rt::Assets::SetRoot(oldRoot);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->rect(), (rt::Rect{0, 0, 30, 20}));
    EXPECT_EQ(s->pivot(), (rt::Vec2{0.5f, 0.5f}));
    EXPECT_FLOAT_EQ(s->worldSize().x, 0.3f);
    EXPECT_EQ(s->texture()->GetPixel(0, 0), (rt::Color{1, 0, 0, 1}));
    EXPECT_EQ(s->texture()->GetPixel(1, 0).a, 0);
    // The cache would otherwise go on answering "Ball/77" with a sprite from this test's folder.
    rt::Sprite::ClearCache();
}

TEST(ProceduralSpriteTest, MalformedNamesAndMissingAssetsGiveNothing) {
    rt::Log::SetOutputEnabled(false);
    for (const char* bad : {"proc:hexagon", "proc:disc?color=orange", "proc:disc?radius=big",
                            "proc:disc?radius", "NoSuchFolder/NoSuchSprite", ""})
        EXPECT_EQ(rt::Sprite::Load(bad), nullptr) << bad;
    rt::Log::SetOutputEnabled(true);
    rt::Color c;
    EXPECT_TRUE(rt::ProceduralSprites::ParseHexColor("#10203040", c));
    // The last two hex digits are alpha: 0x40 is 64, so about 0.251.
    EXPECT_NEAR(c.a, 0x40 / 255.0f, 1e-6f);
}

}  // namespace
