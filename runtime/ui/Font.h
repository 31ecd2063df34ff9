#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/render/Rect.h"

struct _TTF_Font;
struct SDL_Surface;

namespace rt {

class Texture;

/// One face of the user-interface font at one pixel size and style, with the glyphs drawn so
/// far packed into atlas textures (white on clear; a text's colour tints them).
///
/// The face is found once through fontconfig: the match for "sans-serif:lang=zh-cn" when it
/// has Chinese glyphs (so Chinese and Latin come from one font), else any sans-serif face
/// with a logged warning. A glyph that face lacks comes from the first font fontconfig
/// offers that has it (a colour-emoji or symbol font), fitted to the line; one that no font
/// has is left out. Faces are cached per size and style for the process. Main thread only.
class Font {
  public:
    /// A glyph's bitmap in the atlas and where it sits, in pixels: `left` from the pen,
    /// `top` above the baseline (y up).
    struct Glyph {
        int page = -1;  ///< atlas texture, -1 for glyphs without pixels (spaces)
        Rect source;    ///< region of the page, (x, y) = top left
        float left = 0, top = 0, width = 0, height = 0;
        float advance = 0;
        /// false: no font has such a glyph; it is left out (no pixels, no advance)
        bool provided = true;
        /// a coloured picture (emoji) drawn as it is, not tinted by the text's colour
        bool colored = false;
    };

    /// Sizes are clamped to 1..kMaxPixelSize: a larger glyph would not fit an atlas page.
    static constexpr int kMaxPixelSize = 512;

    /// The face at this pixel size; null when no font file was found or it does not open.
    static std::shared_ptr<Font> Get(int pixelSize, bool bold = false, bool italic = false);
    /// The font file in use (empty when none) and its face index in a collection.
    static const std::filesystem::path& FontFile();
    static int FontFaceIndex();
    /// Whether the font in use has Chinese glyphs.
    static bool HasChineseGlyphs();
    /// Uses another font file from now on (a host setting); drops the cached faces.
    static void SetFontFile(std::filesystem::path file, int faceIndex = 0);
    /// Forgets every cached face (texts re-fetch theirs when laid out again).
    static void ClearCache();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int pixelSize() const { return pixelSize_; }
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }  ///< below the baseline, positive
    float lineSkip() const { return lineSkip_; }

    const Glyph& GetGlyph(char32_t codePoint);
    float Kerning(char32_t previous, char32_t codePoint) const;
    const std::vector<std::shared_ptr<Texture>>& pages() const { return pages_; }

  private:
    /// A fallback face at this font's size: its ascent and the scale that fits it to our line.
    struct Face {
        _TTF_Font* face = nullptr;
        float ascent = 0;
        float scale = 1;
    };

    Font(_TTF_Font* face, int pixelSize);
    const Face* FallbackFace(char32_t codePoint);
    void Render(Glyph& glyph, _TTF_Font* face, float faceAscent, float scale, char32_t codePoint);
    void Pack(Glyph& glyph, SDL_Surface* bitmap, int x0, int y0, int w, int h);

    _TTF_Font* face_;
    std::unordered_map<int, Face> fallbacks_;  // by the library's fallback index
    int pixelSize_;
    float ascent_ = 0, descent_ = 0, lineSkip_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::vector<std::shared_ptr<Texture>> pages_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

}  // namespace rt
