#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "runtime/app/EngineSystem.h"
#include "runtime/render/Rect.h"

namespace rt {

class Renderer;

/// A drawing back end joined to the frame loop: its OnDraw draws one frame of the draw list
/// (world through Camera::main(), then canvases). Add one to the engine:
///   engine.AddSystem(std::make_unique<rt::WindowDisplay>());    // desktop window
///   engine.AddSystem(std::make_unique<rt::SoftwareDisplay>());  // headless, screenshots
///   engine.AddSystem(std::make_unique<rt::NullDisplay>());      // pure simulation
/// Find it later with engine.GetSystem<rt::Display>().
///
/// Once it has drawn a frame by itself, it paints the generated pictures that wait for their
/// first draw (Texture::Painted) on a worker thread, so the first frame comes quickly and
/// later ones find them ready.
class Display : public EngineSystem {
  public:
    using Callback = std::function<void()>;
    ~Display() override;

    /// Null for the none back end.
    virtual Renderer* renderer() = 0;
    /// Writes what was last drawn as a PNG; false (logged) when there is nothing to read or
    /// the file cannot be written.
    virtual bool SaveScreenshot(const std::filesystem::path& file);
    /// Number of frames drawn so far.
    long framesDrawn() const { return frames_; }

    /// With auto-draw off the frame loop draws nothing (fast headless runs); DrawNow() then
    /// draws on demand, e.g. right before a screenshot. On by default.
    void SetAutoDraw(bool on) { autoDraw_ = on; }
    bool autoDraw() const { return autoDraw_; }
    /// Draws one frame of the draw list now.
    void DrawNow();

    void OnDraw() override;

    /// Called when the window regains / loses input focus (the app returns to the front /
    /// goes to the back). Only the window back end raises them. Returns an id for Remove.
    int AddFocusGainedListener(Callback cb);
    int AddFocusLostListener(Callback cb);
    void RemoveFocusListener(int id);

    /// SDL text input with IME for input fields; `area` (screen space, bottom-left origin)
    /// places the candidate window. No effect without an SDL video subsystem.
    static void StartTextInput(std::optional<Rect> area = std::nullopt);
    static void StopTextInput();
    static bool IsTextInputActive();

  protected:
    /// After every frame drawn, e.g. to show it.
    virtual void OnFrameDrawn() {}
    void RaiseFocusGained();
    void RaiseFocusLost();

  private:
    struct Listener {
        int id;
        bool gained;
        Callback cb;
    };
    std::vector<Listener> focusListeners_;
    int nextListenerId_ = 1;
    long frames_ = 0;
    bool autoDraw_ = true;
    std::thread painter_;
    std::atomic<bool> painting_{false}, stopPainting_{false};
};

/// No drawing at all.
class NullDisplay : public Display {
  public:
    Renderer* renderer() override { return nullptr; }
    void OnDraw() override {}
};

}  // namespace rt
