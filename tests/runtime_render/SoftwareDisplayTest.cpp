/*
 * Draws small scenes into a 200 × 100 surface in memory and reads single pixels back. The fixture
 * adds the display to the engine and a blue-backed camera to the scene, so a test sets sprites,
 * runs a frame and looks at the surface. One test skips the scene and drives the renderer itself
 * between Begin and End. Others follow a picture further: to a file and back, or from changed
 * texture pixels through the version and change record to the renderer's cached upload.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Display.h"
#include "runtime/render/SdlRenderer.h"
#include "runtime/render/SoftwareDisplay.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/Texture.h"
#include "tests/support/TempDir.h"

namespace {

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
// Lets a failed comparison print the colour as numbers.
std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

// Pixel at screen point (x, y) with y up, as the renderer's callers see it.
Rgba At(SDL_Surface* s, int x, int y) {
    // Surface rows run from the top down, so y is turned over: on 100 rows, y = 5 reads row 94.
    // The pitch steps between rows, as a row's bytes may exceed its pixels. The caller keeps x and
    // y inside the surface, for nothing is checked here.
    const auto* p = static_cast<const std::uint8_t*>(s->pixels) + (s->h - 1 - y) * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

std::shared_ptr<rt::Texture> Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, int w = 4,
                                   int h = 4) {
    std::vector<std::uint8_t> px;
    // Four bytes per pixel, alpha always 255, so what lies behind shows through only if the
    // sprite's colour lets it.
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, 255});
    return rt::Texture::FromPixels(w, h, px.data());
}

class SoftwareDisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The engine owns the display; the fixture keeps a plain pointer, valid as long as the
        // engine lives.
        display = &engine.AddSystem(std::make_unique<rt::SoftwareDisplay>(200, 100));
        auto* camObj = scene.CreateObject("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->transform().SetPosition({0, 0, -10});
        camera = camObj->AddComponent<rt::Camera>();
        // Ten units fit the height and twenty the width, so the world's origin lands on screen
        // point (100, 50).
        camera->SetHalfHeight(5);  // 10 pixels per unit on a 100-pixel-high surface
        camera->SetBackgroundColor({0, 0, 1, 1});
    }

    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.02)};
    rt::Scene& scene = engine.scene();
    rt::SoftwareDisplay* display = nullptr;
    rt::Camera* camera = nullptr;
};

TEST_F(SoftwareDisplayTest, RedSpriteInTheMiddleOverBackground) {
    EXPECT_EQ(rt::Screen::width(), 200);
    EXPECT_EQ(rt::Screen::height(), 100);
    auto* sr = scene.CreateObject("Red")->AddComponent<rt::SpriteRenderer>();
    // 20 × 20 texture pixels at 10 per unit: 2 × 2 units = 20 × 20 screen pixels.
    sr->SetSprite(rt::Sprite::Create(Solid(255, 0, 0, 20, 20), {}, {0.5f, 0.5f}, 10));
    engine.Frame();
    SDL_Surface* s = display->surface();
    EXPECT_EQ(At(s, 100, 50), (Rgba{255, 0, 0, 255}));
    // The sprite covers 90 to 110 across and 40 to 60 up. This probe and the next lie just inside
    // two opposite corners, so a picture too small or shifted by a few pixels fails.
    EXPECT_EQ(At(s, 91, 41), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(s, 108, 58), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(s, 5, 5), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(s, 100, 75), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(At(s, 130, 50), (Rgba{0, 0, 255, 255}));

    // Half opacity over blue blends; moving the object moves the picture.
    sr->SetColor({1, 1, 1, 0.5f});
    // Five units left are 50 pixels, so the centre moves from 100 to 50 and the old place must
    // show background again.
    sr->transform().SetPosition({-5, 0, 0});
    engine.Frame();
    const Rgba mixed = At(s, 50, 50);
    // Half of 255 is 127.5 for both red and blue; the tolerance of 2 leaves room for rounding in
    // the opacity and in the blend.
    EXPECT_NEAR(mixed.r, 128, 2);
    EXPECT_NEAR(mixed.b, 128, 2);
    EXPECT_EQ(At(s, 100, 50), (Rgba{0, 0, 255, 255}));
}

TEST_F(SoftwareDisplayTest, RotatedQuadsClipAndTextureSourceRegions) {
    rt::Renderer& r = *display->renderer();
    // No camera takes part here: the coordinates are screen pixels with y up, and the test itself
    // must open and close the frame.
    r.Begin(rt::Color::Black());
    // Left half of a two-colour texture drawn through a rotated quad.
    std::vector<std::uint8_t> px;
    // The left eight columns are green and the right eight red, so any red at the probes would
    // mean the source region was ignored.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            px.insert(px.end(),
                      {std::uint8_t(x < 8 ? 0 : 255), std::uint8_t(x < 8 ? 255 : 0), 0, 255});
    auto tex = rt::Texture::FromPixels(16, 8, px.data());
    rt::DrawOptions o;
    o.source = rt::Rect{0, 0, 8, 8};
    // The quad is 40 wide about (50, 50), so its half diagonal is 20 × 1.414 = 28.3 and the top
    // reaches 78.3. Point (32, 32) is 18 + 18 = 36 away along the axes, more than 28.3, and so
    // lies outside.
    r.DrawTexture(*tex, rt::Rect{30, 30, 40, 40}, 45, {0.5f, 0.5f}, o);
    // A fill cut by a clip rect.
    r.PushClipRect({150, 0, 50, 50});
    r.PushClipRect({100, 0, 70, 100});  // nested: only 150..170 remains
    // Both clips leave 150 to 170 across and 0 to 50 up. The four probes below take one point
    // inside, one on either side and one above.
    r.FillRect({100, 0, 100, 100}, {1, 1, 1, 1});
    r.PopClipRect();
    r.PopClipRect();
    // An untextured mesh triangle with its own vertex colours, in the top-right corner.
    const rt::Vertex tri[3] = {{{120, 60}, {1, 0, 1, 1}, {}},
                               {{190, 60}, {1, 0, 1, 1}, {}},
                               {{190, 95}, {1, 0, 1, 1}, {}}};
    r.DrawTriangles(nullptr, tri);
    r.End();

    SDL_Surface* s = display->surface();
    EXPECT_EQ(At(s, 50, 50), (Rgba{0, 255, 0, 255})) << "only the green half is the source";
    EXPECT_EQ(At(s, 50, 76), (Rgba{0, 255, 0, 255})) << "the 45° diamond reaches up to 50 + 28";
    EXPECT_EQ(At(s, 32, 32), (Rgba{0, 0, 0, 255})) << "the rect's corner is outside the diamond";
    EXPECT_EQ(At(s, 160, 20), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(At(s, 140, 20), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(s, 180, 20), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(s, 160, 55), (Rgba{0, 0, 0, 255}));
    // The hypotenuse climbs 35 over 70 pixels, half a pixel per column. At x = 180 it stands at
    // 90, so 65 is inside; at x = 130 it stands at 65, so 90 is outside.
    EXPECT_EQ(At(s, 180, 65), (Rgba{255, 0, 255, 255})) << "inside the mesh triangle";
    EXPECT_EQ(At(s, 130, 90), (Rgba{0, 0, 0, 255})) << "above its hypotenuse";
}

TEST_F(SoftwareDisplayTest, ScreenshotLoadsBackWithTheSurfaceSize) {
    brimo::test::TempDir dir;
    engine.Frame();
    EXPECT_EQ(display->framesDrawn(), 1);
    display->SetAutoDraw(false);
    engine.Frame();
    EXPECT_EQ(display->framesDrawn(), 1) << "auto-draw off: the loop leaves the surface alone";
    display->DrawNow();
    EXPECT_EQ(display->framesDrawn(), 2);
    const auto file = dir / "shot.png";
    ASSERT_TRUE(display->SaveScreenshot(file));
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 200);
    EXPECT_EQ(loaded->h, 100);
    auto back = rt::Texture::FromSurface(loaded);
    // The loaded surface stays the test's to free. The pixel is read only afterwards, so the
    // texture must not depend on that surface.
    SDL_FreeSurface(loaded);
    const rt::Color c = back->GetPixel(10, 10);
    EXPECT_EQ(c, (rt::Color{0, 0, 1, 1})) << "the picture is the drawn background";

    // A display that draws nothing has no picture to save and must report failure.
    EXPECT_FALSE(rt::NullDisplay().SaveScreenshot(dir / "none.png"));
}

TEST_F(SoftwareDisplayTest, TexturesUploadOncePerVersionAndLeaveWithTheTexture) {
    // The cast is unchecked and relies on the software display using an SdlRenderer.
    auto* sdl = static_cast<rt::SdlRenderer*>(display->renderer());
    auto tex = Solid(255, 0, 0);
    auto* sr = scene.CreateObject("S")->AddComponent<rt::SpriteRenderer>();
    sr->SetSprite(rt::Sprite::Create(tex, {}, {0.5f, 0.5f}, 1));
    engine.Frame();
    // Only the difference counts: a second frame with the same texture must add no upload.
    const std::size_t cached = sdl->cachedTextureCount();
    engine.Frame();
    EXPECT_EQ(sdl->cachedTextureCount(), cached);

    // Change the pixels in place: the next frame shows the new colour.
    std::uint8_t* p = tex->Pixels();
    for (int i = 0; i < 16; ++i) {
        p[i * 4 + 0] = 0;
        p[i * 4 + 1] = 255;
    }
    // The pixels were written through a plain pointer, so this call is what tells the renderer
    // that its upload is out of date.
    tex->MarkChanged();
    engine.Frame();
    EXPECT_EQ(At(display->surface(), 100, 50), (Rgba{0, 255, 0, 255}));

    // The sprite shares the texture, so both it and the test's own pointer must go before the
    // texture dies. The count must then fall at once, with no frame in between.
    sr->SetSprite(nullptr);
    tex.reset();
    EXPECT_EQ(sdl->cachedTextureCount(), cached - 1) << "a dead texture's upload is freed";
}

}  // namespace

TEST_F(SoftwareDisplayTest, CoverageDrawsAsTintedWhiteAndChangedRegionsReachTheScreen) {
    // Eight texels in a row, the left four covered: drawn 80 × 10 pixels, tinted red.
    auto tex = rt::Texture::Create(8, 1, rt::PixelFormat::Alpha8);
    ASSERT_EQ(tex->bytesPerPixel(), 1);
    // Point filtering keeps the step from covered to clear sharp. The picture spans 60 to 140 with
    // the step at 100, so the probes at 75 and 125 see one texel each.
    tex->SetFilterMode(rt::FilterMode::Point);
    for (int x = 0; x < 4; ++x) tex->Pixels()[x] = 255;
    tex->MarkChanged();
    EXPECT_EQ(tex->GetPixel(0, 0), (rt::Color{1, 1, 1, 1}));
    EXPECT_EQ(tex->GetPixel(4, 0).a, 0);
    auto* sr = scene.CreateObject("S")->AddComponent<rt::SpriteRenderer>();
    sr->SetSprite(rt::Sprite::Create(tex, {}, {0.5f, 0.5f}, 1));
    sr->SetColor({1, 0, 0, 1});
    engine.Frame();
    EXPECT_EQ(At(display->surface(), 75, 50), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(display->surface(), 125, 50), (Rgba{0, 0, 255, 255}));

    // A region changed in place shows in the next frame, here half covered.
    const std::uint32_t before = tex->version();
    for (int x = 4; x < 8; ++x) tex->Pixels()[x] = 128;
    tex->MarkChanged(rt::Rect(4, 0, 4, 1));
    ASSERT_TRUE(tex->ChangesSince(before));
    EXPECT_EQ(tex->ChangesSince(before)->size(), 1u);
    engine.Frame();
    // Coverage 128 of 255 is 0.502: red rises to about 128 and the blue behind falls to about 127.
    const Rgba half = At(display->surface(), 125, 50);
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_NEAR(half.b, 127, 2);
    EXPECT_EQ(At(display->surface(), 75, 50), (Rgba{255, 0, 0, 255}));

    // Growing keeps the pixels at the top left; a back end then takes the whole texture.
    const std::uint32_t small = tex->version();
    // A list of regions cannot describe a change of size, so asking for the changes since the old
    // version must give no answer at all.
    ASSERT_TRUE(tex->Resize(16, 2));
    EXPECT_FALSE(tex->ChangesSince(small));
    EXPECT_EQ(tex->GetPixel(0, 0).a, 1);
    EXPECT_NEAR(tex->GetPixel(5, 0).a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(tex->GetPixel(15, 1).a, 0);

    // Too many region changes for the record: the whole texture again.
    const std::uint32_t old = tex->version();
    for (int i = 0; i < 300; ++i) tex->MarkChanged(rt::Rect(0, 0, 1, 1));
    EXPECT_FALSE(tex->ChangesSince(old));
    // The record is bounded but keeps the latest changes: 300 steps back is too far, ten steps
    // back is still answered.
    EXPECT_TRUE(tex->ChangesSince(tex->version() - 10));
}
