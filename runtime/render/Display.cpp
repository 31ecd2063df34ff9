/*
 * Runs the drawing of a frame, hands waiting texture painting to one worker thread at a time, and
 * passes focus changes and text input between SDL and the game. OnDraw draws first and starts the
 * worker afterwards, so painting does not hold back that frame.
 */
#include "runtime/render/Display.h"

#include <SDL.h>

#include "runtime/app/Screen.h"
#include "runtime/log/Log.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/Texture.h"

namespace rt {

bool Display::SaveScreenshot(const std::filesystem::path& file) {
    Log::Error("No picture to save in " + file.string() + ": this display does not draw");
    return false;
}

Display::~Display() {
    // The worker uses this object's members, and destroying a joinable std::thread terminates the
    // program, so it is told to stop and joined here.
    stopPainting_ = true;
    if (painter_.joinable()) painter_.join();
}

void Display::OnDraw() {
    if (!autoDraw_) return;
    DrawNow();
    if (painting_.load(std::memory_order_acquire) || !Texture::PaintsPending()) return;
    // The last worker has finished painting but is still joinable; assigning over it unjoined
    // would terminate the program.
    if (painter_.joinable()) painter_.join();
    // Set before the thread starts, or a quick worker's false could be overwritten and block later
    // painting.
    painting_ = true;
    painter_ = std::thread([this] {
        Texture::PaintPending(stopPainting_);
        painting_.store(false, std::memory_order_release);
    });
}

void Display::DrawNow() {
    Renderer* r = renderer();
    if (!r) return;
    DrawList::Main().DrawFrame(*r);
    ++frames_;
    OnFrameDrawn();
}

int Display::AddFocusGainedListener(Callback cb) {
    focusListeners_.push_back({nextListenerId_, true, std::move(cb)});
    return nextListenerId_++;
}

int Display::AddFocusLostListener(Callback cb) {
    focusListeners_.push_back({nextListenerId_, false, std::move(cb)});
    return nextListenerId_++;
}

void Display::RemoveFocusListener(int id) {
    std::erase_if(focusListeners_, [id](const Listener& l) { return l.id == id; });
}

void Display::RaiseFocusGained() {
    // A listener removed by another during this round is still called once from the copy.
    auto copy = focusListeners_;  // a listener may remove itself
    for (auto& l : copy)
        if (l.gained && l.cb) l.cb();
}

void Display::RaiseFocusLost() {
    auto copy = focusListeners_;
    for (auto& l : copy)
        if (!l.gained && l.cb) l.cb();
}

void Display::StartTextInput(std::optional<Rect> area) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (area) {
        const int h = Screen::height();
        // SDL measures y from the top: on a 600 pixel high screen, an area with its upper edge at
        // 140 starts at 460.
        SDL_Rect r{static_cast<int>(area->x), h - static_cast<int>(area->yMax()),
                   static_cast<int>(area->width), static_cast<int>(area->height)};
        SDL_SetTextInputRect(&r);
    }
    SDL_StartTextInput();
}

void Display::StopTextInput() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

bool Display::IsTextInputActive() {
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_IsTextInputActive();
}

}  // namespace rt
