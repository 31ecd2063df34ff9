#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/render/Rect.h"

struct _TTF_Font;
struct SDL_Surface;

namespace rt {

class GlyphAtlas;

/// One face of the user-interface font at one pixel size and style. The glyphs drawn so far,
/// of every face, share one GlyphAtlas: coverage a text's colour tints, and coloured
/// pictures on pages of their own.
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
        int page = -1;  ///< page of atlas(), -1 for glyphs without pixels (spaces)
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
    /// Starts fontconfig (its configuration and caches), which the first text otherwise
    /// waits for; from any thread, e.g. one started at the beginning of a run.
    static void LoadFontconfig();
    static int FontFaceIndex();
    /// Whether the font in use has Chinese glyphs.
    static bool HasChineseGlyphs();
    /// Uses another font file from now on (a host setting); drops the cached faces.
    static void SetFontFile(std::filesystem::path file, int faceIndex = 0);
    /// Forgets every cached face and starts a new atlas (texts re-fetch theirs when laid
    /// out again; the old atlas lives as long as a face of it).
    static void ClearCache();
    /// The atlas that faces made from now on use; null before the first face.
    static std::shared_ptr<GlyphAtlas> SharedAtlas();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int pixelSize() const { return pixelSize_; }
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }  ///< below the baseline, positive
    float lineSkip() const { return lineSkip_; }

    const Glyph& GetGlyph(char32_t codePoint);
    /// Rasterises the glyphs of a UTF-8 text now (ahead of a text that will show it).
    void Prepare(std::string_view utf8);
    float Kerning(char32_t previous, char32_t codePoint) const;
    /// Where this face's glyphs are; shared with the other faces made with it.
    const GlyphAtlas& atlas() const { return *atlas_; }

  private:
    /// A fallback face at this font's size: its ascent and the scale that fits it to our line.
    struct Face {
        _TTF_Font* face = nullptr;
        float ascent = 0;
        float scale = 1;
    };

    Font(_TTF_Font* face, int pixelSize, std::shared_ptr<GlyphAtlas> atlas);
    const Face* FallbackFace(char32_t codePoint);
    void Render(Glyph& glyph, _TTF_Font* face, float faceAscent, float scale, char32_t codePoint);
    void Pack(Glyph& glyph, SDL_Surface* bitmap, int x0, int y0, int w, int h);

    _TTF_Font* face_;
    std::unordered_map<int, Face> fallbacks_;  // by the library's fallback index
    int pixelSize_;
    float ascent_ = 0, descent_ = 0, lineSkip_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::shared_ptr<GlyphAtlas> atlas_;
};

}  // namespace rt
