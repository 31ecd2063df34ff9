/*
 * Feeds made-up SDL events to a real window and checks the input state, pictures, focus callbacks
 * and quit request that result. The window tests push events into SDL's queue, run engine.Frame()
 * to have them handled, then read the outcome through rt::Input, the engine or the display;
 * nothing pushed shows before that frame. Window size and screen size are separate things here:
 * the screen stays 300 by 500 while the window may grow around it. The letterbox test checks the
 * fitting arithmetic alone, without a window.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/input/Input.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/SdlRenderer.h"
#include "runtime/render/WindowDisplay.h"
#include "tests/support/TempDir.h"

namespace {

// Runs on SDL's dummy video driver (the tests' environment): a real window object and event
// queue with nothing on screen.
class WindowDisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::WindowDisplay::Options o;
        o.width = 300;
        o.height = 500;
        o.vsync = false;
        // The engine owns the display, so this pointer is good for as long as the fixture's engine
        // lives.
        display = &engine.AddSystem(std::make_unique<rt::WindowDisplay>(o));
        // A skip in SetUp also keeps the test body from running, so the tests can use display
        // without checking it.
        if (!display->ok()) GTEST_SKIP() << "no SDL video driver here";
    }

    // SDL copies the event into its queue and returns 1 when it was added, so callers may change
    // and push the same event again.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    SDL_Event Event(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        // Mouse, key, text and window events hold windowID at the same place in the union, so one
        // write through e.window serves them all.
        if (display && display->window()) e.window.windowID = SDL_GetWindowID(display->window());
        return e;
    }

    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.02)};
    rt::WindowDisplay* display = nullptr;
};

TEST_F(WindowDisplayTest, EventsFeedInputWithBottomLeftOrigin) {
    EXPECT_EQ(rt::Screen::width(), 300);
    EXPECT_EQ(rt::Screen::height(), 500);

    rt::Display::StartTextInput(rt::Rect{10, 10, 100, 30});  // typed text arrives only while on
    EXPECT_TRUE(rt::Display::IsTextInputActive());
    SDL_Event down = Event(SDL_MOUSEBUTTONDOWN);
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 20;
    Push(down);
    SDL_Event key = Event(SDL_KEYDOWN);
    key.key.keysym.sym = SDLK_s;
    Push(key);
    SDL_Event text = Event(SDL_TEXTINPUT);
    // The event holds its text as UTF-8 in a fixed array of 32 bytes; these two characters take
    // six and a terminator.
    std::strcpy(text.text.text, "你好");
    Push(text);
    engine.Frame();
    EXPECT_TRUE(rt::Input::GetMouseButtonDown());
    // The window is 500 high, so y 20 from the top becomes 500 - 20 = 480 from the bottom.
    EXPECT_EQ(rt::Input::mousePosition(), (rt::Vec2{10, 480}))
        << "y flipped to a bottom-left origin";
    EXPECT_TRUE(rt::Input::GetKeyDown(rt::KeyCode::S));
    EXPECT_EQ(rt::Input::inputString(), "你好");

    SDL_Event edit = Event(SDL_TEXTEDITING);
    std::strcpy(edit.edit.text, "ni");
    Push(edit);
    SDL_Event up = Event(SDL_MOUSEBUTTONUP);
    up.button.button = SDL_BUTTON_LEFT;
    up.button.x = 200;
    up.button.y = 500;
    Push(up);
    engine.Frame();
    // Down is true only in the frame that handled the press, and this second frame handled the
    // release.
    EXPECT_FALSE(rt::Input::GetMouseButtonDown());
    EXPECT_TRUE(rt::Input::GetMouseButtonUp());
    EXPECT_EQ(rt::Input::mousePosition(), (rt::Vec2{200, 0}));
    EXPECT_EQ(rt::Input::compositionString(), "ni");
    rt::Display::StopTextInput();
    EXPECT_FALSE(rt::Display::IsTextInputActive());
}

TEST_F(WindowDisplayTest, AResizedWindowKeepsItsScreenAndMapsThePointerThroughTheBars) {
    // Doubling both sides keeps the shape, so this step mainly finds out whether the driver
    // resizes at all.
    SDL_SetWindowSize(display->window(), 600, 1000);
    engine.Frame();
    int ow = 0, oh = 0;
    // SDL does not allow a window's surface to be combined with a renderer, so the size is read
    // from whichever one the window uses.
    if (SDL_Renderer* r = SDL_GetRenderer(display->window()))
        SDL_GetRendererOutputSize(r, &ow, &oh);
    else if (SDL_Surface* shown = SDL_GetWindowSurface(display->window()))
        ow = shown->w, oh = shown->h;
    if (ow != 600 || oh != 1000) GTEST_SKIP() << "this video driver does not resize";
    EXPECT_EQ(rt::Screen::width(), 300) << "the game's screen stays";
    EXPECT_EQ(rt::Screen::height(), 500);

    SDL_SetWindowSize(display->window(), 1000, 500);  // wide: bars left and right
    engine.Frame();
    struct Case {
        rt::Vec2 window, screen;
    };
    // At 1000 by 500 the height limits the scale to 1, so the screen covers x 350 to 650. Window x
    // 500 maps to 500 - 350 = 150, and x 100, in the left bar, maps to -250 without being clamped.
    for (const Case& c : {Case{{350, 0}, {0, 500}}, Case{{650, 500}, {300, 0}},
                          Case{{500, 250}, {150, 250}}, Case{{100, 250}, {-250, 250}}}) {
        SDL_Event move = Event(SDL_MOUSEMOTION);
        move.motion.x = static_cast<Sint32>(c.window.x);
        move.motion.y = static_cast<Sint32>(c.window.y);
        Push(move);
        engine.Frame();
        EXPECT_EQ(rt::Input::mousePosition(), c.screen) << c.window.x << "," << c.window.y;
    }
    SDL_Event touch = Event(SDL_FINGERDOWN);
    // Finger positions are fractions of the window: 0.5 of 1000 is x 500, which maps to 150, and
    // 0.1 of 500 is 50 from the top, which maps to 450.
    touch.tfinger.x = 0.5f;
    touch.tfinger.y = 0.1f;
    Push(touch);
    engine.Frame();
    EXPECT_EQ(rt::Input::mousePosition(), (rt::Vec2{150, 450}));

    brimo::test::TempDir dir;
    ASSERT_TRUE(display->SaveScreenshot(dir / "resized.png"));
    SDL_Surface* shot = IMG_Load((dir / "resized.png").string().c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 300) << "a screenshot is the game's screen, without bars";
    EXPECT_EQ(shot->h, 500);
    SDL_FreeSurface(shot);
}

TEST(LetterboxTest, TheScreenFillsOneSideAndIsCentredOnTheOther) {
    struct Case {
        rt::Vec2 output;
        rt::Rect box;
    };
    // The smaller of the two ratios sets the scale. For 1280 by 720 it is 720 / 960 = 0.75, so the
    // box is 405 wide and its left edge, 437.5, is cut to 437. For 1080 by 3000 it is 2, leaving
    // 1080 spare rows, half of them above.
    for (const Case& c : {Case{{540, 960}, {0, 0, 540, 960}}, Case{{800, 960}, {130, 0, 540, 960}},
                          Case{{1280, 720}, {437, 0, 405, 720}},
                          Case{{1080, 3000}, {0, 540, 1080, 1920}}})
        EXPECT_EQ(rt::SdlRenderer::FitLetterbox({540, 960}, c.output), c.box)
            << c.output.x << " x " << c.output.y;
}

// Without an accelerated renderer (the dummy driver has none) frames are drawn off screen and
// shown as pictures, and a frame equal to the last one shown is not shown again.
TEST_F(WindowDisplayTest, WithoutAGpuAFrameIsShownOnlyWhenItDiffers) {
    if (!display->showsPictures()) GTEST_SKIP() << "this video driver draws on a GPU";
    // The test adds nothing but a camera, so a new background colour is what makes a frame differ.
    auto* camObj = engine.scene().CreateObject("Camera");
    camObj->SetTag("MainCamera");
    auto* cam = camObj->AddComponent<rt::Camera>();
    cam->SetBackgroundColor({0, 0, 1, 1});
    engine.Frame();
    // Later checks count from this value, so it does not matter how many pictures the first frame
    // took.
    const long first = display->picturesShown();
    EXPECT_GE(first, 1);
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(display->picturesShown(), first) << "the same frame twice";

    cam->SetBackgroundColor({1, 0, 0, 1});
    engine.Frame();
    EXPECT_EQ(display->picturesShown(), first + 1);
    SDL_Surface* shown = SDL_GetWindowSurface(display->window());
    ASSERT_NE(shown, nullptr);
    Uint8 r = 0, g = 0, b = 0;
    // Reads the top-left pixel; the cast needs a surface with four bytes a pixel, and SDL_GetRGB
    // sorts out the channel order.
    SDL_GetRGB(*static_cast<const Uint32*>(shown->pixels), shown->format, &r, &g, &b);
    EXPECT_EQ(r, 255) << "the window shows the new frame";
    EXPECT_EQ(b, 0);

    // The colour is unchanged since the last frame, so one more picture can only be due to the
    // expose event.
    SDL_Event exposed = Event(SDL_WINDOWEVENT);
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    Push(exposed);
    engine.Frame();
    EXPECT_EQ(display->picturesShown(), first + 2) << "a window that lost its pixels gets them again";
}

TEST_F(WindowDisplayTest, FocusCallbacksAndQuit) {
    int gained = 0, lost = 0;
    display->AddFocusGainedListener([&] { ++gained; });
    const int id = display->AddFocusLostListener([&] { ++lost; });
    SDL_Event focus = Event(SDL_WINDOWEVENT);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Push(focus);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
    engine.Frame();
    EXPECT_EQ(gained, 1);
    EXPECT_EQ(lost, 1);
    display->RemoveFocusListener(id);
    // The event still says focus lost, so a listener left in place would raise the count to 2.
    Push(focus);
    engine.Frame();
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(engine.QuitRequested());

    Push(Event(SDL_QUIT));
    engine.Frame();
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_GT(display->framesDrawn(), 0);

    brimo::test::TempDir dir;
    // Quitting is only a request, so the display can still save its picture after it.
    ASSERT_TRUE(display->SaveScreenshot(dir / "window.png"));
    SDL_Surface* shot = IMG_Load((dir / "window.png").string().c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 300);
    EXPECT_EQ(shot->h, 500);
    SDL_FreeSurface(shot);
}

}  // namespace
