/*
 * Finds the user-interface font through fontconfig, opens it with SDL_ttf by size and style, and
 * packs its glyphs into a shared atlas as they are first asked for. Process-wide state lives in
 * Lib(): the chosen file, the opened fonts, the atlas and the list of fallback fonts. GetGlyph
 * tries the main face, then a fallback font that has the code point; Render draws the bitmap and
 * crops it to its ink, Resample fits fixed-size fonts to the text, and Pack copies the result into
 * the atlas. Failures are remembered as well as successes, so a lookup is not repeated for each
 * text.
 */
#include "runtime/ui/Font.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <unordered_map>

#include "runtime/log/Log.h"
#include "runtime/ui/GlyphAtlas.h"
#include "runtime/ui/Utf8.h"

namespace rt {
namespace {

constexpr char kChinesePattern[] = "sans-serif:lang=zh-cn";

// An empty file means that no font was found, and Font::Get then returns null.
struct FontChoice {
    std::filesystem::path file;
    int index = 0;
    bool chinese = false;
};

// 多 and 钱: if a face has these it has the common Chinese set.
bool HasChinese(FcPattern* font) {
    FcCharSet* set = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &set) == FcResultMatch &&
           FcCharSetHasChar(set, 0x591A) && FcCharSetHasChar(set, 0x94B1);
}

// Fontconfig answers with its nearest font even when that one lacks the language asked for, so the
// caller has to check `chinese` itself.
std::optional<FontChoice> Match(const char* pattern) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return std::nullopt;
    // FcFontMatch expects both substitutions to have been applied to the pattern.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!font) return std::nullopt;
    std::optional<FontChoice> choice;
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file) {
        // The file string belongs to `font`, so it is copied into the path before the pattern is
        // destroyed.
        choice = FontChoice{reinterpret_cast<const char*>(file), 0, HasChinese(font)};
        FcPatternGetInteger(font, FC_INDEX, 0, &choice->index);
    }
    FcPatternDestroy(font);
    return choice;
}

FontChoice Search() {
    // A match without the Chinese glyphs is dropped here, and the plain sans-serif search below
    // decides instead.
    if (auto c = Match(kChinesePattern); c && c->chinese) {
        Log::Info("UI font: " + c->file.string() + " (face " + std::to_string(c->index) + ")");
        return *c;
    }
    if (auto c = Match("sans-serif")) {
        Log::Warning("no font with Chinese glyphs found through fontconfig (" +
                     std::string(kChinesePattern) + "); using " + c->file.string() +
                     ", Chinese text comes from another font that has it, if any");
        return *c;
    }
    Log::Error("no user-interface font found through fontconfig; texts are not drawn");
    return {};
}

// Started once and kept, as glyphs the main font lacks are looked up later; its state is
// handed back at exit (nothing here keeps fontconfig objects, only file names).
bool FontconfigReady() {
    // The static runs the start-up once and keeps a failure too, so there is no second attempt.
    static const bool ready = [] {
        if (FcInit() != FcTrue) return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ready;
}

FontChoice Discover() {
    if (!FontconfigReady()) {
        Log::Error("fontconfig did not start; texts are not drawn");
        return {};
    }
    return Search();
}

struct Fallback {
    std::filesystem::path file;
    int index = 0;
    bool scalable = true;  // outlines: opens at any size
};

// Turns a fontconfig candidate into a fallback, or refuses it. Candidates are ranked by likeness,
// so one may lack the code point; the main font's file is refused because the caller is looking
// for another one.
std::optional<Fallback> FallbackFrom(FcPattern* font, char32_t cp,
                                     const std::filesystem::path& mainFile) {
    FcCharSet* set = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch ||
        !FcCharSetHasChar(set, cp) || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
        !file || mainFile == reinterpret_cast<const char*>(file))
        return std::nullopt;
    Fallback found{reinterpret_cast<const char*>(file), 0, true};
    FcPatternGetInteger(font, FC_INDEX, 0, &found.index);
    // Colour-bitmap fonts count as scalable to fontconfig, yet open in their one size.
    FcBool outline = FcTrue;
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch)
        found.scalable = outline == FcTrue;
    return found;
}

// Builds a pattern that asks for a font with this code point. The caller destroys the result.
FcPattern* Prepared(const char* name, char32_t cp) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(name));
    if (!pat) return nullptr;
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, cp);
    FcPatternAddCharSet(pat, FC_CHARSET, wanted);
    // The pattern holds its own reference to the set, so ours can go at once.
    FcCharSetDestroy(wanted);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    return pat;
}

// A font for a code point the main font lacks, other than the main font: the system's
// emoji font when it has it (pictures in colour), else the first font fontconfig ranks for
// sans-serif text that has it.
std::optional<Fallback> FindFallback(char32_t cp, const std::filesystem::path& mainFile) {
    if (!FontconfigReady()) return std::nullopt;
    std::optional<Fallback> found;
    FcResult result = FcResultNoMatch;
    if (FcPattern* pat = Prepared("emoji", cp)) {
        if (FcPattern* font = FcFontMatch(nullptr, pat, &result)) {
            found = FallbackFrom(font, cp, mainFile);
            FcPatternDestroy(font);
        }
        FcPatternDestroy(pat);
    }
    if (found) return found;
    if (FcPattern* pat = Prepared("sans-serif", cp)) {
        // FcFalse keeps the full ranking, untrimmed by coverage. The candidates belong to the set,
        // and FallbackFrom copies what it needs before the set is destroyed.
        if (FcFontSet* fonts = FcFontSort(nullptr, pat, FcFalse, nullptr, &result)) {
            for (int i = 0; i < fonts->nfont && !found; ++i)
                found = FallbackFrom(fonts->fonts[i], cp, mainFile);
            FcFontSetDestroy(fonts);
        }
        FcPatternDestroy(pat);
    }
    return found;
}

// State shared by the whole process, reached through Lib().
struct Library {
    std::optional<FontChoice> choice;
    std::map<int, std::shared_ptr<Font>> faces;  // kept for the process once made
    std::shared_ptr<GlyphAtlas> atlas;           // shared by every face in `faces`
    // Set when SDL_ttf or the main font cannot be opened; it stops further attempts until
    // SetFontFile.
    bool openFailed = false;
    // Entries are only appended, because each Font keys its own opened faces by these indexes.
    std::vector<Fallback> fallbacks;
    std::unordered_map<char32_t, int> fallbackOf;  // code point → fallbacks index, -1: none
};

Library& Lib() {
    static Library lib;
    return lib;
}

// Index into Lib().fallbacks of the font that draws `cp`, or -1 when no font has it.
int FallbackOf(char32_t cp, const std::filesystem::path& mainFile) {
    Library& lib = Lib();
    if (auto it = lib.fallbackOf.find(cp); it != lib.fallbackOf.end()) return it->second;
    int index = -1;
    if (auto found = FindFallback(cp, mainFile)) {
        // Many code points share one font, so a file and face already listed is reused and a Font
        // opens it once.
        for (std::size_t i = 0; i < lib.fallbacks.size() && index < 0; ++i)
            if (lib.fallbacks[i].file == found->file && lib.fallbacks[i].index == found->index)
                index = static_cast<int>(i);
        if (index < 0) {
            Log::Info("UI font fallback: " + found->file.string());
            lib.fallbacks.push_back(std::move(*found));
            index = static_cast<int>(lib.fallbacks.size()) - 1;
        }
    }
    // A miss is stored as -1, so the costly fontconfig search runs once for a code point.
    return lib.fallbackOf[cp] = index;
}

// The inked part of an ARGB8888 bitmap resampled by `scale` with area averaging on
// premultiplied colour, so a large bitmap glyph keeps its look at the text's size.
SDL_Surface* Resample(SDL_Surface* src, int x0, int y0, int w, int h, float scale) {
    // At least one pixel each way, so a tiny glyph does not vanish. The caller frees the returned
    // surface.
    const int dw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
    const int dh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!dst) return nullptr;
    // Source pixels covered by one target pixel: 100 columns at scale 0.25 become 25, so sx is 4.
    const float sx = static_cast<float>(w) / static_cast<float>(dw);
    const float sy = static_cast<float>(h) / static_cast<float>(dh);
    auto pixel = [&](int x, int y) {
        return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) +
                                               (y0 + y) * src->pitch)[x0 + x];
    };
    SDL_LockSurface(src);
    for (int dy = 0; dy < dh; ++dy) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
        const float fy0 = static_cast<float>(dy) * sy, fy1 = fy0 + sy;
        for (int dx = 0; dx < dw; ++dx) {
            const float fx0 = static_cast<float>(dx) * sx, fx1 = fx0 + sx;
            float a = 0, r = 0, g = 0, b = 0, area = 0;
            for (int y = static_cast<int>(fy0); y < std::min(h, static_cast<int>(std::ceil(fy1)));
                 ++y) {
                // The part of this source row that lies in the target pixel. With a step of 2.5,
                // target 1 covers 2.5 to 5: source 2 weighs 0.5, and 3 and 4 weigh 1 each.
                const float wy = std::min(fy1, y + 1.0f) - std::max(fy0, static_cast<float>(y));
                for (int x = static_cast<int>(fx0);
                     x < std::min(w, static_cast<int>(std::ceil(fx1))); ++x) {
                    const float wt =
                        wy * (std::min(fx1, x + 1.0f) - std::max(fx0, static_cast<float>(x)));
                    const Uint32 p = pixel(x, y);
                    // Colours are weighted by alpha, so transparent pixels do not darken the
                    // edges.
                    const float pa = static_cast<float>(p >> 24) * wt;
                    a += pa;
                    r += static_cast<float>((p >> 16) & 0xFF) * pa;
                    g += static_cast<float>((p >> 8) & 0xFF) * pa;
                    b += static_cast<float>(p & 0xFF) * pa;
                    area += wt;
                }
            }
            // Nothing visible under this pixel; this also keeps the divisions by `a` below away
            // from zero.
            if (a <= 0 || area <= 0) {
                row[dx] = 0;
                continue;
            }
            auto channel = [](float v) {
                return static_cast<Uint32>(std::clamp(std::lround(v), 0L, 255L));
            };
            // Alpha is averaged over the area, while colour is divided by the summed alpha to undo
            // the weighting. One opaque red and one clear pixel of equal weight give alpha 128 and
            // red still at 255.
            row[dx] = channel(a / area) << 24 | channel(r / a) << 16 | channel(g / a) << 8 |
                      channel(b / a);
        }
    }
    SDL_UnlockSurface(src);
    return dst;
}

const FontChoice& Choice() {
    Library& lib = Lib();
    // An empty result is kept as well, so a failed search is logged once and not run again.
    if (!lib.choice) lib.choice = Discover();
    return *lib.choice;
}

}  // namespace

void Font::LoadFontconfig() {
    // Lets the start-up happen ahead of the first text. A failure is remembered and logged when a
    // font is first searched for.
    FontconfigReady();
}

const std::filesystem::path& Font::FontFile() {
    return Choice().file;
}
int Font::FontFaceIndex() {
    return Choice().index;
}
bool Font::HasChineseGlyphs() {
    return Choice().chinese;
}

// Replaces the main font for later Get calls. The face is taken to have Chinese glyphs without a
// check. The code point map is cleared because its answers depend on which file is the main one,
// while the fallback list stays, since fonts still held elsewhere use its indexes.
void Font::SetFontFile(std::filesystem::path file, int faceIndex) {
    ClearCache();
    Lib().choice = FontChoice{std::move(file), faceIndex, true};
    Lib().openFailed = false;
    Lib().fallbackOf.clear();
}

void Font::ClearCache() {
    // Fonts and atlas are dropped together, so fonts made later share a fresh atlas. A Font still
    // held elsewhere keeps its old atlas alive through its own pointer.
    Lib().faces.clear();
    Lib().atlas.reset();
}

std::shared_ptr<GlyphAtlas> Font::SharedAtlas() {
    // Null until the first font has been made, and again after ClearCache.
    return Lib().atlas;
}

std::shared_ptr<Font> Font::Get(int pixelSize, bool bold, bool italic) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    // The two low bits hold the style, so keys cannot collide: size 20 in bold italic is 83, and
    // size 21 plain is 84.
    const int key = pixelSize * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
    Library& lib = Lib();
    // Looked up before openFailed is tested, so fonts already open keep working after a later
    // failure.
    if (auto it = lib.faces.find(key); it != lib.faces.end()) return it->second;
    const FontChoice& choice = Choice();
    if (choice.file.empty() || lib.openFailed) return nullptr;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error(std::string("SDL_ttf did not start: ") + TTF_GetError());
        lib.openFailed = true;
        return nullptr;
    }
    TTF_Font* face = TTF_OpenFontIndex(choice.file.c_str(), pixelSize, choice.index);
    if (!face) {
        Log::Error("cannot open the UI font " + choice.file.string() + ": " + TTF_GetError());
        lib.openFailed = true;
        return nullptr;
    }
    TTF_SetFontStyle(face, (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0));
    if (!lib.atlas) lib.atlas = std::make_shared<GlyphAtlas>();
    // The Font takes over the face and closes it in its destructor.
    std::shared_ptr<Font> font(new Font(face, pixelSize, lib.atlas));
    lib.faces[key] = font;
    return font;
}

Font::Font(_TTF_Font* face, int pixelSize, std::shared_ptr<GlyphAtlas> atlas)
    : face_(face), pixelSize_(pixelSize), atlas_(std::move(atlas)) {
    ascent_ = static_cast<float>(TTF_FontAscent(face));
    // SDL_ttf gives the descent as a negative number below the baseline; here it is kept as a
    // positive distance, so -5 becomes 5.
    descent_ = static_cast<float>(-TTF_FontDescent(face));
    lineSkip_ = static_cast<float>(TTF_FontLineSkip(face));
}

Font::~Font() {
    // Fonts in Lib() live until the process ends, possibly past SDL_ttf's own shutdown, after
    // which its faces must not be closed.
    if (!TTF_WasInit()) return;
    for (auto& [index, f] : fallbacks_)
        if (f.face) TTF_CloseFont(f.face);
    if (face_) TTF_CloseFont(face_);
}

float Font::Kerning(char32_t previous, char32_t cp) const {
    // Uses the main face, even when a fallback font draws one of the two glyphs.
    return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(face_, previous, cp));
}

const Font::Glyph& Font::GetGlyph(char32_t cp) {
    if (auto it = glyphs_.find(cp); it != glyphs_.end()) return it->second;
    // The entry is made before anything is drawn, so a glyph that fails or is missing is cached
    // and not tried again.
    Glyph& g = glyphs_[cp];
    if (TTF_GlyphIsProvided32(face_, cp)) {
        Render(g, face_, ascent_, 1.0f, cp);
        return g;
    }
    // Another font draws it (emoji, symbols), or nothing does and it is left out: no box.
    g.provided = false;
    if (const Face* other = FallbackFace(cp)) {
        g.provided = true;
        // The other face brings its own ascent and scale, so its glyph sits on the same baseline
        // at the text's size.
        Render(g, other->face, other->ascent, other->scale, cp);
    }
    return g;
}

void Font::Prepare(std::string_view utf8) {
    // There is no step in the loop header because utf8::Next moves `pos` on. Line breaks are
    // skipped, as they have no glyph to draw.
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t cp = utf8::Next(utf8, pos);
        if (cp != U'\n' && cp != U'\r') GetGlyph(cp);
    }
}

// Returns this Font's opened copy of the fallback font, or null. The choice of font is shared by
// the process, but the face is opened here for each Font because it depends on the pixel size.
const Font::Face* Font::FallbackFace(char32_t cp) {
    const int index = FallbackOf(cp, Choice().file);
    if (index < 0) return nullptr;
    if (auto it = fallbacks_.find(index); it != fallbacks_.end())
        return it->second.face ? &it->second : nullptr;
    // The entry stays with a null face if opening fails, so the next call returns null above
    // without a new attempt or warning.
    Face& f = fallbacks_[index];
    const Fallback& source = Lib().fallbacks[index];
    f.face = TTF_OpenFontIndex(source.file.c_str(), pixelSize_, source.index);
    if (!f.face) {
        Log::Warning("cannot open the fallback font " + source.file.string() + ": " +
                     TTF_GetError());
        return nullptr;
    }
    // A bitmap font comes in its own size whatever is asked: fit its line to ours. Styles
    // would smear its pictures.
    f.ascent = static_cast<float>(TTF_FontAscent(f.face));
    if (!source.scalable) {
        // The descent is negative, so subtracting it gives the full line height. A bitmap font 128
        // high beside a main font of 32 gets the scale 0.25.
        const float height = static_cast<float>(TTF_FontAscent(f.face) - TTF_FontDescent(f.face));
        if (height > 0) f.scale = (ascent_ + descent_) / height;
    } else {
        TTF_SetFontStyle(f.face, TTF_GetFontStyle(face_));
    }
    return &f;
}

// Fills in the glyph's metrics, then draws it in white, finds its ink and packs that part.
// `faceAscent` is in the face's own unscaled pixels.
void Font::Render(Glyph& g, _TTF_Font* face, float faceAscent, float scale, char32_t cp) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(face, cp, &minx, &maxx, &miny, &maxy, &advance) == 0)
        g.advance = static_cast<float>(advance) * scale;
    SDL_Surface* bitmap = TTF_RenderGlyph32_Blended(face, cp, SDL_Color{255, 255, 255, 255});
    // The advance is already set, so a glyph without a bitmap still moves the pen.
    if (!bitmap) return;
    SDL_Surface* argb = bitmap->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? bitmap
                            : SDL_ConvertSurfaceFormat(bitmap, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb) {
        // Only the inked part goes to the atlas; the bitmap is a whole line high. Drawn in
        // white, a glyph with any other colour is a coloured picture (emoji).
        int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
        SDL_LockSurface(argb);
        // The box starts inside out and grows with each pixel that has alpha.
        for (int y = 0; y < argb->h; ++y) {
            auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                        y * argb->pitch);
            for (int x = 0; x < argb->w; ++x)
                if (row[x] >> 24) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                    if ((row[x] & 0xFFFFFF) != 0xFFFFFF) g.colored = true;
                }
        }
        SDL_UnlockSurface(argb);
        // A blank glyph, such as a space, leaves x1 at -1 and takes no room in the atlas.
        if (x1 >= 0) {
            // Column 0 of the bitmap is taken as the pen position, or as minx when the glyph
            // reaches left of it. With minx -2 and ink from column 0, left is -2.
            g.left = static_cast<float>(std::min(0, minx) + x0) * scale;
            // Height of the ink's upper edge above the baseline: an ascent of 20 with ink from row
            // 6 gives 14.
            g.top = (faceAscent - static_cast<float>(y0)) * scale;
            const int w = x1 - x0 + 1, h = y1 - y0 + 1;
            if (scale == 1.0f) {
                Pack(g, argb, x0, y0, w, h);
            } else if (SDL_Surface* fitted = Resample(argb, x0, y0, w, h, scale)) {
                Pack(g, fitted, 0, 0, fitted->w, fitted->h);
                SDL_FreeSurface(fitted);
            }
        }
        // When no conversion was needed both names mean one surface, which must be freed once.
        if (argb != bitmap) SDL_FreeSurface(argb);
    }
    SDL_FreeSurface(bitmap);
}

// Copies the w x h part at (x0, y0) into tightly packed rows and adds it to the atlas, as four
// bytes a pixel for pictures and one for coverage.
void Font::Pack(Glyph& g, SDL_Surface* bitmap, int x0, int y0, int w, int h) {
    // `bitmap` is ARGB8888: coverage is its alpha; a coloured picture goes as it is.
    SDL_LockSurface(bitmap);
    const auto* first = static_cast<const Uint8*>(bitmap->pixels) + y0 * bitmap->pitch + x0 * 4;
    std::vector<Uint8> pixels(static_cast<std::size_t>(w) * h * (g.colored ? 4 : 1));
    if (g.colored) {
        // RGBA32 means the bytes R, G, B, A in memory order whatever the machine's endianness.
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, first, bitmap->pitch,
                          SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4);
    } else {
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(first + y * bitmap->pitch);
            for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y) * w + x] = row[x] >> 24;
        }
    }
    SDL_UnlockSurface(bitmap);
    const GlyphAtlas::Place place = g.colored ? atlas_->AddColor(pixels.data(), w * 4, w, h)
                                              : atlas_->AddCoverage(pixels.data(), w, w, h);
    // The atlas took nothing: page, source and size stay as they were, while the advance still
    // holds.
    if (place.page < 0) return;
    g.page = place.page;
    g.source = place.source;
    // The size of the packed bitmap, which for a resampled glyph is the fitted one and needs no
    // further scaling.
    g.width = static_cast<float>(w);
    g.height = static_cast<float>(h);
}

}  // namespace rt
