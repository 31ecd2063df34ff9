/*
 * Checks how an orthographic camera converts between screen pixels and world units, and which
 * camera counts as the main one. The conversion tests set the global screen size first, since the
 * visible width follows from it, then compare corners and round trips with values worked out by
 * hand. The selection test changes tags, activity and lifetime step by step, each step building on
 * the state left by the one before.
 */
#include <gtest/gtest.h>

#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/render/Camera.h"

namespace {

class CameraTest : public ::testing::Test {
  protected:
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.02)};
    rt::Scene& scene = engine.scene();

    rt::Camera* MakeCamera(const char* name, float size, rt::Vec3 pos) {
        auto* o = scene.CreateObject(name);
        o->transform().SetPosition(pos);
        auto* c = o->AddComponent<rt::Camera>();
        // Half the visible height in world units; the width is not set but follows from the shape
        // of the screen.
        c->SetHalfHeight(size);
        return c;
    }
};

struct ScreenCase {
    int w, h;
    float size;
    rt::Vec3 cam;
};

TEST_F(CameraTest, ScreenWorldRoundTripAndCornersForSeveralScreens) {
    const ScreenCase cases[] = {
        {540, 960, 5, {0, 0, -10}},   {1080, 1920, 9.6f, {0, 0, -10}},
        {1536, 2048, 6, {0, 0, -10}}, {720, 1600, 8, {1.5f, -2, -10}},
        {1920, 1080, 5, {0, 3, -5}},  {1, 1, 1, {0, 0, 0}},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " size " << c.size);
        rt::Screen::SetSize(c.w, c.h);
        rt::Camera* cam = MakeCamera("Cam", c.size, c.cam);
        // For 540 × 960 at size 5 this is 5 × 540 / 960 = 2.8125 units on either side of the
        // camera.
        const float halfW = c.size * c.w / c.h;

        // Corners and centre land where an orthographic view puts them.
        const rt::Vec3 tr =
            cam->ScreenToWorld({static_cast<float>(c.w), static_cast<float>(c.h), 0});
        EXPECT_NEAR(tr.x, c.cam.x + halfW, 1e-4f);
        EXPECT_NEAR(tr.y, c.cam.y + c.size, 1e-4f);
        EXPECT_FLOAT_EQ(tr.z, c.cam.z);
        const rt::Vec3 bl = cam->ScreenToWorld({0, 0, 10});
        EXPECT_NEAR(bl.x, c.cam.x - halfW, 1e-4f);
        EXPECT_NEAR(bl.y, c.cam.y - c.size, 1e-4f);
        EXPECT_FLOAT_EQ(bl.z, c.cam.z + 10) << "screen z is the distance in front of the camera";

        // The third point lies outside some of the screens, for example above the 960 pixels of
        // the first, so the conversion must carry on past the edges instead of clamping.
        for (rt::Vec3 p : {rt::Vec3{0, 0, 0}, rt::Vec3{c.w * 0.25f, c.h * 0.8f, 10},
                           rt::Vec3{13.5f, 977.25f, 3}}) {
            const rt::Vec3 back = cam->WorldToScreen(cam->ScreenToWorld(p));
            EXPECT_NEAR(back.x, p.x, 1e-3f);
            EXPECT_NEAR(back.y, p.y, 1e-3f);
            EXPECT_NEAR(back.z, p.z, 1e-5f);
            const rt::Vec3 tl = cam->WorldToScreenTopLeft(cam->ScreenToWorld(p));
            EXPECT_NEAR(tl.y, c.h - p.y, 1e-3f) << "top-left variant flips y";
            // Undoing the flip must lead to the same world point as the direct route.
            const rt::Vec3 w2 = cam->ScreenTopLeftToWorld(tl);
            const rt::Vec3 w1 = cam->ScreenToWorld(p);
            EXPECT_NEAR(w2.x, w1.x, 1e-4f);
            EXPECT_NEAR(w2.y, w1.y, 1e-4f);
        }
        // Destroyed at once because no frame runs in this test, and an ordinary Destroy would stay
        // pending.
        scene.DestroyAtOnce(&cam->object());
    }
}

TEST_F(CameraTest, BoardCameraMapsTopRightCornerToHalfExtents) {
    // A board camera on x = 0: the screen's top-right corner gives (W, H) and the left edge
    // sits at -W, so walls measured from it are symmetric.
    rt::Screen::SetSize(600, 1000);
    rt::Camera* cam = MakeCamera("Main Camera", 5, {0, 0, -10});
    const rt::Vec3 corner = cam->ScreenToWorld({600, 1000, 0});
    // Half the width is 5 × 600 / 1000 = 3 units, and 1000 pixels over 10 units make 100 pixels a
    // unit, so world x = 0 falls on pixel 300.
    EXPECT_FLOAT_EQ(corner.x, 3);
    EXPECT_FLOAT_EQ(corner.y, 5);
    EXPECT_FLOAT_EQ(cam->ScreenToWorld({0, 500, 0}).x, -3);
    EXPECT_FLOAT_EQ(cam->WorldToScreen({0, 0, 0}).x, 300);
}

TEST_F(CameraTest, MainPrefersTaggedCameraThenFirstEnabled) {
    EXPECT_EQ(rt::Camera::main(), nullptr);
    rt::Camera* first = MakeCamera("A", 5, {});
    rt::Camera* second = MakeCamera("B", 5, {});
    // Neither camera has the tag yet, so the one made first wins.
    EXPECT_EQ(rt::Camera::main(), first);
    second->object().SetTag("MainCamera");
    EXPECT_EQ(rt::Camera::main(), second);
    second->object().SetActive(false);
    EXPECT_EQ(rt::Camera::main(), first) << "an inactive camera is not main";
    // The tagged camera is still inactive at this point, so no candidate remains.
    first->SetEnabled(false);
    EXPECT_EQ(rt::Camera::main(), nullptr);
    // Active again, the tagged camera would be main; the first one stays disabled, so the null
    // below can only come from the pending destruction.
    second->object().SetActive(true);
    scene.Destroy(&second->object());
    EXPECT_EQ(rt::Camera::main(), nullptr) << "destruction pending counts as gone";
    engine.Frame();
    EXPECT_EQ(rt::Camera::main(), nullptr);
}

}  // namespace
