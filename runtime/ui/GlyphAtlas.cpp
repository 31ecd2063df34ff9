/*
 * Packs glyph bitmaps into texture pages, with coverage and colour on pages of separate formats.
 * Add tries the existing pages of the format, then enlarges the last of them, and only then starts
 * another page. Within a page, Fit places glyphs left to right on horizontal shelves stacked from
 * the top. Nothing is ever removed or moved, so a returned page index and pixel region stay in
 * place while the atlas lives.
 */
#include "runtime/ui/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

namespace rt {
namespace {

// Shelves are made in heights of whole steps, so glyphs of one size share them.
constexpr int kShelfStep = 8;

}  // namespace

GlyphAtlas::Place GlyphAtlas::AddCoverage(const std::uint8_t* pixels, int pitch, int w, int h) {
    return Add(PixelFormat::Alpha8, pixels, pitch, w, h);
}

GlyphAtlas::Place GlyphAtlas::AddColor(const std::uint8_t* pixels, int pitch, int w, int h) {
    return Add(PixelFormat::Rgba32, pixels, pitch, w, h);
}

// Null for any index out of range, including the -1 of a glyph without pixels.
const Texture* GlyphAtlas::page(int index) const {
    return index >= 0 && index < pageCount() ? pages_[index].texture.get() : nullptr;
}

// Counts whole pages, including the space not yet filled.
std::size_t GlyphAtlas::bytes() const {
    std::size_t n = 0;
    for (const Page& p : pages_)
        n += static_cast<std::size_t>(p.texture->pitch()) * p.texture->height();
    return n;
}

// Finds room for w by h pixels and reserves it; x and y are written only on success.
bool GlyphAtlas::Fit(Page& page, int w, int h, int& x, int& y) {
    const int width = page.texture->width(), height = page.texture->height();
    // Rounded up to the next whole step: a height of 13 gives 16, and 16 stays 16.
    const int step = (h + kShelfStep - 1) / kShelfStep * kShelfStep;
    Shelf* best = nullptr;
    for (Shelf& s : page.shelves)
        if (s.height == step && s.x + w <= width) {
            best = &s;
            break;
        }
    if (!best && w <= width && page.bottom + std::min(step, height) <= height) {
        page.shelves.push_back({page.bottom, std::min(step, height), 0});
        page.bottom += page.shelves.back().height;
        best = &page.shelves.back();
    }
    // A full page still takes a glyph on a taller shelf with room.
    if (!best)
        for (Shelf& s : page.shelves)
            if (s.height >= h && s.x + w <= width && (!best || s.height < best->height)) best = &s;
    if (!best) return false;
    x = best->x;
    y = best->y;
    best->x += w;
    return true;
}

GlyphAtlas::Place GlyphAtlas::Add(PixelFormat format, const std::uint8_t* pixels, int pitch, int w,
                                  int h) {
    // Place's default tells the caller that nothing was stored.
    if (w <= 0 || h <= 0 || w > kMaxSize || h > kMaxSize) return {};
    // A clear pixel to the right and below keeps neighbours out of a filtered glyph.
    const int pw = std::min(w + 1, kMaxSize), ph = std::min(h + 1, kMaxSize);
    int x = 0, y = 0, index = -1;
    for (int i = 0; i < pageCount() && index < 0; ++i)
        if (pages_[i].texture->format() == format && Fit(pages_[i], pw, ph, x, y)) index = i;
    if (index < 0) {
        int last = pageCount() - 1;
        while (last >= 0 && pages_[last].texture->format() != format) --last;
        // Doubling adds room to the right of every shelf and below the last, so Fit is tried again
        // after each step. A failed Resize leads on to a new page.
        while (last >= 0 && index < 0 && pages_[last].texture->width() < kMaxSize) {
            Texture& t = *pages_[last].texture;
            if (!t.Resize(t.width() * 2, t.height() * 2)) break;
            if (Fit(pages_[last], pw, ph, x, y)) index = last;
        }
    }
    if (index < 0) {
        // Starts at the format's first size and doubles until the padded glyph fits.
        int size = format == PixelFormat::Alpha8 ? kFirstCoverageSize : kFirstColorSize;
        while (size < pw || size < ph) size *= 2;
        auto texture = Texture::Create(size, size, format);
        if (!texture) return {};
        pages_.push_back({std::move(texture), {}, 0});
        if (!Fit(pages_.back(), pw, ph, x, y)) return {};
        index = pageCount() - 1;
    }
    Texture& t = *pages_[index].texture;
    // Only the glyph's own bytes are copied from each row, since `pitch` may be larger and the
    // texture's row differs from it.
    const std::size_t row = static_cast<std::size_t>(w) * t.bytesPerPixel();
    for (int r = 0; r < h; ++r)
        std::memcpy(t.Pixels() + static_cast<std::ptrdiff_t>(y + r) * t.pitch() +
                        static_cast<std::ptrdiff_t>(x) * t.bytesPerPixel(),
                    pixels + static_cast<std::ptrdiff_t>(r) * pitch, row);
    // The region leaves out the padding, so drawing it does not widen the glyph.
    const Rect source(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                      static_cast<float>(h));
    t.MarkChanged(source);
    return {index, source};
}

}  // namespace rt
