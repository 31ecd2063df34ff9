#pragma once

#include <memory>
#include <string>

#include "runtime/core/Math.h"
#include "runtime/render/Display.h"

struct SDL_Surface;
struct SDL_Window;

namespace rt {

class SdlRenderer;

/// A resizable SDL window (portrait 540 × 960 unless told otherwise). The screen the game
/// sees (rt::Screen) keeps the pixel size the window first had, as a phone's does; a
/// resized window shows that screen scaled to fit, with bars (letterbox). Besides drawing it
/// polls SDL events at the start of every frame and feeds rt::Input: the mouse (or the
/// first touch) as the primary pointer, mapped back through the same scale onto the screen
/// with y flipped to a bottom-left origin, keys as rt::KeyCode, typed and composed text;
/// window close asks the engine to quit; focus changes raise the focus listeners.
///
/// Where SDL has no accelerated renderer (none at all, or OpenGL on a software rasterizer, as
/// on a machine without a GPU, a virtual machine or a remote desktop), the frames are drawn by
/// the off-screen software surface's renderer, with all its own cheap draws, and shown as they
/// are, once a frame; a frame equal to the last one shown is not shown again.
class WindowDisplay : public Display {
  public:
    struct Options {
        std::string title = "Brimo Merge";
        int width = 540;
        int height = 960;
        bool vsync = true;
        /// Keep drawing when SDL has no accelerated renderer.
        bool allowSoftware = true;
    };

    WindowDisplay();
    explicit WindowDisplay(Options options);
    ~WindowDisplay() override;

    /// False when the window could not be made (logged); the display then draws nothing.
    bool ok() const { return window_ != nullptr; }
    Renderer* renderer() override;
    SDL_Window* window() const { return window_; }
    /// Draws a fresh frame and writes it before presenting it.
    bool SaveScreenshot(const std::filesystem::path& file) override;

    void OnBeginFrame() override;

    /// A point in window coordinates (top-left origin, as SDL reports the mouse) on the
    /// screen: bottom-left origin, screen pixels; outside the screen inside a bar.
    Vec2 WindowToScreen(Vec2 windowPoint) const;

    /// Whether frames are drawn off screen and shown as pictures (no accelerated renderer).
    bool showsPictures() const { return frame_ != nullptr; }
    /// Pictures shown so far; frames equal to the last one shown do not count.
    long picturesShown() const { return picturesShown_; }

  protected:
    void OnFrameDrawn() override;

  private:
    void HandleEvent(const void* sdlEvent);
    void UpdateSize();
    /// Draws into an off-screen surface from now on; false when it cannot.
    bool DrawOffScreen(int width, int height);
    /// The output's size in pixels and where the screen lies in it.
    void Output(int& w, int& h, Rect& box) const;

    SDL_Surface* frame_ = nullptr;  // what is drawn, when pictures are shown
    SDL_Surface* shown_ = nullptr;  // the last picture shown
    bool mustShow_ = true;          // the window lost what it showed (new, resized, exposed)
    long picturesShown_ = 0;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    long long touchFinger_ = 0;  // SDL finger id of the touch that acts as pointer
    bool touching_ = false;
    bool ownsVideo_ = false;
};

}  // namespace rt
