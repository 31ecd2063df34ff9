/*
 * Draws frames through an SDL renderer and, when it is given an RGBA32 surface, writes many of the
 * pixels itself. Draws run between Begin and End; SDL batches its commands, so they are flushed
 * before pixels are touched directly, which keeps the drawing order. Textures are uploaded lazily
 * into a cache keyed by id and checked by version. On a surface, the texture draws that open a
 * frame are also compared with those of earlier frames: when they repeat, a kept picture replaces
 * the clear and those draws. Anything else that draws or clips ends that leading run first.
 */
#include "runtime/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/log/Log.h"
#include "runtime/render/SoftwareFill.h"
#include "runtime/render/SoftwareTriangles.h"
#include "runtime/render/Texture.h"

namespace rt {
namespace {

// The clamp keeps values outside 0 to 1 from wrapping in the cast to a byte. Rounds to nearest:
// 0.5 · 255 = 127.5 gives 128.
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

// Pixels converted per step of an upload.
constexpr int kUploadPixels = 64 * 1024;

// Compares exactly, so a slight turn already fails. Flipped quads pass, since only shared edges
// are checked and not their direction; a quarter turn fails, because bl and tl then no longer
// share an x.
bool AxisAligned(const Quad& q) {
    return q.bl.x == q.tl.x && q.br.x == q.tr.x && q.bl.y == q.br.y && q.tl.y == q.tr.y;
}

// Red sits in the lowest byte and alpha in the highest, so opaque red is 0xFF0000FF. On a
// little-endian machine this equals an RGBA32 pixel read as one word, which lets FillIfUniform
// compare a texture's colour with the clear colour.
std::uint32_t Pack(Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b) << 16 | static_cast<std::uint32_t>(a) << 24;
}

}  // namespace

// Takes over `renderer`, which the destructor destroys, but not `surface`, which must stay alive
// as long as it is drawn on.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, bool presents, SDL_Surface* surface)
    : renderer_(renderer), presents_(presents) {
    // The direct paths write four bytes per pixel in R, G, B, A order; a surface of another format
    // is left to SDL alone.
    if (surface && surface->format->format == SDL_PIXELFORMAT_RGBA32) surface_ = surface;
    // The listener captures `this`, so the destructor has to remove it.
    listenerId_ = Texture::AddDestroyListener([this](std::uint64_t id) { Forget(id); });
    outputHeight_ = static_cast<float>(height());
}

// The listener goes first, so no texture destroyed later can call into this object. SDL textures
// go before their renderer, because destroying the renderer frees the ones it still has.
SdlRenderer::~SdlRenderer() {
    Texture::RemoveDestroyListener(listenerId_);
    SDL_FreeSurface(keptPicture_);
    // An entry may hold only facts about the pixels and no SDL texture: InfoFor creates entries
    // for textures that have never been uploaded.
    for (auto& [id, c] : cache_)
        if (c.texture) SDL_DestroyTexture(c.texture);
    cache_.clear();
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

// With a logical size set, callers lay out and draw in that size, whatever the window measures;
// otherwise this asks SDL anew on each call.
int SdlRenderer::width() const {
    if (target_) return logicalW_;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRenderer::height() const {
    if (target_) return logicalH_;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

// Makes frames draw into a texture of w × h that End scales into the window. Returns false, with
// the former target and size untouched, when a size is not positive, the back end has no render
// targets or the texture cannot be made. Begin binds the target and reads the height, so a new
// size counts from the next Begin.
bool SdlRenderer::SetLogicalSize(int w, int h) {
    if (w <= 0 || h <= 0 || !SDL_RenderTargetSupported(renderer_)) return false;
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) {
        Log::Warning(std::string("Cannot make the screen texture: ") + SDL_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    // The old target goes only once the new one exists, so a failure leaves a usable one behind.
    if (target_) SDL_DestroyTexture(target_);
    target_ = t;
    logicalW_ = w;
    logicalH_ = h;
    return true;
}

// The largest centred rect with the logical shape that fits the output. For 1280 × 720 in 1920 ×
// 1200 the scale is min(1.5, 1.67) = 1.5, the picture is 1920 × 1080 and y = (1200 − 1080) / 2 =
// 60. Results are whole numbers, so End's casts to int lose nothing. A logical size of zero or
// less gives the whole output and avoids the division.
Rect SdlRenderer::FitLetterbox(Vec2 logical, Vec2 output) {
    if (logical.x <= 0 || logical.y <= 0) return {0, 0, output.x, output.y};
    const float scale = std::min(output.x / logical.x, output.y / logical.y);
    const float w = std::round(logical.x * scale), h = std::round(logical.y * scale);
    return {std::floor((output.x - w) / 2), std::floor((output.y - h) / 2), w, h};
}

Rect SdlRenderer::LetterboxRect() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const Vec2 output{static_cast<float>(w), static_cast<float>(h)};
    if (!target_) return {0, 0, output.x, output.y};
    return FitLetterbox({static_cast<float>(logicalW_), static_cast<float>(logicalH_)}, output);
}

// Resets what the last frame left and decides whether this one may start from the kept picture.
// The target is bound before the clip is cleared, because SDL keeps clip state per target.
void SdlRenderer::Begin(Color background) {
    ResetClipStack();
    clipAll_ = false;
    if (target_) SDL_SetRenderTarget(renderer_, target_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    const SDL_Color c = ToSdl(background);
    // Read once per frame; every draw uses it to turn y-up coordinates into SDL's y-down ones.
    outputHeight_ = static_cast<float>(height());
    clearColor_ = Pack(c.r, c.g, c.b, c.a);
    drawnSinceClear_ = false;
    leading_.clear();
    // Only frames on a directly written surface record their leading draws, since keeping and
    // showing a picture copies surface pixels.
    leadingOpen_ = Direct();
    matched_ = 0;
    // With a kept picture of this clear, the clear waits: the frame may begin as that picture.
    matching_ = leadingOpen_ && keptValid_ && keptClear_ == clearColor_;
    if (!matching_) Clear();
}

// Also called by EndLeading, for the clear that Begin put off. Blending is turned off and the
// packed colour is taken apart again, lowest byte first.
void SdlRenderer::Clear() {
    const std::uint32_t c = clearColor_;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, c >> 24);
    SDL_RenderClear(renderer_);
    drawnSinceClear_ = false;
}

// Equal means the draw would give the same pixels. The version makes a texture edited in place
// count as different, and floats are compared exactly, so the smallest movement ends a match. The
// texture pointer is left out, as the id stands for it.
bool SdlRenderer::LeadingDraw::operator==(const LeadingDraw& o) const {
    auto same = [](const Quad& a, const Quad& b) {
        return a.bl == b.bl && a.br == b.br && a.tr == b.tr && a.tl == b.tl;
    };
    return id == o.id && version == o.version && same(quad, o.quad) &&
           options.tint == o.options.tint && options.opacity == o.options.opacity &&
           options.blend == o.options.blend && options.source.has_value() == o.options.source.has_value() &&
           (!options.source || (options.source->x == o.options.source->x &&
                                options.source->y == o.options.source->y &&
                                options.source->width == o.options.source->width &&
                                options.source->height == o.options.source->height));
}

// Closes the run of leading draws. It must come before anything that is not a leading texture
// draw, because held-back draws are not on the surface yet and would otherwise end up above it.
// Calling it again in the same frame does nothing more.
void SdlRenderer::EndLeading() {
    if (matching_) {
        // The frame went another way than the kept picture: clear and draw what was held back.
        // What changed once may change again: later pictures keep no more than came before it.
        matching_ = false;
        // If 12 draws were kept and the frame left after 5, later pictures hold at most 5. The
        // floor of 2 matches End, which plans no picture for fewer draws.
        leadingCeiling_ = std::max<std::size_t>(std::min(leadingCeiling_, matched_), 2);
        Clear();
        for (std::size_t i = 0; i < matched_; ++i)
            DrawTextureNow(*kept_[i].texture, kept_[i].quad, kept_[i].options);
    }
    leadingOpen_ = false;
}

// Copies the surface as it stands after the draws in keepFor_. The flush comes first, since SDL
// may still hold some of those draws in its batch.
void SdlRenderer::KeepPicture() {
    SDL_RenderFlush(renderer_);
    if (!keptPicture_ || keptPicture_->w != surface_->w || keptPicture_->h != surface_->h) {
        SDL_FreeSurface(keptPicture_);
        keptPicture_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32,
                                                       SDL_PIXELFORMAT_RGBA32);
        if (!keptPicture_) return;
    }
    // Goes row by row because the two surfaces may pad their rows differently.
    for (int y = 0; y < surface_->h; ++y)
        std::memcpy(static_cast<std::uint8_t*>(keptPicture_->pixels) + y * keptPicture_->pitch,
                    static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch,
                    static_cast<std::size_t>(surface_->w) * 4);
    kept_ = keepFor_;
    keptClear_ = clearColor_;
    // Stored with the picture so that FillIfUniform knows, once the picture is shown, whether the
    // surface may still be a bare clear.
    keptDrawn_ = drawnSinceClear_;
    keptValid_ = true;
    // The plan is used up: a frame takes at most one picture.
    keepAt_ = 0;
}

// Overwrites the whole surface, and so stands in for the clear as well as the held-back draws.
// While matching, this class has issued no clear and no draw in the frame, so nothing of it waits
// in SDL's batch. Recording goes on afterwards, and later draws land on top of the picture.
void SdlRenderer::ShowKeptPicture() {
    for (int y = 0; y < surface_->h; ++y)
        std::memcpy(static_cast<std::uint8_t*>(surface_->pixels) + y * surface_->pitch,
                    static_cast<const std::uint8_t*>(keptPicture_->pixels) + y * keptPicture_->pitch,
                    static_cast<std::size_t>(surface_->w) * 4);
    drawnSinceClear_ = keptDrawn_;
    matching_ = false;
}

// Finishes the frame in a fixed order: held-back draws, the plan for the next picture, the flush,
// then the scaled copy and the present. With draws A B C, then A B D, the second End plans a
// picture of A B; the third frame takes it right after B, and a fourth that begins with A B copies
// it instead of drawing them.
void SdlRenderer::End() {
    // A frame with fewer draws than the kept picture is still matching here and needs its clear
    // and its draws now.
    EndLeading();
    // Next, keep the picture after the leading draws this frame shares with the last, unless
    // the kept one held this frame (then it stays: what follows it changes).
    if (Direct() && !(keptValid_ && keptClear_ == clearColor_ && matched_ == kept_.size() &&
                      matched_ > 0)) {
        std::size_t common = 0;
        // Another background makes every pixel differ, so nothing counts as shared then.
        if (previousClear_ == clearColor_)
            while (common < leading_.size() && common < previous_.size() &&
                   leading_[common] == previous_[common])
                ++common;
        common = std::min(common, leadingCeiling_);
        // One shared draw is not worth a picture; 0 means none is planned.
        keepAt_ = common >= 2 ? common : 0;
        keepFor_.assign(leading_.begin(), leading_.begin() + static_cast<std::ptrdiff_t>(keepAt_));
        keepClear_ = clearColor_;
    }
    // Swapping hands this frame's list on without copying it; Begin clears the other one before it
    // is used.
    previous_.swap(leading_);
    previousClear_ = clearColor_;
    // Commands are batched; flush so a surface's pixels are complete when read directly.
    SDL_RenderFlush(renderer_);
    if (target_) {
        // From here on SDL draws to the window. It is cleared to black, which leaves the bars
        // around the picture black wherever the shapes differ.
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        const Rect box = LetterboxRect();
        const SDL_Rect dst{static_cast<int>(box.x), static_cast<int>(box.y),
                           static_cast<int>(box.width), static_cast<int>(box.height)};
        // Without blending the picture replaces the black, so alpha left in the target cannot
        // darken it.
        SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer_, target_, nullptr, &dst);
        SDL_RenderFlush(renderer_);
    }
    if (presents_) SDL_RenderPresent(renderer_);
}

// Called when a texture is destroyed. Draw lists hold plain pointers to textures, so each list
// that uses this one must be drawn, dropped or disabled before the pointer goes stale.
void SdlRenderer::Forget(std::uint64_t textureId) {
    // Held-back draws of a dying texture are drawn while it still can be.
    for (std::size_t i = 0; matching_ && i < matched_; ++i)
        if (kept_[i].id == textureId) EndLeading();
    auto uses = [textureId](const std::vector<LeadingDraw>& v) {
        return std::any_of(v.begin(), v.end(), [textureId](const LeadingDraw& d) { return d.id == textureId; });
    };
    if (uses(kept_)) keptValid_ = false;
    if (uses(keepFor_)) keepAt_ = 0;
    if (uses(previous_)) previous_.clear();
    if (uses(leading_)) leadingOpen_ = false;  // the rest of the frame is drawn as it comes
    copies_.Forget(textureId);
    auto it = cache_.find(textureId);
    if (it == cache_.end()) return;
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    cache_.erase(it);
}

// Copies the part of `region` that lies inside the texture into `target`, in the target's own
// pixel format. Edges round outwards to whole pixels: x from 3.5 to 7.5 covers 3 up to 8. An empty
// region counts as success; false means SDL refused and the target may be partly updated.
bool SdlRenderer::UpdateRegion(SDL_Texture* target, const Texture& texture, const Rect& region) {
    const int x0 = std::max(0, static_cast<int>(region.x)),
              y0 = std::max(0, static_cast<int>(region.y));
    const int x1 = std::min(texture.width(), static_cast<int>(std::ceil(region.xMax()))),
              y1 = std::min(texture.height(), static_cast<int>(std::ceil(region.yMax())));
    if (x1 <= x0 || y1 <= y0) return true;
    const int w = x1 - x0, h = y1 - y0;
    const auto* src = static_cast<const std::uint8_t*>(texture.surface()->pixels) +
                      y0 * texture.pitch() + x0 * texture.bytesPerPixel();
    Uint32 format = 0;
    SDL_QueryTexture(target, &format, nullptr, nullptr, nullptr);
    // In strips, so the buffer stays small however large the texture.
    const int rows = std::clamp(kUploadPixels / w, 1, h);
    upload_.resize(static_cast<std::size_t>(w) * rows * 4);
    for (int y = 0; y < h; y += rows) {
        const int n = std::min(rows, h - y);
        const std::uint8_t* from = src + static_cast<std::ptrdiff_t>(y) * texture.pitch();
        if (texture.format() == PixelFormat::Alpha8) {
            // Coverage goes up as white at that opacity (the texture is made ARGB8888).
            auto* out = reinterpret_cast<Uint32*>(upload_.data());
            // Coverage 128 becomes 0x80FFFFFF. With white colour bytes, the tint alone decides the
            // colour drawn.
            for (int r = 0; r < n; ++r, from += texture.pitch())
                for (int x = 0; x < w; ++x) *out++ = Uint32{from[x]} << 24 | 0xFFFFFFu;
        } else if (SDL_ConvertPixels(w, n, SDL_PIXELFORMAT_RGBA32, from, texture.pitch(), format,
                                     upload_.data(), w * 4) != 0) {
            return false;
        }
        const SDL_Rect r{x0, y0 + y, w, n};
        if (SDL_UpdateTexture(target, &r, upload_.data(), w * 4) != 0) return false;
    }
    return true;
}

// Returns the facts remembered about a texture's pixels, making an entry if there is none. A new
// version drops them, so they are worked out again when next needed; the SDL texture in the entry
// is left alone, as it has a version of its own.
SdlRenderer::Cached& SdlRenderer::InfoFor(const Texture& texture) {
    Cached& c = cache_[texture.id()];
    if (c.infoVersion != texture.version()) {
        c.infoVersion = texture.version();
        c.uniformKnown = c.footprintKnown = false;
    }
    return c;
}

// Returns an SDL texture that matches the current version, or null when SDL cannot make one. Tries
// the cheapest way first: the cached copy, then an update of just the changed regions, then a new
// texture. A failure stores nothing, so the next draw tries again.
SDL_Texture* SdlRenderer::Upload(const Texture& texture) {
    auto it = cache_.find(texture.id());
    if (it != cache_.end() && it->second.texture) {
        Cached& c = it->second;
        if (c.version == texture.version()) return c.texture;
        // Regions changed in place (glyphs added to an atlas page) update just those.
        if (c.width == texture.width() && c.height == texture.height()) {
            if (auto changes = texture.ChangesSince(c.version)) {
                bool ok = true;
                for (const Rect& region : *changes)
                    ok = ok && UpdateRegion(c.texture, texture, region);
                if (ok) {
                    c.version = c.infoVersion = texture.version();
                    // The pixels changed, so what was known about their colour and footprint no
                    // longer holds.
                    c.uniformKnown = false;
                    c.footprintKnown = false;
                    return c.texture;
                }
            }
        }
        // Reached when the size differs, the changes are not known or an update failed; the old
        // copy is of no more use.
        SDL_DestroyTexture(c.texture);
        cache_.erase(it);
    }
    SDL_Texture* t = nullptr;
    if (texture.format() == PixelFormat::Alpha8) {
        t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                              texture.width(), texture.height());
        if (t && !UpdateRegion(t, texture,
                               Rect(0, 0, static_cast<float>(texture.width()),
                                    static_cast<float>(texture.height())))) {
            SDL_DestroyTexture(t);
            t = nullptr;
        }
    } else {
        t = SDL_CreateTextureFromSurface(renderer_, texture.surface());
    }
    if (!t) {
        Log::Error(std::string("Cannot upload texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(
        t, texture.filterMode() == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    // What direct draws found out about these pixels stays.
    Cached& c = InfoFor(texture);
    c.texture = t;
    c.version = texture.version();
    c.width = texture.width();
    c.height = texture.height();
    return t;
}

// While the frame matches the kept picture, draws are only counted, and the last match puts the
// whole picture down. Otherwise each draw is recorded and drawn at once.
void SdlRenderer::DrawTexture(const Texture& texture, const Quad& quad, const DrawOptions& o) {
    if (clipAll_) return;
    if (leadingOpen_) {
        const LeadingDraw d{&texture, texture.id(), texture.version(), quad, o};
        if (matching_) {
            if (matched_ < kept_.size() && d == kept_[matched_]) {
                leading_.push_back(d);
                if (++matched_ == kept_.size()) ShowKeptPicture();
                return;
            }
            // The held-back draws come first, then this one. They are in leading_ already, so
            // recording is opened again and goes on without a gap.
            EndLeading();
            leadingOpen_ = true;
        }
        leading_.push_back(d);
        DrawTextureNow(texture, quad, o);
        // Both the count and every draw must agree with the plan, or the picture would hold
        // something other than keepFor_ says.
        if (keepAt_ != 0 && leading_.size() == keepAt_ && keepClear_ == clearColor_ &&
            std::equal(leading_.begin(), leading_.end(), keepFor_.begin()))
            KeepPicture();
        // Bounds the list and the comparing; the rest of the frame goes straight to
        // DrawTextureNow.
        if (leading_.size() >= kMaxLeadingDraws) leadingOpen_ = false;
        return;
    }
    DrawTextureNow(texture, quad, o);
}

// Picks the cheapest way to draw one quad: a plain fill, an SDL blit when unscaled and upright,
// our own pixel writing on a surface, and SDL triangles for the rest. Invisible draws are skipped,
// except Opaque ones, which replace what is there even at alpha 0.
void SdlRenderer::DrawTextureNow(const Texture& texture, const Quad& quad, const DrawOptions& o) {
    const float alpha = o.tint.a * o.opacity;
    if (alpha <= 0 && o.blend != BlendMode::Opaque) return;
    // The direct draws read the texture's own pixels: SDL gets a copy only when it draws one.
    if (Direct() && FillIfUniform(texture, quad, o, InfoFor(texture))) return;
    drawnSinceClear_ = true;
    const Rect src = o.source ? *o.source
                              : Rect{0, 0, static_cast<float>(texture.width()),
                                     static_cast<float>(texture.height())};
    const SDL_Color col = ToSdl({o.tint.r, o.tint.g, o.tint.b, alpha});
    const float H = outputHeight_;

    // Only unscaled copies take the blit path: a scaled blit with blending makes the software
    // renderer allocate a scratch surface per copy, which costs far more than the triangles.
    const bool unscaled = std::abs(std::abs(quad.br.x - quad.bl.x) - src.width) < 0.5f &&
                          std::abs(std::abs(quad.tl.y - quad.bl.y) - src.height) < 0.5f;
    const float iw = 1.0f / texture.width(), ih = 1.0f / texture.height();
    const float u0 = src.x * iw, u1 = src.xMax() * iw;
    const float v0 = src.y * ih, v1 = src.yMax() * ih;  // v0 = top row of the region
    const float xy[4][2] = {{quad.bl.x, H - quad.bl.y},
                            {quad.br.x, H - quad.br.y},
                            {quad.tr.x, H - quad.tr.y},
                            {quad.tl.x, H - quad.tl.y}};
    // In the order bl, br, tr, tl, like xy. The bottom corners get v1, because v grows downwards
    // in the image.
    const float uv[4][2] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
    const std::uint8_t tint[4] = {col.r, col.g, col.b, col.a};
    const bool copy = AxisAligned(quad) && unscaled;
    if (!copy && Direct() && DrawQuadDirect(texture, xy, uv, tint, o.blend, InfoFor(texture)))
        return;
    SDL_Texture* t = Upload(texture);
    if (!t) return;
    if (copy) {
        SDL_SetTextureBlendMode(t, ToSdl(o.blend));
        SDL_SetTextureColorMod(t, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(t, col.a);
        const SDL_Rect s{static_cast<int>(src.x), static_cast<int>(src.y),
                         static_cast<int>(src.width), static_cast<int>(src.height)};
        const float x0 = std::min(quad.bl.x, quad.br.x), x1 = std::max(quad.bl.x, quad.br.x);
        const float y0 = std::min(quad.bl.y, quad.tl.y), y1 = std::max(quad.bl.y, quad.tl.y);
        // SDL wants the top edge: with H = 720, a quad from y = 100 to 132 starts at 588 and is 32
        // high.
        const SDL_FRect d{x0, H - y1, x1 - x0, y1 - y0};
        int flip = SDL_FLIP_NONE;
        // Swapped corners mean a mirrored image; the rect itself has positive sizes, so the flip
        // is passed separately.
        if (quad.br.x < quad.bl.x) flip |= SDL_FLIP_HORIZONTAL;
        if (quad.tl.y < quad.bl.y) flip |= SDL_FLIP_VERTICAL;
        SDL_RenderCopyExF(renderer_, t, &s, &d, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    SDL_SetTextureBlendMode(t, ToSdl(o.blend));
    // The tint travels in the vertices here, so the values a blit may have left on the texture are
    // put back to neutral.
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{{xy[i][0], xy[i][1]}, col, {uv[i][0], uv[i][1]}};
    // Two triangles that share the diagonal from bl to tr; DrawQuadDirect splits its quads the
    // same way.
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, t, v, 4, kIndices, 6);
}

// Writes the quad into the surface without SDL. Returns false when it cannot, and the caller then
// uploads the texture and draws through SDL. Rects go to the copy code, other shapes to two
// triangles.
bool SdlRenderer::DrawQuadDirect(const Texture& texture, const float (&xy)[4][2],
                                 const float (&uv)[4][2], const std::uint8_t (&tint)[4],
                                 BlendMode blend, Cached& cached) {
    if (!texture.surface()) return false;
    if (const auto rect = SoftwareCopies::QuadAsRect(xy); rect.rect) {
        const int a = rect.topLeft, b = rect.bottomRight;
        const SDL_Color col{tint[0], tint[1], tint[2], tint[3]};
        return CopyDirect(texture, {xy[a][0], xy[a][1]}, {xy[b][0], xy[b][1]}, {uv[a][0], uv[a][1]},
                          {uv[b][0], uv[b][1]}, col, blend);
    }
    // Our triangles read straight RGBA pixels; turned coverage goes through SDL.
    if (texture.format() != PixelFormat::Rgba32) return false;
    // Worked out once per texture version and shared by both triangles; InfoFor resets the flag
    // when the pixels change.
    if (!cached.footprintKnown) {
        cached.footprintKnown = true;
        cached.footprint = SoftwareTriangles::FootprintOf(texture);
    }
    // What SDL still holds must reach the pixels first.
    SDL_RenderFlush(renderer_);
    using Corner = SoftwareTriangles::Corner;
    Corner k[4];
    for (int i = 0; i < 4; ++i) k[i] = {xy[i][0], xy[i][1], uv[i][0], uv[i][1]};
    const SoftwareTriangles::Clip clip{clipX_, clipY_, clipW_, clipH_};
    SoftwareTriangles::Draw(surface_, clip, texture, k[0], k[1], k[2], tint, blend,
                            &cached.footprint);
    SoftwareTriangles::Draw(surface_, clip, texture, k[0], k[2], k[3], tint, blend,
                            &cached.footprint);
    return true;
}

// Maps the texture between uvA and uvB onto the rect with corners a and b. False means nothing
// here handled it, and callers fall back to SDL.
bool SdlRenderer::CopyDirect(const Texture& texture, SDL_FPoint a, SDL_FPoint b, SDL_FPoint uvA,
                             SDL_FPoint uvB, SDL_Color tint, BlendMode blend) {
    SDL_RenderFlush(renderer_);  // what SDL holds reaches the pixels first
    // ApplyClipRect stores a width of 1 << 30 for "no clip"; that is passed on as null.
    const bool clipped = clipW_ < (1 << 30);
    const SDL_Rect clip{clipX_, clipY_, clipW_, clipH_};
    return copies_.Copy(surface_, clipped ? &clip : nullptr, texture, a, b, uvA, uvB, tint, blend);
}

// Turns a full-screen draw of a one-colour, opaque texture into a plain fill, or into nothing.
// Returns false when the draw does not qualify. Alpha and Opaque both may, since at full alpha
// they give the same pixels; Additive depends on what lies below.
bool SdlRenderer::FillIfUniform(const Texture& texture, const Quad& quad, const DrawOptions& o,
                                Cached& cached) {
    if (o.blend == BlendMode::Additive || o.tint != Color::White() || o.opacity != 1.0f ||
        (o.source && (o.source->x != 0 || o.source->y != 0 ||
                      o.source->width != static_cast<float>(texture.width()) ||
                      o.source->height != static_cast<float>(texture.height()))))
        return false;
    const Rect b = quad.Bounds();
    // The quad must reach every edge of the target with no narrower clip, because the fill below
    // covers all of it.
    if (b.x > 0 || b.y > 0 || b.xMax() < static_cast<float>(width()) ||
        b.yMax() < static_cast<float>(height()) || !AxisAligned(quad) || clipW_ < width() ||
        clipH_ < height())
        return false;
    if (texture.format() != PixelFormat::Rgba32 || !texture.surface()) return false;
    if (!cached.uniformKnown) {
        cached.uniformKnown = true;
        const SDL_Surface* s = texture.surface();
        std::uint32_t first = 0;
        std::memcpy(&first, s->pixels, 4);
        // The first pixel must be opaque and every other must equal it. The scan stops at the
        // first difference, and its answer is kept until the texture's version changes.
        cached.uniform = (first >> 24) == 255;
        for (int y = 0; y < s->h && cached.uniform; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < s->w && cached.uniform; ++x)
                cached.uniform = std::memcmp(row + x * 4, &first, 4) == 0;
        }
        cached.color = first;
    }
    if (!cached.uniform) return false;
    // Every pixel becomes that colour: nothing to do over a clear of the same colour.
    if (!drawnSinceClear_ && cached.color == clearColor_) return true;
    const std::uint32_t c = cached.color;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, c >> 24);
    SDL_RenderFillRect(renderer_, nullptr);
    drawnSinceClear_ = true;
    return true;
}

// The leading run ends even if this fill turns out invisible. Upright quads become rect fills, any
// other shape two triangles without a texture.
void SdlRenderer::FillQuad(const Quad& quad, Color color, BlendMode blend) {
    EndLeading();
    if (clipAll_) return;
    if (color.a <= 0 && blend != BlendMode::Opaque) return;
    drawnSinceClear_ = true;
    const SDL_Color col = ToSdl(color);
    SDL_SetRenderDrawBlendMode(renderer_, ToSdl(blend));
    const float H = outputHeight_;
    if (AxisAligned(quad)) {
        SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
        const float x0 = std::min(quad.bl.x, quad.br.x), x1 = std::max(quad.bl.x, quad.br.x);
        const float y0 = std::min(quad.bl.y, quad.tl.y), y1 = std::max(quad.bl.y, quad.tl.y);
        const SDL_FRect d{x0, H - y1, x1 - x0, y1 - y0};
        // Only alpha blending has a direct version. If Blend returns false, SDL's own fill below
        // does the work.
        if (Direct() && blend == BlendMode::Alpha) {
            SDL_RenderFlush(renderer_);  // what SDL holds reaches the pixels first
            const bool clipped = clipW_ < (1 << 30);
            const SDL_Rect clip{clipX_, clipY_, clipW_, clipH_};
            if (SoftwareFill::Blend(surface_, SoftwareFill::AsSdlFills(d),
                                    clipped ? &clip : nullptr, col))
                return;
        }
        SDL_RenderFillRectF(renderer_, &d);
        return;
    }
    auto vtx = [&](Vec2 p) { return SDL_Vertex{{p.x, H - p.y}, col, {0, 0}}; };
    const SDL_Vertex v[4] = {vtx(quad.bl), vtx(quad.br), vtx(quad.tr), vtx(quad.tl)};
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, v, 4, kIndices, 6);
}

// Converts the vertices to SDL's layout, then either draws triangle by triangle on the surface or
// hands the whole mesh to SDL. Drawing order is kept on both ways.
void SdlRenderer::DrawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                                std::span<const int> indices, BlendMode blend) {
    EndLeading();
    if (clipAll_ || vertices.empty()) return;
    drawnSinceClear_ = true;
    // SDL's copy of the texture, made when SDL draws some of it (our own draws read the
    // texture's pixels).
    SDL_Texture* t = nullptr;
    // The upload is put off until SDL really has to draw, so a mesh drawn wholly by our own code
    // costs none. Null means the upload failed.
    auto sdlCopy = [&]() -> SDL_Texture* {
        if (!t && (t = Upload(*texture))) {
            SDL_SetTextureBlendMode(t, ToSdl(blend));
            SDL_SetTextureColorMod(t, 255, 255, 255);
            SDL_SetTextureAlphaMod(t, 255);
        }
        return t;
    };
    // Without a texture SDL takes the blend mode from the renderer; with one, from the texture,
    // which sdlCopy sets.
    if (!texture) SDL_SetRenderDrawBlendMode(renderer_, ToSdl(blend));
    scratch_.resize(vertices.size() * sizeof(SDL_Vertex));
    auto* out = reinterpret_cast<SDL_Vertex*>(scratch_.data());
    const float H = outputHeight_;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        out[i] = SDL_Vertex{{v.position.x, H - v.position.y}, ToSdl(v.color), {v.uv.x, v.uv.y}};
    }
    // Textured triangles of one colour are ours, except the pairs SDL's software path takes
    // for a rect and copies (see SdlPairsAsRect); those and the rest go to SDL as they come.
    if (Direct() && texture && texture->surface() && indices.empty() && vertices.size() % 3 == 0) {
        // Rect copies of coverage are ours too; its other triangles go to SDL.
        const bool ownTriangles = texture->format() == PixelFormat::Rgba32;
        const SoftwareTriangles::Clip clip{clipX_, clipY_, clipW_, clipH_};
        auto uniform = [](const SDL_Vertex* k) {
            auto same = [](const SDL_Color& a, const SDL_Color& b) {
                return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
            };
            return same(k[0].color, k[1].color) && same(k[0].color, k[2].color);
        };
        // Draws a single triangle: by our code if the texture is RGBA32 and its three corners
        // share a colour, otherwise by SDL.
        auto one = [&](const SDL_Vertex* k) {
            if (!ownTriangles || !uniform(k)) {
                if (sdlCopy()) SDL_RenderGeometry(renderer_, t, k, 3, nullptr, 0);
                return;
            }
            // An earlier triangle of this same mesh may have gone to SDL and must land first.
            SDL_RenderFlush(renderer_);
            using Corner = SoftwareTriangles::Corner;
            const Corner a{k[0].position.x, k[0].position.y, k[0].tex_coord.x, k[0].tex_coord.y};
            const Corner b{k[1].position.x, k[1].position.y, k[1].tex_coord.x, k[1].tex_coord.y};
            const Corner c{k[2].position.x, k[2].position.y, k[2].tex_coord.x, k[2].tex_coord.y};
            const std::uint8_t tint[4] = {k[0].color.r, k[0].color.g, k[0].color.b, k[0].color.a};
            SoftwareTriangles::Draw(surface_, clip, *texture, a, b, c, tint, blend);
        };
        const SDL_Vertex* pending = nullptr;  // the triangle SDL would hold for pairing
        // Holds one triangle back to see whether the next completes a rect. If only T2 and T3 pair
        // up, T1 is drawn alone when T2 arrives, T2 waits, and T3 joins it in one copy.
        for (std::size_t i = 0; i < vertices.size(); i += 3) {
            const SDL_Vertex* k = out + i;
            if (pending) {
                const auto rect = SoftwareCopies::PairAsRect(pending, k);
                if (rect.rect) {
                    // Corners are numbered through both triangles: 0 to 2 are the pending one's, 3
                    // to 5 those of k.
                    auto at = [&](int n) -> const SDL_Vertex& { return n < 3 ? pending[n] : k[n - 3]; };
                    const SDL_Vertex &a = at(rect.topLeft), &b = at(rect.bottomRight);
                    // SDL tints the copy with the second triangle's first corner.
                    if (!CopyDirect(*texture, a.position, b.position, a.tex_coord, b.tex_coord,
                                    k[0].color, blend) &&
                        sdlCopy())
                        SDL_RenderGeometry(renderer_, t, pending, 6, nullptr, 0);
                    pending = nullptr;
                    continue;
                }
            }
            if (pending) one(pending);
            pending = k;
        }
        // The last triangle has no partner left to wait for.
        if (pending) one(pending);
        return;
    }
    // Without its texture the mesh is dropped rather than drawn in plain colour.
    if (texture && !sdlCopy()) return;
    SDL_RenderGeometry(renderer_, t, out, static_cast<int>(vertices.size()),
                       indices.empty() ? nullptr : indices.data(),
                       static_cast<int>(indices.size()));
}

// Stores the clip twice, in SDL and in the clip fields that the direct paths read; both must stay
// the same. The leading run ends first, because held-back draws came before this clip and must not
// be cut by it.
void SdlRenderer::ApplyClipRect(const std::optional<Rect>& rect) {
    EndLeading();
    clipAll_ = false;
    clipX_ = clipY_ = 0;
    // So large that it stands for "no clip" in the direct paths.
    clipW_ = clipH_ = 1 << 30;
    if (!rect) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    if (rect->Empty()) {
        // SDL back ends disagree on what an empty clip means; skip draws instead.
        clipAll_ = true;
        return;
    }
    // Edges round outwards, so partly covered pixels stay in. With H = 100, y from 10.5 to 20.5
    // gives top = floor(79.5) = 79 and bottom = ceil(89.5) = 90, 11 rows in all.
    const float H = static_cast<float>(height());
    const int x0 = static_cast<int>(std::floor(rect->x)),
              x1 = static_cast<int>(std::ceil(rect->xMax()));
    const int top = static_cast<int>(std::floor(H - rect->yMax())),
              bottom = static_cast<int>(std::ceil(H - rect->y));
    const SDL_Rect r{x0, top, x1 - x0, bottom - top};
    SDL_RenderSetClipRect(renderer_, &r);
    clipX_ = r.x;
    clipY_ = r.y;
    clipW_ = r.w;
    clipH_ = r.h;
}

// Returns a new RGBA32 surface of width() × height() that the caller must free, or null if it
// cannot be made or read.
SDL_Surface* SdlRenderer::ReadPixels() const {
    const int w = width(), h = height();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_RenderFlush(renderer_);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) !=
        0) {
        Log::Error(std::string("Cannot read drawn pixels: ") + SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

}  // namespace rt
