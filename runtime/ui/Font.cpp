#include "runtime/ui/Font.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <optional>

#include "runtime/log/Log.h"
#include "runtime/render/Texture.h"

namespace rt {
namespace {

constexpr int kPageSize = 1024;
constexpr char kChinesePattern[] = "sans-serif:lang=zh-cn";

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

std::optional<FontChoice> Match(const char* pattern) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return std::nullopt;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!font) return std::nullopt;
    std::optional<FontChoice> choice;
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file) {
        choice = FontChoice{reinterpret_cast<const char*>(file), 0, HasChinese(font)};
        FcPatternGetInteger(font, FC_INDEX, 0, &choice->index);
    }
    FcPatternDestroy(font);
    return choice;
}

FontChoice Search() {
    if (auto c = Match(kChinesePattern); c && c->chinese) {
        Log::Info("UI font: " + c->file.string() + " (face " + std::to_string(c->index) + ")");
        return *c;
    }
    if (auto c = Match("sans-serif")) {
        Log::Warning("no font with Chinese glyphs found through fontconfig (" +
                     std::string(kChinesePattern) + "); using " + c->file.string() +
                     ", Chinese text shows as boxes");
        return *c;
    }
    Log::Error("no user-interface font found through fontconfig; texts are not drawn");
    return {};
}

FontChoice Discover() {
    if (!FcInit()) {
        Log::Error("fontconfig did not start; texts are not drawn");
        return {};
    }
    FontChoice choice = Search();
    // Only the file name is kept; fontconfig's caches can go (nothing else here uses it).
    FcFini();
    return choice;
}

struct Library {
    std::optional<FontChoice> choice;
    std::map<int, std::shared_ptr<Font>> faces;  // kept for the process once made
    bool openFailed = false;
};

Library& Lib() {
    static Library lib;
    return lib;
}

const FontChoice& Choice() {
    Library& lib = Lib();
    if (!lib.choice) lib.choice = Discover();
    return *lib.choice;
}

}  // namespace

const std::filesystem::path& Font::FontFile() {
    return Choice().file;
}
int Font::FontFaceIndex() {
    return Choice().index;
}
bool Font::HasChineseGlyphs() {
    return Choice().chinese;
}

void Font::SetFontFile(std::filesystem::path file, int faceIndex) {
    ClearCache();
    Lib().choice = FontChoice{std::move(file), faceIndex, true};
    Lib().openFailed = false;
}

void Font::ClearCache() {
    Lib().faces.clear();
}

std::shared_ptr<Font> Font::Get(int pixelSize, bool bold, bool italic) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    const int key = pixelSize * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
    Library& lib = Lib();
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
    std::shared_ptr<Font> font(new Font(face, pixelSize));
    lib.faces[key] = font;
    return font;
}

Font::Font(_TTF_Font* face, int pixelSize) : face_(face), pixelSize_(pixelSize) {
    ascent_ = static_cast<float>(TTF_FontAscent(face));
    descent_ = static_cast<float>(-TTF_FontDescent(face));
    lineSkip_ = static_cast<float>(TTF_FontLineSkip(face));
}

Font::~Font() {
    if (face_ && TTF_WasInit()) TTF_CloseFont(face_);
}

float Font::Kerning(char32_t previous, char32_t cp) const {
    return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(face_, previous, cp));
}

const Font::Glyph& Font::GetGlyph(char32_t cp) {
    if (auto it = glyphs_.find(cp); it != glyphs_.end()) return it->second;
    Glyph& g = glyphs_[cp];
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    g.provided = TTF_GlyphIsProvided32(face_, cp) != 0;
    if (TTF_GlyphMetrics32(face_, cp, &minx, &maxx, &miny, &maxy, &advance) == 0)
        g.advance = static_cast<float>(advance);
    SDL_Surface* bitmap = TTF_RenderGlyph32_Blended(face_, cp, SDL_Color{255, 255, 255, 255});
    if (!bitmap) return g;
    SDL_Surface* argb = bitmap->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? bitmap
                            : SDL_ConvertSurfaceFormat(bitmap, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb) {
        // Only the inked part goes to the atlas; the bitmap is a whole line high.
        int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h; ++y) {
            auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                        y * argb->pitch);
            for (int x = 0; x < argb->w; ++x)
                if (row[x] >> 24) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        }
        SDL_UnlockSurface(argb);
        if (x1 >= 0) {
            g.left = static_cast<float>(std::min(0, minx) + x0);
            g.top = ascent_ - static_cast<float>(y0);
            Pack(g, argb, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        }
        if (argb != bitmap) SDL_FreeSurface(argb);
    }
    SDL_FreeSurface(bitmap);
    return g;
}

void Font::Pack(Glyph& g, SDL_Surface* bitmap, int x0, int y0, int w, int h) {
    if (w > kPageSize || h > kPageSize) return;
    if (shelfX_ + w > kPageSize) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_ + 1;
        shelfHeight_ = 0;
    }
    if (pages_.empty() || shelfY_ + h > kPageSize) {
        std::vector<std::uint8_t> clear(static_cast<std::size_t>(kPageSize) * kPageSize * 4, 0);
        auto page = Texture::FromPixels(kPageSize, kPageSize, clear.data());
        if (!page) return;
        pages_.push_back(std::move(page));
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    Texture& page = *pages_.back();
    SDL_Rect src{x0, y0, w, h}, dst{shelfX_, shelfY_, w, h};
    SDL_SetSurfaceBlendMode(bitmap, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(bitmap, &src, page.surface(), &dst);
    page.MarkChanged();
    g.page = static_cast<int>(pages_.size()) - 1;
    g.source = Rect(static_cast<float>(shelfX_), static_cast<float>(shelfY_), static_cast<float>(w),
                    static_cast<float>(h));
    g.width = static_cast<float>(w);
    g.height = static_cast<float>(h);
    shelfX_ += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h);
}

}  // namespace rt
