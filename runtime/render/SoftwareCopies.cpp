#include "runtime/render/SoftwareCopies.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/render/SoftwareBlend.h"
#include "runtime/render/SoftwareFill.h"
#include "runtime/render/Texture.h"

namespace rt {
namespace {

// Stretched pictures kept at most, in pixels, as screens of the target's size: what a screen
// shows stays, with room for the pictures of a window opening (scaled to a new size every
// frame, each drawn once) and for what the next screen brings; the least recently drawn go
// first. One screen's worth made the drawn game stretch some pictures again in later frames.
constexpr long long kKeptScreens = 2;
constexpr long long kMinKeptPixels = 256 * 256;

// SDL's blitter for an untinted copy with per-pixel alpha between 32-bit surfaces of one
// layout: clear texels skipped, opaque ones copied, the rest blended in 16-bit lanes with a
// shift by 8 instead of a division (the alpha lane blends its own 255).
inline void BlendPlain(std::uint32_t s, std::uint32_t* d) {
    const std::uint32_t a = s >> 24, k = 255 - a, t = *d;
    std::uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        const std::uint32_t sc = (s >> (c * 8)) & 0xFF, dc = (t >> (c * 8)) & 0xFF;
        const std::uint32_t v = ((sc * (c == 3 ? 255 : a)) >> 8) + ((dc * k) >> 8);
        out |= std::min<std::uint32_t>(v, 255) << (c * 8);
    }
    *d = out;
}

// Texels as RGBA words: straight from an RGBA32 surface, or white at the coverage of an 8-bit
// one (what SDL's copy of a coverage texture holds).
template <bool Coverage>
inline std::uint32_t TexelAt(const std::uint8_t* row, int x) {
    if constexpr (Coverage) {
        return static_cast<std::uint32_t>(row[x]) << 24 | 0xFFFFFFu;
    } else {
        std::uint32_t t;
        std::memcpy(&t, row + x * 4, 4);
        return t;
    }
}

// A blit, pixel for pixel: what SDL's blitters compute for a copy between RGBA32 surfaces
// (tinted: modulated, premultiplied, blended; untinted: see BlendPlain). `from` and `to` are
// already cut to each other.
template <BlendMode Mode, bool ModColor, bool ModAlpha, bool Coverage>
void BlitRows(const std::uint8_t* from, int fromPitch, int sx, int sy, SDL_Surface* to, int dx,
              int dy, int w, int h, const std::uint8_t* tint) {
    const std::uint32_t t0 = tint[0], t1 = tint[1], t2 = tint[2];
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = from + (sy + y) * fromPitch + sx * (Coverage ? 1 : 4);
        auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(to->pixels) +
                                                     (dy + y) * to->pitch) + dx;
        soft::Batch<Mode, ModColor, ModAlpha> batch(tint);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t texel = TexelAt<Coverage>(src, x);
            const std::uint32_t a = texel >> 24;
            if (a == 0) continue;  // leaves the target as it is under every blend
            if constexpr (Mode == BlendMode::Alpha && !ModAlpha) {
                if (a == 255) {  // nothing of the target shows: the modulated texel itself
                    if constexpr (ModColor)
                        dst[x] = (texel & 0xFF) * t0 / 255 | ((texel >> 8) & 0xFF) * t1 / 255 << 8 |
                                 ((texel >> 16) & 0xFF) * t2 / 255 << 16 | 0xFF000000u;
                    else
                        dst[x] = texel;
                    continue;
                }
                if constexpr (!ModColor) {
                    BlendPlain(texel, dst + x);
                    continue;
                }
            }
            batch.Add(texel, dst + x);
        }
        batch.Flush();
    }
}

using BlitFn = void (*)(const std::uint8_t*, int, int, int, SDL_Surface*, int, int, int, int,
                        const std::uint8_t*);

template <bool Coverage>
BlitFn BlitFor(BlendMode blend, bool color, bool alpha) {
    switch (blend) {
        case BlendMode::Alpha:
            return color ? (alpha ? &BlitRows<BlendMode::Alpha, true, true, Coverage>
                                  : &BlitRows<BlendMode::Alpha, true, false, Coverage>)
                         : (alpha ? &BlitRows<BlendMode::Alpha, false, true, Coverage>
                                  : &BlitRows<BlendMode::Alpha, false, false, Coverage>);
        case BlendMode::Additive:
            return color ? (alpha ? &BlitRows<BlendMode::Additive, true, true, Coverage>
                                  : &BlitRows<BlendMode::Additive, true, false, Coverage>)
                         : (alpha ? &BlitRows<BlendMode::Additive, false, true, Coverage>
                                  : &BlitRows<BlendMode::Additive, false, false, Coverage>);
        case BlendMode::Opaque:
            break;
    }
    return nullptr;
}
BlitFn BlitFor(BlendMode blend, bool color, bool alpha, bool coverage) {
    return coverage ? BlitFor<true>(blend, color, alpha) : BlitFor<false>(blend, color, alpha);
}

// Cuts a blit to the source and to the target's clip as SDL_BlitSurface does; false when
// nothing is left.
bool CutLikeSdl(int fromW, int fromH, SDL_Rect& src, const SDL_Rect& clip, SDL_Rect& dst) {
    int w = src.w, h = src.h;
    if (src.x < 0) {
        w += src.x;
        dst.x -= src.x;
        src.x = 0;
    }
    if (src.y < 0) {
        h += src.y;
        dst.y -= src.y;
        src.y = 0;
    }
    w = std::min(w, fromW - src.x);
    h = std::min(h, fromH - src.y);
    int d = clip.x - dst.x;
    if (d > 0) {
        w -= d;
        dst.x += d;
        src.x += d;
    }
    d = dst.x + w - clip.x - clip.w;
    if (d > 0) w -= d;
    d = clip.y - dst.y;
    if (d > 0) {
        h -= d;
        dst.y += d;
        src.y += d;
    }
    d = dst.y + h - clip.y - clip.h;
    if (d > 0) h -= d;
    src.w = dst.w = w;
    src.h = dst.h = h;
    return w > 0 && h > 0;
}

// Whether SDL's blitter for this kind of blit computes what BlitRows does, tried once on
// random pixels: another SDL build may pick another blitter, and then SDL blits. A coverage
// source is tried as SDL holds it, white ARGB8888 at that alpha.
bool SameAsSdl(BlendMode blend, bool color, bool alpha, bool coverage) {
    static int known[3][2][2][2] = {};  // 0 not tried, 1 same, 2 different
    int& k = known[static_cast<int>(blend)][color][alpha][coverage];
    if (k != 0) return k == 1;
    BlitFn fn = BlitFor(blend, color, alpha, coverage);
    k = 2;
    if (!fn) return false;
    constexpr int n = 48;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(
        0, n, n, 32, coverage ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* a = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* b = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n) * n);
    if (src && a && b) {
        std::mt19937 rng(11);
        auto* p = static_cast<std::uint8_t*>(src->pixels);
        auto* q = static_cast<std::uint8_t*>(a->pixels);
        for (int i = 0; i < n * n * 4; ++i) {
            p[i] = static_cast<std::uint8_t>(rng());
            q[i] = static_cast<std::uint8_t>(rng());
        }
        for (int i = 0; i < n * n; ++i) {  // clear, opaque and in-between texels
            std::uint8_t& al = p[i * 4 + 3];  // alpha is the top byte in both layouts
            if (rng() % 3 != 0) al = rng() % 2 ? 0 : 255;
            if (coverage) {
                p[i * 4] = p[i * 4 + 1] = p[i * 4 + 2] = 255;
                bytes[static_cast<std::size_t>(i)] = al;
            }
        }
        std::memcpy(b->pixels, a->pixels, static_cast<std::size_t>(n) * n * 4);
        const std::uint8_t tint[4] = {static_cast<std::uint8_t>(color ? 201 : 255),
                                      static_cast<std::uint8_t>(color ? 77 : 255),
                                      static_cast<std::uint8_t>(color ? 140 : 255),
                                      static_cast<std::uint8_t>(alpha ? 150 : 255)};
        SDL_SetSurfaceColorMod(src, tint[0], tint[1], tint[2]);
        SDL_SetSurfaceAlphaMod(src, tint[3]);
        SDL_SetSurfaceBlendMode(src, ToSdl(blend));
        SDL_BlitSurface(src, nullptr, a, nullptr);
        if (coverage)
            fn(bytes.data(), n, 0, 0, b, 0, 0, n, n, tint);
        else
            fn(static_cast<const std::uint8_t*>(src->pixels), src->pitch, 0, 0, b, 0, 0, n, n, tint);
        k = std::memcmp(a->pixels, b->pixels, static_cast<std::size_t>(n) * n * 4) == 0 ? 1 : 2;
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    return k == 1;
}

// A blit of `from` (region `src`) to `to` at `dst` within `clip`, tinted: ours when ours is
// SDL's, else SDL's.
void Blit(SDL_Surface* from, SDL_Rect src, SDL_Surface* to, SDL_Rect dst, const SDL_Rect* clip,
          SDL_Color tint, BlendMode blend) {
    const bool color = tint.r != 255 || tint.g != 255 || tint.b != 255, alpha = tint.a != 255;
    if (blend != BlendMode::Opaque && SameAsSdl(blend, color, alpha, false)) {
        SDL_Rect cut{0, 0, to->w, to->h};
        if (clip) SDL_IntersectRect(&cut, clip, &cut);
        if (!CutLikeSdl(from->w, from->h, src, cut, dst)) return;
        const std::uint8_t t[4] = {tint.r, tint.g, tint.b, tint.a};
        BlitFor(blend, color, alpha, false)(static_cast<const std::uint8_t*>(from->pixels),
                                            from->pitch, src.x, src.y, to, dst.x, dst.y, dst.w,
                                            dst.h, t);
        return;
    }
    SDL_SetSurfaceColorMod(from, tint.r, tint.g, tint.b);
    SDL_SetSurfaceAlphaMod(from, tint.a);
    SDL_SetSurfaceBlendMode(from, ToSdl(blend));
    SDL_SetClipRect(to, clip);
    SDL_BlitSurface(from, &src, to, &dst);
}

}  // namespace

namespace {

// SDL's test, on the same float corners: the triangle `tri`'s top-left and bottom-right
// corners, and its third corner and the one of `prev` that is neither, at right angles.
SoftwareCopies::Corners RectOf(const float (*p)[2], const int (&tri)[3], const int (&prev)[3]) {
    auto x = [&](int k) { return p[k][0]; };
    auto y = [&](int k) { return p[k][1]; };
    const int k0 = tri[0], k1 = tri[1], k2 = tri[2];
    int a, b;  // top left, bottom right
    if (x(k0) <= x(k1) && y(k0) <= y(k1))
        a = x(k0) <= x(k2) && y(k0) <= y(k2) ? k0 : k2;
    else
        a = x(k1) <= x(k2) && y(k1) <= y(k2) ? k1 : k2;
    if (x(k0) >= x(k1) && y(k0) >= y(k1))
        b = x(k0) >= x(k2) && y(k0) >= y(k2) ? k0 : k2;
    else
        b = x(k1) >= x(k2) && y(k1) >= y(k2) ? k1 : k2;
    const int c = k0 != a && k0 != b ? k0 : k1 != a && k1 != b ? k1 : k2;
    const int c2 = prev[0] != a && prev[0] != b   ? prev[0]
                   : prev[1] != a && prev[1] != b ? prev[1]
                                                  : prev[2];
    auto rightAngle = [&](int k) {
        return (x(a) == x(k) && y(b) == y(k)) || (y(a) == y(k) && x(b) == x(k));
    };
    return {rightAngle(c) && rightAngle(c2), a, b};
}

}  // namespace

SoftwareCopies::Corners SoftwareCopies::QuadAsRect(const float (&p)[4][2]) {
    return RectOf(p, {0, 2, 3}, {0, 1, 2});
}

SoftwareCopies::Corners SoftwareCopies::PairAsRect(const SDL_Vertex* first,
                                                   const SDL_Vertex* second) {
    // Ids 0–2 for the first triangle's vertices, 3–5 for the second's unless shared.
    float p[6][2];
    int ids[3];
    for (int j = 0; j < 3; ++j) {
        p[j][0] = first[j].position.x;
        p[j][1] = first[j].position.y;
    }
    int shared = 0;
    bool used[3] = {false, false, false};
    for (int j = 0; j < 3; ++j) {
        ids[j] = 3 + j;
        p[3 + j][0] = second[j].position.x;
        p[3 + j][1] = second[j].position.y;
        for (int m = 0; m < 3; ++m)
            if (p[m][0] == second[j].position.x && p[m][1] == second[j].position.y) {
                ids[j] = m;
                break;
            }
    }
    for (int m = 0; m < 3; ++m)
        for (int j = 0; j < 3; ++j)
            if (ids[j] == m && !used[m]) {
                used[m] = true;
                ++shared;
            }
    if (shared != 2) return {};
    const Corners r = RectOf(p, ids, {0, 1, 2});
    if (!r.rect) return {};
    const int a = r.topLeft, b = r.bottomRight;
    const int c = ids[0] != a && ids[0] != b ? ids[0] : ids[1] != a && ids[1] != b ? ids[1] : ids[2];
    const int c2 = 0 != a && 0 != b ? 0 : 1 != a && 1 != b ? 1 : 2;
    // And of one colour at its four corners.
    auto color = [&](int k) { return k < 3 ? first[k].color : second[k - 3].color; };
    const SDL_Color ca = color(a);
    for (int k : {b, c, c2}) {
        const SDL_Color ck = color(k);
        if (ck.r != ca.r || ck.g != ca.g || ck.b != ca.b || ck.a != ca.a) return {};
    }
    return {true, a, b};
}


SoftwareCopies::~SoftwareCopies() {
    for (auto& [id, list] : kept_)
        for (Stretched& s : list) SDL_FreeSurface(s.surface);
}

void SoftwareCopies::Forget(std::uint64_t textureId) {
    auto it = kept_.find(textureId);
    if (it == kept_.end()) return;
    for (Stretched& s : it->second) {
        keptPixels_ -= static_cast<long long>(s.w) * s.h;
        SDL_FreeSurface(s.surface);
    }
    kept_.erase(it);
}

const SoftwareCopies::Stretched* SoftwareCopies::StretchedFor(const Texture& texture,
                                                              const SDL_Rect& source, int w,
                                                              int h, long long limit) {
    std::vector<Stretched>& list = kept_[texture.id()];
    ++uses_;
    for (Stretched& s : list)
        if (s.version == texture.version() && s.w == w && s.h == h && s.source.x == source.x &&
            s.source.y == source.y && s.source.w == source.w && s.source.h == source.h) {
            s.lastUse = uses_;
            return &s;
        }
    const long long pixels = static_cast<long long>(w) * h;
    if (pixels > limit) return nullptr;
    while (keptPixels_ + pixels > limit) DropLeastRecent();
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    // The very stretch SDL makes of a linear texture before it blits.
    SDL_Rect from = source;
    if (SDL_SoftStretchLinear(texture.surface(), &from, out, nullptr) != 0) {
        SDL_FreeSurface(out);
        return nullptr;
    }
    std::uint32_t first = 0;
    std::memcpy(&first, out->pixels, 4);
    bool uniform = (first >> 24) == 255;
    for (int y = 0; y < h && uniform; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < w && uniform; ++x) uniform = row[x] == first;
    }
    kept_[texture.id()].push_back({texture.version(), source, w, h, out, uses_, uniform, first});
    keptPixels_ += pixels;
    return &kept_[texture.id()].back();
}

void SoftwareCopies::DropLeastRecent() {
    std::vector<Stretched>* from = nullptr;
    std::size_t at = 0;
    for (auto& [id, list] : kept_)
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!from || list[i].lastUse < (*from)[at].lastUse) {
                from = &list;
                at = i;
            }
    if (!from) {
        keptPixels_ = 0;
        return;
    }
    Stretched& s = (*from)[at];
    keptPixels_ -= static_cast<long long>(s.w) * s.h;
    SDL_FreeSurface(s.surface);
    from->erase(from->begin() + static_cast<std::ptrdiff_t>(at));
}

bool SoftwareCopies::Copy(SDL_Surface* target, const SDL_Rect* clip, const Texture& texture,
                          const SDL_FPoint& a, const SDL_FPoint& b, const SDL_FPoint& uvA,
                          const SDL_FPoint& uvB, SDL_Color tint, BlendMode blend) {
    if (!texture.surface()) return false;
    const bool coverage = texture.format() == PixelFormat::Alpha8;
    if (texture.filterMode() != FilterMode::Linear ||
        (!coverage && texture.surface()->format->format != SDL_PIXELFORMAT_RGBA32))
        return false;
    // The source rect as SDL computes it (whole texels, cut to the texture) ...
    const int tw = texture.width(), th = texture.height();
    SDL_Rect s;
    s.x = static_cast<int>(uvA.x * static_cast<float>(tw));
    s.y = static_cast<int>(uvA.y * static_cast<float>(th));
    s.w = static_cast<int>(uvB.x * static_cast<float>(tw) - static_cast<float>(s.x));
    s.h = static_cast<int>(uvB.y * static_cast<float>(th) - static_cast<float>(s.y));
    if (s.w <= 0 || s.h <= 0) return false;  // mirrored: SDL's other path
    const SDL_Rect whole{0, 0, tw, th};
    if (!SDL_IntersectRect(&s, &whole, &s)) return true;  // nothing to draw
    // ... and the target rect: floats, dropped when off the target, then truncated.
    const SDL_FRect d{a.x, a.y, b.x - a.x, b.y - a.y};
    const SDL_FRect view{0, 0, static_cast<float>(target->w), static_cast<float>(target->h)};
    if (!SDL_HasIntersectionF(&view, &d)) return true;
    const SDL_Rect dst{static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.w),
                       static_cast<int>(d.h)};
    if (coverage) {  // unscaled only, and only where our blit is SDL's
        const bool color = tint.r != 255 || tint.g != 255 || tint.b != 255, alpha = tint.a != 255;
        if (dst.w != s.w || dst.h != s.h || blend == BlendMode::Opaque ||
            !SameAsSdl(blend, color, alpha, true))
            return false;
        SDL_Rect cut{0, 0, target->w, target->h};
        if (clip) SDL_IntersectRect(&cut, clip, &cut);
        SDL_Rect from = s, to = dst;
        if (!CutLikeSdl(tw, th, from, cut, to)) return true;
        const std::uint8_t t[4] = {tint.r, tint.g, tint.b, tint.a};
        BlitFor(blend, color, alpha, true)(static_cast<const std::uint8_t*>(texture.surface()->pixels),
                                           texture.surface()->pitch, from.x, from.y, target, to.x,
                                           to.y, to.w, to.h, t);
        return true;
    }
    if (dst.w == s.w && dst.h == s.h) {  // unscaled: a plain blit
        Blit(texture.surface(), s, target, dst, clip, tint, blend);
        SDL_SetSurfaceBlendMode(texture.surface(), SDL_BLENDMODE_BLEND);  // as Texture keeps it
        SDL_SetSurfaceColorMod(texture.surface(), 255, 255, 255);
        SDL_SetSurfaceAlphaMod(texture.surface(), 255);
        return true;
    }
    if (dst.w <= 0 || dst.h <= 0) return true;  // SDL draws nothing either
    // Inside the target SDL cuts a scaled copy to the clip before stretching, which samples
    // differently: only copies the clip leaves whole are ours there.
    const bool inside = dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= target->w &&
                        dst.y + dst.h <= target->h;
    if (inside && clip &&
        (dst.x < clip->x || dst.y < clip->y || dst.x + dst.w > clip->x + clip->w ||
         dst.y + dst.h > clip->y + clip->h))
        return false;
    const long long limit = std::max(kMinKeptPixels, kKeptScreens * target->w * target->h);
    const Stretched* stretched = StretchedFor(texture, s, dst.w, dst.h, limit);
    if (!stretched) return false;
    const bool color = tint.r != 255 || tint.g != 255 || tint.b != 255, alpha = tint.a != 255;
    if (stretched->uniform && blend == BlendMode::Alpha && SameAsSdl(blend, color, alpha, false)) {
        // Our blit of an opaque picture of one colour is a fill of that colour modulated by the
        // tint, at the tint's alpha (a dimming mask, a plain panel): the same bytes, cheaper.
        SDL_Rect cut{0, 0, target->w, target->h};
        if (clip) SDL_IntersectRect(&cut, clip, &cut);
        SDL_Rect from{0, 0, dst.w, dst.h}, to = dst;
        if (!CutLikeSdl(dst.w, dst.h, from, cut, to)) return true;
        const std::uint32_t c = stretched->color;
        auto mod = [](std::uint32_t v, std::uint8_t t) {
            return static_cast<std::uint8_t>((v & 0xFF) * t / 255);
        };
        SoftwareFill::BlendRows(target, to,
                                {mod(c, tint.r), mod(c >> 8, tint.g), mod(c >> 16, tint.b), tint.a});
        return true;
    }
    Blit(stretched->surface, {0, 0, dst.w, dst.h}, target, dst, clip, tint, blend);
    return true;
}

}  // namespace rt
