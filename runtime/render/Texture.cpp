#include "runtime/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <new>
#include <utility>
#include <vector>

#include "runtime/log/Log.h"

namespace rt {
namespace {

std::atomic<std::uint64_t> nextId{1};

struct DestroyListeners {
    int next = 1;
    std::vector<std::pair<int, std::function<void(std::uint64_t)>>> items;
};
// Leaked on purpose: textures in static caches die after other statics at exit.
DestroyListeners& listeners() {
    static auto* l = new DestroyListeners;
    return *l;
}

// Painted textures not painted yet, oldest first, and the one a worker paints now (outside
// the lock, so making and drawing textures meanwhile never waits for it): a texture that dies
// while a worker paints it waits for that paint to end before it frees it.
struct PendingPaints {
    std::mutex mutex;
    std::condition_variable painted;
    std::deque<const Texture*> list;
    const Texture* painting = nullptr;
    std::atomic<std::size_t> size{0};  // of the list, read without the lock
};
PendingPaints& pending() {
    static auto* p = new PendingPaints;  // leaked, as the listeners
    return *p;
}

// Region changes remembered per texture; a back end further behind takes the whole texture.
constexpr std::size_t kMaxChanges = 256;

// Gives a new surface the caller must free, even when src is already RGBA32; null for a null src
// or a failed conversion.
SDL_Surface* ToRgba(SDL_Surface* src) {
    if (!src) return nullptr;
    return SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
}

// A clear surface; coverage gets a palette of white at every opacity, so SDL's own blits
// and conversions (and a PNG written for a look) show what a draw would.
SDL_Surface* MakeSurface(int width, int height, PixelFormat format) {
    if (width <= 0 || height <= 0) return nullptr;
    const bool alpha = format == PixelFormat::Alpha8;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
        0, width, height, alpha ? 8 : 32, alpha ? SDL_PIXELFORMAT_INDEX8 : SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    if (alpha) {
        SDL_Color ramp[256];
        // Entry i is white at opacity i, so a coverage byte is its own palette index: 64 shows as
        // white at 64/255, about a quarter.
        for (int i = 0; i < 256; ++i) ramp[i] = {255, 255, 255, static_cast<Uint8>(i)};
        SDL_SetPaletteColors(s->format->palette, ramp, 0, 256);
    }
    std::memset(s->pixels, 0, static_cast<std::size_t>(s->pitch) * height);
    return s;
}

}  // namespace

// Takes ownership of owned, which must not be null since its size is read at once. Ids count up
// from 1, so 0 is never a texture's id.
Texture::Texture(SDL_Surface* owned, PixelFormat format)
    : surface_(owned), width_(owned->w), height_(owned->h), id_(nextId++), format_(format) {
    // Straight alpha blending when a surface is blitted; back ends set their own modes.
    SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_BLEND);
}

Texture::Texture(int width, int height, std::function<void(std::uint8_t*)> paint)
    : width_(width), height_(height), id_(nextId++),
      painter_(std::make_unique<Painter>()) {
    painter_->paint = std::move(paint);
}

Texture::~Texture() {
    if (painter_) {
        PendingPaints& p = pending();
        std::unique_lock lock(p.mutex);
        std::erase(p.list, this);
        p.size = p.list.size();
        p.painted.wait(lock, [&p, this] { return p.painting != this; });
    }
    // Copy: a listener may remove itself while being told.
    auto items = listeners().items;
    for (auto& entry : items) entry.second(id_);
    SDL_FreeSurface(surface_);
}

std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface) {
    SDL_Surface* copy = ToRgba(surface);
    if (!copy) return nullptr;
    return std::shared_ptr<Texture>(new Texture(copy));
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, const std::uint8_t* rgba,
                                             int pitch) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    // A pitch of 0 or less means tightly packed rows: width 10 gives 40 bytes. Copying goes row by
    // row because SDL may pad its own rows.
    const int srcPitch = pitch > 0 ? pitch : width * 4;
    if (rgba) {
        auto* dst = static_cast<std::uint8_t*>(s->pixels);
        for (int y = 0; y < height; ++y)
            std::memcpy(dst + y * s->pitch, rgba + y * srcPitch,
                        static_cast<std::size_t>(width) * 4);
    } else {
        std::memset(s->pixels, 0, static_cast<std::size_t>(s->pitch) * height);
    }
    return std::shared_ptr<Texture>(new Texture(s));
}

std::shared_ptr<Texture> Texture::Painted(int width, int height,
                                          std::function<void(std::uint8_t*)> paint) {
    if (width <= 0 || height <= 0 || !paint) return nullptr;
    std::shared_ptr<Texture> t(new Texture(width, height, std::move(paint)));
    PendingPaints& p = pending();
    std::lock_guard lock(p.mutex);
    p.list.push_back(t.get());
    p.size = p.list.size();
    return t;
}

void Texture::Paint() const {
    std::call_once(painter_->once, [this] {
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s) throw std::bad_alloc();  // the once stays open for the next ask
        if (s->pitch == width_ * 4) {
            painter_->paint(static_cast<std::uint8_t*>(s->pixels));
        } else {
            std::vector<std::uint8_t> px(static_cast<std::size_t>(width_) * height_ * 4);
            painter_->paint(px.data());
            for (int y = 0; y < height_; ++y)
                std::memcpy(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch,
                            px.data() + static_cast<std::size_t>(y) * width_ * 4,
                            static_cast<std::size_t>(width_) * 4);
        }
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        surface_ = s;
        painter_->paint = nullptr;  // what it captured is not needed again
    });
}

void Texture::PaintPending(const std::atomic<bool>& stop) {
    PendingPaints& p = pending();
    while (!stop.load(std::memory_order_relaxed)) {
        const Texture* t = nullptr;
        {
            std::lock_guard lock(p.mutex);
            if (p.list.empty()) return;
            t = p.list.front();
            p.list.pop_front();
            p.size = p.list.size();
            p.painting = t;
        }
        bool ok = true;
        try {
            t->Paint();
        } catch (const std::bad_alloc&) {
            ok = false;  // left for whoever needs it first, who then sees the failure
        }
        {
            std::lock_guard lock(p.mutex);
            p.painting = nullptr;
        }
        p.painted.notify_all();
        if (!ok) return;
    }
}

bool Texture::PaintsPending() {
    return pending().size.load(std::memory_order_relaxed) > 0;
}

std::shared_ptr<Texture> Texture::Create(int width, int height, PixelFormat format) {
    SDL_Surface* s = MakeSurface(width, height, format);
    if (!s) return nullptr;
    return std::shared_ptr<Texture>(new Texture(s, format));
}

std::shared_ptr<Texture> Texture::LoadFile(const std::filesystem::path& file) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) {
        Log::Error("Cannot read image " + file.string() + ": " + IMG_GetError());
        return nullptr;
    }
    auto t = FromSurface(loaded);
    SDL_FreeSurface(loaded);
    return t;
}

std::uint8_t* Texture::Pixels() {
    return static_cast<std::uint8_t*>(surface()->pixels);
}
int Texture::pitch() const {
    return surface()->pitch;
}

void Texture::ChangedWhole() {
    ++version_;
    // Raises the floor to the new version, so ChangesSince refuses every older copy and the logged
    // regions are no longer needed.
    wholeVersion_ = version_;
    changes_.clear();
}

void Texture::MarkChanged() {
    ChangedWhole();
}

void Texture::MarkChanged(const Rect& region) {
    ++version_;
    // When full, the oldest region is dropped and its version becomes the floor. With versions 1
    // to 256 stored, change 257 drops 1 and sets wholeVersion_ to 1: a copy at version 1 can still
    // catch up, one at 0 must take the whole texture.
    if (changes_.size() == kMaxChanges) {
        wholeVersion_ = changes_.front().first;
        changes_.erase(changes_.begin());
    }
    changes_.emplace_back(version_, region);
}

std::optional<std::vector<Rect>> Texture::ChangesSince(std::uint32_t version) const {
    // A version above the current one is refused like one that is too old. An up-to-date copy gets
    // an empty list, which means nothing to do, unlike no value.
    if (version < wholeVersion_ || version > version_) return std::nullopt;
    std::vector<Rect> out;
    for (const auto& [v, region] : changes_)
        if (v > version) out.push_back(region);
    return out;
}

bool Texture::Replace(SDL_Surface* surface) {
    SDL_Surface* copy = ToRgba(surface);
    if (!copy) return false;
    SDL_FreeSurface(this->surface());  // painted first, so no paint comes after
    surface_ = copy;
    SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_BLEND);
    width_ = copy->w;
    height_ = copy->h;
    format_ = PixelFormat::Rgba32;
    ChangedWhole();
    return true;
}

bool Texture::Resize(int width, int height) {
    SDL_Surface* bigger = MakeSurface(width, height, format_);
    if (!bigger) return false;
    surface();  // painted first
    const std::size_t row = static_cast<std::size_t>(std::min(width, width_)) * bytesPerPixel();
    for (int y = 0; y < std::min(height, height_); ++y)
        std::memcpy(static_cast<std::uint8_t*>(bigger->pixels) + y * bigger->pitch,
                    static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch, row);
    SDL_FreeSurface(surface_);
    surface_ = bigger;
    SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_BLEND);
    width_ = width;
    height_ = height;
    ChangedWhole();
    return true;
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    surface();  // painted first
    const auto* p = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch +
                    x * bytesPerPixel();
    if (format_ == PixelFormat::Alpha8) return {1, 1, 1, p[0] / 255.0f};
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

int Texture::AddDestroyListener(std::function<void(std::uint64_t)> listener) {
    auto& l = listeners();
    l.items.emplace_back(l.next, std::move(listener));
    return l.next++;
}

void Texture::RemoveDestroyListener(int id) {
    std::erase_if(listeners().items, [id](const auto& p) { return p.first == id; });
}

}  // namespace rt
