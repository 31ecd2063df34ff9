#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/render/Rect.h"
#include "runtime/render/Texture.h"

namespace rt {

/// The pictures of the glyphs drawn so far, of every size and style, packed into pages that
/// all fonts share. Most glyphs are coverage, 8 bits a pixel, white that a text's colour tints
/// when drawn; coloured glyphs (emoji) go to RGBA pages of their own. A page starts small and
/// doubles in both directions up to kMaxSize as glyphs arrive, then the next page starts. A
/// glyph keeps its pixel place when its page grows; only the page's size changes, so texture
/// coordinates normalised to the old size must be made again (Text does). Main thread only.
class GlyphAtlas {
  public:
    static constexpr int kFirstCoverageSize = 256;
    static constexpr int kFirstColorSize = 128;
    static constexpr int kMaxSize = 1024;

    /// Where a glyph's pixels went: the page, and the region in its pixels ((x, y) = top left);
    /// page -1 when the bitmap is larger than a whole page.
    struct Place {
        int page = -1;
        Rect source;
    };

    /// Packs a w × h coverage bitmap: one byte a pixel, rows `pitch` bytes apart.
    Place AddCoverage(const std::uint8_t* pixels, int pitch, int w, int h);
    /// Packs a w × h RGBA32 bitmap (R, G, B, A bytes, straight alpha).
    Place AddColor(const std::uint8_t* pixels, int pitch, int w, int h);

    int pageCount() const { return static_cast<int>(pages_.size()); }
    /// The page's texture; null for an index out of range.
    const Texture* page(int index) const;
    /// Bytes of pixels that the pages hold in main memory.
    std::size_t bytes() const;

  private:
    struct Shelf {
        int y = 0, height = 0, x = 0;  // x: where the next glyph goes
    };
    struct Page {
        std::shared_ptr<Texture> texture;
        std::vector<Shelf> shelves;
        int bottom = 0;  // below the last shelf
    };

    Place Add(PixelFormat format, const std::uint8_t* pixels, int pitch, int w, int h);
    static bool Fit(Page& page, int w, int h, int& x, int& y);

    std::vector<Page> pages_;
};

}  // namespace rt
