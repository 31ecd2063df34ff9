#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/render/Rect.h"

struct SDL_Surface;

namespace rt {

/// How a texture is sampled when drawn larger or smaller than its pixels.
enum class FilterMode : std::uint8_t { Linear, Point };

/// How a texture's pixels are stored.
enum class PixelFormat : std::uint8_t {
    Rgba32,  ///< 4 bytes: R, G, B, A in memory order, straight alpha
    Alpha8,  ///< 1 byte of coverage: white at that opacity, so a draw's tint colours it
};

/// Pixels in main memory, independent of any back end: an SDL_Surface, RGBA32 or (coverage,
/// e.g. glyphs) 8 bits a pixel with a white palette; rows from the top of the image down.
/// Always held by std::shared_ptr; each back end uploads its own GPU/software copy on first
/// draw and keeps it until the texture dies or its pixels change (version()); changes to a
/// region (MarkChanged(Rect)) let it update just that region. Main thread only, except that a
/// painted texture's pixels may be painted on another thread (PaintPending).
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
    /// A clear texture of the given format.
    static std::shared_ptr<Texture> Create(int width, int height, PixelFormat format);
    /// An RGBA32 texture whose pixels `paint` fills (rows top down, tightly packed) when they
    /// are first needed (a draw, a read, a change) or when PaintPending comes to it: a
    /// generated picture costs nothing until then. `paint` runs once, on either thread.
    static std::shared_ptr<Texture> Painted(int width, int height,
                                            std::function<void(std::uint8_t* rgba)> paint);
    /// Paints painted textures still waiting, oldest first, until none is left or `stop`
    /// turns true; for a worker thread, while the main thread goes on drawing.
    static void PaintPending(const std::atomic<bool>& stop);
    /// Whether some painted texture waits for its paint.
    static bool PaintsPending();

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    /// Bytes a pixel takes here (4 or 1).
    int bytesPerPixel() const { return format_ == PixelFormat::Alpha8 ? 1 : 4; }
    /// Unique for the process, never reused: the key of the back ends' caches.
    std::uint64_t id() const { return id_; }
    /// Bumped by every pixel change; back ends re-upload when it differs from their copy.
    std::uint32_t version() const { return version_; }

    FilterMode filterMode() const { return filter_; }
    void SetFilterMode(FilterMode mode) {
        filter_ = mode;
        ChangedWhole();
    }

    /// The pixels (in format(), owned by the texture). Write through Pixels() + MarkChanged().
    SDL_Surface* surface() const {
        if (painter_) Paint();
        return surface_;
    }
    std::uint8_t* Pixels();
    int pitch() const;
    /// Tells the back ends that the pixels changed in place.
    void MarkChanged();
    /// Tells the back ends that the pixels of `region` (texture pixels, (x, y) = top left,
    /// whole numbers) changed; they may then update that region alone.
    void MarkChanged(const Rect& region);
    /// The regions changed after `version`, in order; nothing when they are not all known
    /// (a whole change, a new size, or too many since), so the whole texture is to be taken.
    std::optional<std::vector<Rect>> ChangesSince(std::uint32_t version) const;
    /// Replaces the pixels by a copy of another surface (any size and format), as RGBA32.
    bool Replace(SDL_Surface* surface);
    /// A larger (or smaller) image with the pixels kept at the top left and the rest clear.
    bool Resize(int width, int height);

    /// The colour at pixel (x, y), (0, 0) = top left; clear outside the image.
    Color GetPixel(int x, int y) const;

    /// For back ends: told the id of every texture that dies, to free their copies.
    static int AddDestroyListener(std::function<void(std::uint64_t)> listener);
    static void RemoveDestroyListener(int id);

  private:
    explicit Texture(SDL_Surface* owned, PixelFormat format = PixelFormat::Rgba32);
    Texture(int width, int height, std::function<void(std::uint8_t*)> paint);
    void ChangedWhole();
    /// Runs the painter once, whichever thread asks first; the other waits for it.
    void Paint() const;

    struct Painter {
        std::once_flag once;
        std::function<void(std::uint8_t*)> paint;
    };
    mutable SDL_Surface* surface_ = nullptr;
    std::unique_ptr<Painter> painter_;  // set for a painted texture, for its whole life
    int width_ = 0, height_ = 0;
    std::uint64_t id_ = 0;
    std::uint32_t version_ = 0;
    FilterMode filter_ = FilterMode::Linear;
    PixelFormat format_ = PixelFormat::Rgba32;
    // Regions changed since the last whole change (version `wholeVersion_`), each with the
    // version it made; bounded, so a back end far behind takes the whole texture.
    std::vector<std::pair<std::uint32_t, Rect>> changes_;
    std::uint32_t wholeVersion_ = 0;
};

}  // namespace rt
