#pragma once

#include <memory>

#include "runtime/render/Display.h"

struct SDL_Surface;

namespace rt {

class SdlRenderer;

/// Draws into an off-screen RGBA surface with SDL's software renderer: no display and no
/// video subsystem needed. Sets rt::Screen to its size.
class SoftwareDisplay : public Display {
  public:
    explicit SoftwareDisplay(int width = 540, int height = 960);
    ~SoftwareDisplay() override;

    Renderer* renderer() override;
    /// The pixels drawn so far (RGBA32).
    SDL_Surface* surface() const { return surface_; }
    bool SaveScreenshot(const std::filesystem::path& file) override;
    /// Makes a new surface of this size (and tells rt::Screen).
    void Resize(int width, int height);

  private:
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace rt
