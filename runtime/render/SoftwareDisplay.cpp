/*
 * Pairs an RGBA32 surface in memory with an SDL software renderer that draws into it; resizing
 * replaces both, and a screenshot is the surface written out as PNG.
 */
#include "runtime/render/SoftwareDisplay.h"

#include <SDL.h>
#include <SDL_image.h>

#include "runtime/app/Screen.h"
#include "runtime/log/Log.h"
#include "runtime/render/SdlRenderer.h"

namespace rt {

SoftwareDisplay::SoftwareDisplay(int width, int height) {
    Resize(width, height);
}

SoftwareDisplay::~SoftwareDisplay() {
    renderer_.reset();  // the renderer draws into the surface: it goes first
    SDL_FreeSurface(surface_);
}

// Pointers obtained earlier from renderer() or surface() dangle after this call.
void SoftwareDisplay::Resize(int width, int height) {
    renderer_.reset();
    SDL_FreeSurface(surface_);
    // Sizes below 1 are raised to 1: Resize(0, 960) makes a 1×960 surface.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32,
                                              SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!r) {
        Log::Error(std::string("Cannot make the off-screen surface: ") + SDL_GetError());
        // From here renderer() returns null and Screen keeps its previous size.
        return;
    }
    renderer_ = std::make_unique<SdlRenderer>(r, false, surface_);
    Screen::SetSize(surface_->w, surface_->h);
}

Renderer* SoftwareDisplay::renderer() {
    return renderer_.get();
}

bool SoftwareDisplay::SaveScreenshot(const std::filesystem::path& file) {
    if (!surface_ || !renderer_) return Display::SaveScreenshot(file);
    // SDL may still hold queued draw calls; unflushed, they would be missing from the picture.
    SDL_RenderFlush(renderer_->sdl());
    if (IMG_SavePNG(surface_, file.string().c_str()) != 0) {
        Log::Error("Cannot write screenshot " + file.string() + ": " + IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace rt
