#include "runtime/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstring>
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

SDL_Surface* ToRgba(SDL_Surface* src) {
    if (!src) return nullptr;
    return SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
}

}  // namespace

Texture::Texture(SDL_Surface* owned)
    : surface_(owned), width_(owned->w), height_(owned->h), id_(nextId++) {
    // Straight alpha blending when a surface is blitted; back ends set their own modes.
    SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_BLEND);
}

Texture::~Texture() {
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
    return static_cast<std::uint8_t*>(surface_->pixels);
}
int Texture::pitch() const {
    return surface_->pitch;
}

bool Texture::Replace(SDL_Surface* surface) {
    SDL_Surface* copy = ToRgba(surface);
    if (!copy) return false;
    SDL_FreeSurface(surface_);
    surface_ = copy;
    SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_BLEND);
    width_ = copy->w;
    height_ = copy->h;
    ++version_;
    return true;
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    const auto* p =
        static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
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
