#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "runtime/core/Math.h"

struct SDL_Surface;

namespace rt {

/// How a texture is sampled when drawn larger or smaller than its pixels.
enum class FilterMode : std::uint8_t { Linear, Point };

/// Pixels in main memory, independent of any back end: an RGBA32 SDL_Surface (bytes R, G, B,
/// A in memory order, straight alpha, rows from the top of the image down). Always held by
/// std::shared_ptr; each back end uploads its own GPU/software copy on first draw and keeps
/// it until the texture dies or its pixels change (version()). Main thread only.
class Texture {
  public:
    /// Copies (and converts to RGBA32) any SDL surface, e.g. the result of
    /// TTF_RenderUTF8_Blended; the caller still owns and frees `surface`. Null on failure.
    static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface);
    /// Copies width × height pixels of 4 bytes each (R, G, B, A), rows top down, `pitch`
    /// bytes apart (0 = tightly packed).
    static std::shared_ptr<Texture> FromPixels(int width, int height, const std::uint8_t* rgba,
                                               int pitch = 0);
    /// Reads a PNG (or any format SDL_image knows). Null and an error logged when unreadable.
    static std::shared_ptr<Texture> LoadFile(const std::filesystem::path& file);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    /// Unique for the process, never reused: the key of the back ends' caches.
    std::uint64_t id() const { return id_; }
    /// Bumped by every pixel change; back ends re-upload when it differs from their copy.
    std::uint32_t version() const { return version_; }

    FilterMode filterMode() const { return filter_; }
    void SetFilterMode(FilterMode mode) {
        filter_ = mode;
        ++version_;
    }

    /// The pixels (RGBA32, owned by the texture). Write through Pixels() + MarkChanged().
    SDL_Surface* surface() const { return surface_; }
    std::uint8_t* Pixels();
    int pitch() const;
    /// Tells the back ends that the pixels changed in place.
    void MarkChanged() { ++version_; }
    /// Replaces the pixels by a copy of another surface (any size and format).
    bool Replace(SDL_Surface* surface);

    /// The colour at pixel (x, y), (0, 0) = top left; clear outside the image.
    Color GetPixel(int x, int y) const;

    /// For back ends: told the id of every texture that dies, to free their copies.
    static int AddDestroyListener(std::function<void(std::uint64_t)> listener);
    static void RemoveDestroyListener(int id);

  private:
    explicit Texture(SDL_Surface* owned);

    SDL_Surface* surface_ = nullptr;
    int width_ = 0, height_ = 0;
    std::uint64_t id_ = 0;
    std::uint32_t version_ = 0;
    FilterMode filter_ = FilterMode::Linear;
};

}  // namespace rt
