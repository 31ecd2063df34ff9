/*
 * Opens an SDL window, has the game drawn into it and turns SDL events into engine input.
 * Construction tries an accelerated renderer on the window first, then a software renderer on the
 * surface frame_, then SDL's software renderer on the window. With frame_ in use, OnFrameDrawn
 * copies the finished frame to the window when it differs from shown_. OnBeginFrame drains the
 * event queue through HandleEvent, and pointer positions go through WindowToScreen, which asks
 * Output where the picture lies. Size and expose events set mustShow_, which forces the next copy
 * even if the frame did not change.
 */
#include "runtime/render/WindowDisplay.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/input/Input.h"
#include "runtime/log/Log.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/SdlRenderer.h"

namespace rt {
namespace {

// Letters and digits are mapped by offset, so KeyCode must keep A to Z and Alpha0 to Alpha9
// contiguous and in order: SDLK_d is SDLK_a + 3 and becomes A + 3. Keys without a case become
// KeyCode::None, which HandleEvent still passes on to Input.
KeyCode MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    switch (k) {
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;  // Android's back key arrives as AC_BACK
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_F12:
            return KeyCode::F12;
        default:
            return KeyCode::None;
    }
}

void RequestQuit() {
    if (Engine* e = Engine::Current()) e->RequestQuit();
}

// Whether the machine has a graphics device at all; without one any OpenGL is Mesa on the
// processor, and starting it only to find that out takes longer than the first frame.
bool HasGraphicsDevice() {
    // The error_code overload turns a missing or unreadable directory into an empty loop, so the
    // answer is then false instead of an exception.
    std::error_code ec;
    // rfind with position 0 is a prefix test: "renderD128" matches, "card0" does not.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

// Whether a renderer draws on a GPU: not SDL's software one, and not OpenGL that Mesa runs
// on the processor (what SDL picks under Xvfb or in a virtual machine).
bool Accelerated(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE)) return false;
    const std::string name = info.name ? info.name : "";
    // The prefix covers "opengl" as well as "opengles2". Any other backend that is not flagged as
    // software counts as a GPU without further questions.
    if (name.rfind("opengl", 0) != 0) return true;
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up at run time, so nothing here links against OpenGL. glGetString needs a current
    // context, which the renderer just created provides; call this right after creating it.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* gl = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    // If the driver gives no string, what stays empty, none of the names below match and the
    // renderer is kept.
    const std::string what = gl ? reinterpret_cast<const char*>(gl) : "";
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (what.find(soft) != std::string::npos) return false;
    return true;
}

}  // namespace

WindowDisplay::WindowDisplay() : WindowDisplay(Options{}) {}

WindowDisplay::WindowDisplay(Options options) {
    // Video is started only if nobody else did, and ownsVideo_ records that, so the destructor
    // shuts down just what was started here. After a failure window_ stays null and ok() reports
    // false.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Error(std::string("Cannot start SDL video: ") + SDL_GetError());
            return;
        }
        ownsVideo_ = true;
    }
    // Touch arrives as touch only; synthesized mouse events would press the pointer twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, SDL_WINDOW_RESIZABLE);
    if (!window_) {
        Log::Error(std::string("Cannot open the window: ") + SDL_GetError());
        return;
    }
    // Without vsync the flag is left out, and presenting does not wait for the monitor.
    Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    // With no graphics device r stays null, and the code goes straight to the software path
    // without starting OpenGL.
    SDL_Renderer* r = HasGraphicsDevice() ? SDL_CreateRenderer(window_, -1, flags) : nullptr;
    if (r && !Accelerated(r)) {
        // A window that had an OpenGL renderer cannot show pictures: a fresh one can.
        SDL_DestroyRenderer(r);
        r = nullptr;
        // The renderer has to go before its window. window_ is overwritten at once, so if the
        // second creation fails it is null and ok() turns false.
        SDL_DestroyWindow(window_);
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, options.width, options.height,
                                   SDL_WINDOW_RESIZABLE);
        if (!window_) {
            Log::Error(std::string("Cannot open the window: ") + SDL_GetError());
            return;
        }
    }
    // Reached with r null either because no renderer was created or because the one created was
    // rejected above. With allowSoftware off, both cases end in the error below: the window stays
    // open, but renderer() returns null.
    if (!r && options.allowSoftware) {
        if (DrawOffScreen(options.width, options.height)) {
            // DrawOffScreen has already set renderer_, so this branch only repeats the closing
            // steps of the constructor.
            SDL_StopTextInput();
            UpdateSize();
            return;
        }
        r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) {
        Log::Error(std::string("Cannot draw in the window: ") + SDL_GetError());
        return;
    }
    renderer_ = std::make_unique<SdlRenderer>(r, true);
    // The game lays its board out once for the screen it starts on; a resized window must
    // not change that screen, only how large it is shown.
    if (!renderer_->SetLogicalSize(renderer_->width(), renderer_->height()))
        Log::Warning("the window cannot keep its screen size; resizing it stretches the game");
    // Text input starts only when an input field asks for it.
    SDL_StopTextInput();
    UpdateSize();
}

// Sets frame_, shown_ and renderer_ together or leaves all three unset. The rest of the class
// takes a non-null frame_ as the sign that frames are shown as pictures, so frame_ must not
// survive a failure.
bool WindowDisplay::DrawOffScreen(int width, int height) {
    // The window's own pixels (X11's shared memory, say), not a texture of a renderer, which
    // would bring the software OpenGL back.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(window_)) return false;
    // Both surfaces get the same size and format, hence the same pitch, which lets OnFrameDrawn
    // compare and copy them as plain blocks of memory.
    frame_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    shown_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = frame_ && shown_ ? SDL_CreateSoftwareRenderer(frame_) : nullptr;
    if (!r) {
        // SDL_FreeSurface ignores null, so this also covers the case where only one of the two was
        // allocated.
        SDL_FreeSurface(frame_);
        SDL_FreeSurface(shown_);
        frame_ = shown_ = nullptr;
        return false;
    }
    // Blits to the window must copy the pixels; with blending on, a translucent pixel in the frame
    // would mix with what the window showed before.
    SDL_SetSurfaceBlendMode(frame_, SDL_BLENDMODE_NONE);
    renderer_ = std::make_unique<SdlRenderer>(r, false, frame_);
    return true;
}

// Shows the finished off-screen frame. It does nothing when there is no frame_, that is, when the
// renderer draws on the window itself.
void WindowDisplay::OnFrameDrawn() {
    if (!frame_ || !window_) return;
    // Whole rows including any padding: at 540 × 960 with 4 bytes a pixel the pitch is 2160, which
    // makes 2,073,600 bytes.
    const std::size_t bytes = static_cast<std::size_t>(frame_->pitch) * frame_->h;
    if (!mustShow_ && std::memcmp(frame_->pixels, shown_->pixels, bytes) == 0) return;
    SDL_Surface* out = SDL_GetWindowSurface(window_);  // anew: a resize replaces it
    // Leaves shown_ and mustShow_ as they were, so the next frame tries again.
    if (!out) return;
    int w = 0, h = 0;
    Rect box;
    Output(w, h, box);
    // The casts drop fractions, so a box starting at 10.5 is drawn from pixel 10.
    const SDL_Rect to{static_cast<int>(box.x), static_cast<int>(box.y),
                      static_cast<int>(box.width), static_cast<int>(box.height)};
    // True only when the frame covers the window surface pixel for pixel, with no bars and no
    // scaling; both fast branches below rely on it.
    const bool whole = to.x == 0 && to.y == 0 && to.w == frame_->w && to.h == frame_->h &&
                       out->w == to.w && out->h == to.h;
    const Uint32 format = out->format->format;
    if (whole && (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) &&
        !SDL_MUSTLOCK(out)) {
        // The usual window surface of X11 and others: the same bytes with red and blue
        // swapped, done here rather than through SDL's general conversion.
        for (int y = 0; y < frame_->h; ++y) {
            // Each surface steps by its own pitch, because the window's rows may be longer than
            // the frame's.
            const auto* from = reinterpret_cast<const Uint32*>(
                static_cast<const std::uint8_t*>(frame_->pixels) + y * frame_->pitch);
            auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(out->pixels) +
                                                  y * out->pitch);
            for (int x = 0; x < frame_->w; ++x) {
                const Uint32 p = from[x];
                // Green and alpha stay in place while the lowest byte and the third trade places.
                // On a little-endian machine red 0x11, green 0x22, blue 0x33 reads as 0xFF332211:
                // the parts 0xFF002200, 0x00110000 and 0x00000033 combine to 0xFF112233.
                row[x] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
            }
        }
    } else if (whole) {
        // Same size but another pixel format, or a surface that needs locking: SDL converts and
        // locks as needed.
        SDL_BlitSurface(frame_, nullptr, out, nullptr);
    } else {
        // Clears the whole surface first so that the bars around the scaled picture are black and
        // keep nothing from an earlier size.
        SDL_FillRect(out, nullptr, SDL_MapRGB(out->format, 0, 0, 0));
        // SDL_BlitScaled may write the clipped rectangle back, so it gets a copy that it can
        // change.
        SDL_Rect scaled = to;
        SDL_BlitScaled(frame_, nullptr, out, &scaled);
    }
    SDL_UpdateWindowSurface(window_);
    // shown_ is updated only after the window has been, since the comparison at the top treats it
    // as what the window shows.
    std::memcpy(shown_->pixels, frame_->pixels, bytes);
    mustShow_ = false;
    ++picturesShown_;
}

// Must agree with how the frame is really placed, because OnFrameDrawn uses the box to draw and
// WindowToScreen uses it to undo the same scaling for the pointer.
void WindowDisplay::Output(int& w, int& h, Rect& box) const {
    w = h = 1;
    if (frame_) {
        // The window size is only a fallback; when the window surface is available, its pixel size
        // replaces it.
        SDL_GetWindowSize(window_, &w, &h);
        if (SDL_Surface* out = SDL_GetWindowSurface(window_)) {
            w = out->w;
            h = out->h;
        }
        box = SdlRenderer::FitLetterbox({static_cast<float>(frame_->w), static_cast<float>(frame_->h)},
                                        {static_cast<float>(w), static_cast<float>(h)});
        return;
    }
    SDL_GetWindowSize(window_, &w, &h);
    // Without a renderer the box is the whole window, so pointer mapping still has a rectangle to
    // work with.
    if (renderer_) SDL_GetRendererOutputSize(renderer_->sdl(), &w, &h);
    box = renderer_ ? renderer_->LetterboxRect()
                    : Rect{0, 0, static_cast<float>(w), static_cast<float>(h)};
}

// The renderer goes first because it draws into frame_ or window_. Video is shut down last, after
// the window that depends on it.
WindowDisplay::~WindowDisplay() {
    renderer_.reset();
    SDL_FreeSurface(frame_);
    SDL_FreeSurface(shown_);
    if (window_) SDL_DestroyWindow(window_);
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Renderer* WindowDisplay::renderer() {
    return renderer_.get();
}

void WindowDisplay::UpdateSize() {
    if (!renderer_) return;
    Screen::SetSize(renderer_->width(), renderer_->height());
}

// For example, with output equal to the window, a box at x 270 of 540 × 960 and a 540 × 960
// screen, the point (540, 240) gives x = 270 and yDown = 240, so the result is (270, 720). Points
// in a bar are not clamped and come out below 0 or beyond the screen. The std::max calls keep a
// window or box of size zero from dividing by zero.
Vec2 WindowDisplay::WindowToScreen(Vec2 p) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    int ow = ww, oh = wh;
    Rect box;
    Output(ow, oh, box);
    // Window coordinates → output pixels (they differ on high-density screens) → screen.
    const Vec2 out{p.x * static_cast<float>(ow) / static_cast<float>(std::max(ww, 1)),
                   p.y * static_cast<float>(oh) / static_cast<float>(std::max(wh, 1))};
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const float x = (out.x - box.x) * w / std::max(box.width, 1.0f);
    const float yDown = (out.y - box.y) * h / std::max(box.height, 1.0f);
    return {x, h - yDown};
}

bool WindowDisplay::SaveScreenshot(const std::filesystem::path& file) {
    if (!renderer_) return Display::SaveScreenshot(file);
    // A presented back buffer is undefined on some drivers: draw a frame and read it first.
    const Camera* camera = Camera::main();
    // With no main camera the picture is cleared to black, and Draw receives the null camera.
    renderer_->Begin(camera ? camera->backgroundColor() : Color::Black());
    DrawList::Main().Draw(*renderer_, camera);
    // The surface belongs to this method from here on and is freed below whether or not the PNG
    // could be written.
    SDL_Surface* s = renderer_->ReadPixels();
    renderer_->End();
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    if (!ok) Log::Error("Cannot write screenshot " + file.string() + ": " + IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

void WindowDisplay::OnBeginFrame() {
    // Without a window there is nothing to map pointer positions against, and video may not be
    // running.
    if (!window_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(&e);
}

// Pointer events reach Input from either the mouse or one tracked finger, and in both cases
// already converted to screen coordinates.
void WindowDisplay::HandleEvent(const void* event) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    auto toScreen = [this](float wx, float wy) { return WindowToScreen({wx, wy}); };
    // Touches come as shares of the window.
    auto fromTouch = [this](float nx, float ny) {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        return WindowToScreen({nx * static_cast<float>(ww), ny * static_cast<float>(wh)});
    };

    switch (e.type) {
        case SDL_QUIT:
            RequestQuit();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    UpdateSize();
                    // A resize replaces the window surface, so even an unchanged frame has to be
                    // copied again.
                    mustShow_ = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    mustShow_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    RaiseFocusGained();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    RaiseFocusLost();
                    break;
                // SDL also sends SDL_QUIT when the last window closes, so one click can request
                // the quit twice.
                case SDL_WINDOWEVENT_CLOSE:
                    RequestQuit();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // A second guard besides the hint set in the constructor: a mouse event made from a
            // touch is dropped here.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Input::PointerDown(
                    toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Input::PointerUp(
                    toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                Input::PointerMove(
                    toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
            // The first finger down becomes the pointer, and further fingers are ignored until it
            // lifts. A second finger still resting then does not take over; only a new touch does.
            if (!touching_) {
                touching_ = true;
                touchFinger_ = e.tfinger.fingerId;
                Input::PointerDown(fromTouch(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_FINGERMOTION:
            if (touching_ && e.tfinger.fingerId == touchFinger_)
                Input::PointerMove(fromTouch(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (touching_ && e.tfinger.fingerId == touchFinger_) {
                touching_ = false;
                Input::PointerUp(fromTouch(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_KEYDOWN:
            // Repeats are dropped so that holding a key counts as one press.
            if (!e.key.repeat) Input::KeyDown(MapKey(e.key.keysym.sym));
            // Held backspace repeats in a text field.
            else if (e.key.keysym.sym == SDLK_BACKSPACE)
                Input::KeyDown(KeyCode::Backspace);
            break;
        case SDL_KEYUP:
            Input::KeyUp(MapKey(e.key.keysym.sym));
            break;
        case SDL_TEXTINPUT:
            // Committed text replaces whatever was being composed, so the composition is emptied
            // before the text is passed on.
            Input::SetComposition("");
            Input::TextInput(e.text.text);
            break;
        case SDL_TEXTEDITING:
            Input::SetComposition(e.edit.text);
            break;
        default:
            break;
    }
}

}  // namespace rt
