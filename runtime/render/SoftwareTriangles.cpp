#include "runtime/render/SoftwareTriangles.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <cstring>


#include "runtime/render/SoftwareBlend.h"
#include "runtime/render/Texture.h"

namespace rt {
namespace {

using soft::Batch;
using soft::Blend;

static_assert(std::endian::native == std::endian::little, "texels are read as RGBA words");

// SDL keeps triangle corners in fixed point with one bit below the pixel, so that pixel
// centres (x + ½) are whole numbers; corners themselves land on whole pixels.
struct Point {
    std::int64_t x, y;
};

std::int64_t Cross(const Point& a, const Point& b, std::int64_t cx, std::int64_t cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

// Pixels on an edge belong to the triangle when the edge is a top or a left one.
bool TopLeft(const Point& a, const Point& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {  // d > 0
    std::int64_t q = n / d;
    if ((n % d) != 0 && n < 0) --q;
    return q;
}

// A coordinate that advances by a constant step and is read as the floor of a quotient.
struct Stepper {
    std::int64_t q, r, stepQ, stepR, d;
    Stepper(std::int64_t start, std::int64_t step, std::int64_t divisor)
        : q(FloorDiv(start, divisor)),
          r(start - q * divisor),
          stepQ(FloorDiv(step, divisor)),
          stepR(step - stepQ * divisor),
          d(divisor) {}
    void Next() {
        // Without a branch: the carry follows the fraction, which no predictor guesses.
        r += stepR;
        const std::int64_t carry = r >= d;
        q += stepQ + carry;
        r -= d & -carry;
    }
};

struct Setup {
    // Edge values at the first pixel of the first row, their steps along x and y, biases.
    std::int64_t row[3], dx[3], dy[3], bias[3];
    std::int64_t area;
    // Texture coordinate numerators: s = (w0·e0 + w1·e1 + base) / area.
    std::int64_t ex[2], ey[2], baseX, baseY;
    SDL_Rect rect;
};

// Walks one row's pixels first..last: texture coordinates as exact floor quotients that
// advance by whole steps, the texel's address kept alongside.
template <BlendMode Mode, bool ModColor, bool ModAlpha, bool Checked>
void FillSpan(std::uint32_t* d, std::int64_t first, std::int64_t last, std::int64_t uNum,
              std::int64_t vNum, std::int64_t ux, std::int64_t vx, std::int64_t area,
              const std::uint8_t* texels, std::int64_t texPitch, std::int64_t texBytes,
              const std::uint8_t* tint) {
    Stepper u(uNum, ux, area), v(vNum, vx, area);
    std::int64_t at = v.q * texPitch + u.q * 4;
    const std::int64_t baseStep = u.stepQ * 4 + v.stepQ * texPitch;
    Batch<Mode, ModColor, ModAlpha> batch(tint);
    d += first;
    for (std::int64_t x = first; x <= last; ++x, ++d) {
        const std::int64_t here = at;
        u.r += u.stepR;
        v.r += v.stepR;
        const std::int64_t cu = u.r >= area, cv = v.r >= area;
        u.r -= area & -cu;
        v.r -= area & -cv;
        at += baseStep + (cu << 2) + (texPitch & -cv);
        if constexpr (Checked)
            if (here < 0 || here + 4 > texBytes) continue;
        std::uint32_t texel;
        std::memcpy(&texel, texels + here, 4);
        if constexpr (Mode != BlendMode::Opaque) {
            const std::uint32_t a = texel >> 24;  // RGBA in memory: alpha on top
            if (a == 0) continue;  // clear stays clear whatever the tint
            if constexpr (Mode == BlendMode::Alpha && !ModColor && !ModAlpha)
                if (a == 255) {  // no premultiplying, nothing of the target shows
                    *d = texel;
                    continue;
                }
        }
        batch.Add(texel, d);
    }
    batch.Flush();
}

// The steps of one triangle's texture coordinates along a row, per pixel and per four, as
// whole texels and remainders of the area; only for triangles whose numbers fit 32-bit lanes.
struct RowSteps {
    std::int64_t area;
    std::int64_t uQ, uR, vQ, vR;      // one pixel
    std::int32_t u4R, v4R, base4;     // four pixels: remainders, and the texel offset's step
    std::int64_t baseStep;            // one pixel: the texel offset's step without carries
    bool lanes = false;
};

RowSteps StepsFor(std::int64_t ux, std::int64_t vx, std::int64_t area, std::int64_t texPitch,
                  std::int64_t texBytes) {
    RowSteps s;
    s.area = area;
    s.uQ = FloorDiv(ux, area);
    s.uR = ux - s.uQ * area;
    s.vQ = FloorDiv(vx, area);
    s.vR = vx - s.vQ * area;
    s.baseStep = s.uQ * 4 + s.vQ * texPitch;
    const std::int64_t u4Q = FloorDiv(4 * ux, area), v4Q = FloorDiv(4 * vx, area);
    const std::int64_t base4 = u4Q * 4 + v4Q * texPitch;
    s.u4R = static_cast<std::int32_t>(4 * ux - u4Q * area);
    s.v4R = static_cast<std::int32_t>(4 * vx - v4Q * area);
    s.base4 = static_cast<std::int32_t>(base4);
    s.lanes = area < (std::int64_t{1} << 30) && texBytes < (std::int64_t{1} << 30) &&
              base4 > -(std::int64_t{1} << 30) && base4 < (std::int64_t{1} << 30);
    return s;
}

// FillSpan four pixels at a time for texels known to lie in the texture: four lanes each step
// their coordinates by four pixels, texels are fetched by offset and blended together with the
// target. Clear texels leave the target as it is and opaque untinted ones replace it, so a
// group blends as a whole; the arithmetic is Blend's.
template <BlendMode Mode, bool ModColor, bool ModAlpha>
void FillSpan4(std::uint32_t* d, std::int64_t first, std::int64_t last, std::int64_t uNum,
               std::int64_t vNum, const RowSteps& st, const std::uint8_t* texels,
               std::int64_t texPitch, const std::uint8_t* tint) {
    const std::int64_t area = st.area;
    std::int64_t qu = FloorDiv(uNum, area), ru = uNum - qu * area;
    std::int64_t qv = FloorDiv(vNum, area), rv = vNum - qv * area;
    std::int64_t at = qv * texPitch + qu * 4;
    auto next = [&] {
        ru += st.uR;
        rv += st.vR;
        const std::int64_t cu = ru >= area, cv = rv >= area;
        ru -= area & -cu;
        rv -= area & -cv;
        at += st.baseStep + (cu << 2) + (texPitch & -cv);
    };
    d += first;
    std::int64_t n = last - first + 1;
    if (n >= 8) {
        alignas(16) std::int32_t off[4], lu[4], lv[4];
        for (int j = 0; j < 4; ++j) {
            off[j] = static_cast<std::int32_t>(at);
            lu[j] = static_cast<std::int32_t>(ru);
            lv[j] = static_cast<std::int32_t>(rv);
            next();
        }
        __m128i vOff = _mm_load_si128(reinterpret_cast<const __m128i*>(off));
        __m128i vRu = _mm_load_si128(reinterpret_cast<const __m128i*>(lu));
        __m128i vRv = _mm_load_si128(reinterpret_cast<const __m128i*>(lv));
        const __m128i areaV = _mm_set1_epi32(static_cast<std::int32_t>(area));
        const __m128i areaM1 = _mm_set1_epi32(static_cast<std::int32_t>(area - 1));
        const __m128i ru4 = _mm_set1_epi32(st.u4R), rv4 = _mm_set1_epi32(st.v4R);
        const __m128i base4 = _mm_set1_epi32(st.base4), four = _mm_set1_epi32(4);
        const __m128i pitchV = _mm_set1_epi32(static_cast<std::int32_t>(texPitch));
        const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255);
        const __m128i tint16 = _mm_set_epi16(tint[3], tint[2], tint[1], tint[0], tint[3], tint[2],
                                             tint[1], tint[0]);
        for (; n >= 4; n -= 4, d += 4) {
            _mm_store_si128(reinterpret_cast<__m128i*>(off), vOff);
            std::uint32_t t0, t1, t2, t3;
            std::memcpy(&t0, texels + off[0], 4);
            std::memcpy(&t1, texels + off[1], 4);
            std::memcpy(&t2, texels + off[2], 4);
            std::memcpy(&t3, texels + off[3], 4);
            vRu = _mm_add_epi32(vRu, ru4);
            vRv = _mm_add_epi32(vRv, rv4);
            const __m128i cu = _mm_cmpgt_epi32(vRu, areaM1), cv = _mm_cmpgt_epi32(vRv, areaM1);
            vRu = _mm_sub_epi32(vRu, _mm_and_si128(cu, areaV));
            vRv = _mm_sub_epi32(vRv, _mm_and_si128(cv, areaV));
            vOff = _mm_add_epi32(vOff, _mm_add_epi32(base4, _mm_add_epi32(_mm_and_si128(cu, four),
                                                                          _mm_and_si128(cv, pitchV))));
            const __m128i s = _mm_set_epi32(static_cast<int>(t3), static_cast<int>(t2),
                                            static_cast<int>(t1), static_cast<int>(t0));
            if constexpr (Mode != BlendMode::Opaque) {
                const __m128i a = _mm_srli_epi32(s, 24);
                if constexpr (Mode == BlendMode::Alpha && !ModColor && !ModAlpha)
                    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, full)) == 0xFFFF) {
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), s);
                        continue;
                    }
                if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
            }
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
            const __m128i lo = soft::BlendHalf<Mode, ModColor, ModAlpha>(
                _mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(t, zero), tint16);
            const __m128i hi = soft::BlendHalf<Mode, ModColor, ModAlpha>(
                _mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(t, zero), tint16);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
        }
        // Lane 0 holds the next pixel.
        at = _mm_cvtsi128_si32(vOff);
        ru = _mm_cvtsi128_si32(vRu);
        rv = _mm_cvtsi128_si32(vRv);
    }
    Batch<Mode, ModColor, ModAlpha> batch(tint);
    for (; n > 0; --n, ++d) {
        const std::int64_t here = at;
        next();
        std::uint32_t texel;
        std::memcpy(&texel, texels + here, 4);
        if constexpr (Mode != BlendMode::Opaque)
            if ((texel >> 24) == 0) continue;
        batch.Add(texel, d);
    }
    batch.Flush();
}

// Pixels of a row (x from lo to hi) whose texel surely lies outside the texture's footprint:
// the texel under pixel x is the one holding the point p0 + x·step, less than 0.71 texels
// from its centre; a margin of a texel and a pixel keeps every drawn texel in.
struct RowCut {
    std::int64_t lo, hi;          // outside the outer circle: nothing left when lo > hi
    std::int64_t holeLo, holeHi;  // inside the inner circle: skipped when holeLo ≤ holeHi
};
RowCut Cut(const SoftwareTriangles::Footprint& f, std::int64_t lo, std::int64_t hi, double px,
           double py, double sx, double sy) {
    RowCut cut{lo, hi, 1, 0};
    const double a = sx * sx + sy * sy;
    const double ox = px - f.cx, oy = py - f.cy;
    const double b = 2 * (sx * ox + sy * oy), c0 = ox * ox + oy * oy;
    auto roots = [&](double radius, double& r1, double& r2) {
        const double c = c0 - radius * radius;
        if (a <= 0) return c <= 0 ? (r1 = -1e18, r2 = 1e18, true) : false;
        const double disc = b * b - 4 * a * c;
        if (disc < 0) return false;
        const double q = std::sqrt(disc);
        r1 = (-b - q) / (2 * a);
        r2 = (-b + q) / (2 * a);
        return true;
    };
    double r1, r2;
    if (!roots(f.outer + 1.0, r1, r2)) {
        cut.lo = 1;
        cut.hi = 0;
        return cut;
    }
    if (r1 > -1e17) cut.lo = std::max(lo, static_cast<std::int64_t>(std::floor(r1)) - 1);
    if (r2 < 1e17) cut.hi = std::min(hi, static_cast<std::int64_t>(std::ceil(r2)) + 1);
    if (f.inner > 1.0 && roots(f.inner - 1.0, r1, r2) && r1 > -1e17 && r2 < 1e17) {
        cut.holeLo = static_cast<std::int64_t>(std::ceil(r1)) + 1;
        cut.holeHi = static_cast<std::int64_t>(std::floor(r2)) - 1;
    }
    return cut;
}

template <BlendMode Mode, bool ModColor, bool ModAlpha, bool Checked>
void Fill(const Setup& st, SDL_Surface* target, const Texture& texture, const std::uint8_t* tint,
          const SoftwareTriangles::Footprint* footprint) {
    const auto* texels = static_cast<const std::uint8_t*>(texture.surface()->pixels);
    const std::int64_t texPitch = texture.surface()->pitch;
    const std::int64_t texBytes = texPitch * texture.height();
    auto* row = static_cast<std::uint8_t*>(target->pixels) + st.rect.y * target->pitch +
                st.rect.x * 4;
    // Steps of the texture numerators along x and from row to row.
    const std::int64_t ux = st.dx[0] * st.ex[0] + st.dx[1] * st.ex[1];
    const std::int64_t vx = st.dx[0] * st.ey[0] + st.dx[1] * st.ey[1];
    const std::int64_t uy = st.dy[0] * st.ex[0] + st.dy[1] * st.ex[1];
    const std::int64_t vy = st.dy[0] * st.ey[0] + st.dy[1] * st.ey[1];
    std::int64_t uRow = st.row[0] * st.ex[0] + st.row[1] * st.ex[1] + st.baseX;
    std::int64_t vRow = st.row[0] * st.ey[0] + st.row[1] * st.ey[1] + st.baseY;
    const double perArea = 1.0 / static_cast<double>(st.area);
    const RowSteps steps = StepsFor(ux, vx, st.area, texPitch, texBytes);
    // Each edge bounds the row's pixels from one side: x ≥ −⌊m / dx⌋ for dx > 0 and
    // x ≤ ⌊m / −dx⌋ for dx < 0, where m = w + bias grows by dy from row to row.
    struct Edge {
        bool active, lower;
        Stepper bound;
    };
    Edge edges[3] = {{false, false, Stepper(0, 0, 1)},
                     {false, false, Stepper(0, 0, 1)},
                     {false, false, Stepper(0, 0, 1)}};
    std::int64_t flat[3];  // m of the edges with dx = 0
    for (int e = 0; e < 3; ++e) {
        const std::int64_t m = st.row[e] + st.bias[e];
        flat[e] = m;
        if (st.dx[e] != 0)
            edges[e] = {true, st.dx[e] > 0, Stepper(m, st.dy[e], st.dx[e] > 0 ? st.dx[e] : -st.dx[e])};
    }
    for (int y = 0; y < st.rect.h; ++y, row += target->pitch) {
        std::int64_t lo = 0, hi = st.rect.w - 1;
        for (int e = 0; e < 3; ++e) {
            if (edges[e].active) {
                if (edges[e].lower)
                    lo = std::max(lo, -edges[e].bound.q);
                else
                    hi = std::min(hi, edges[e].bound.q);
                edges[e].bound.Next();
            } else {
                if (flat[e] < 0) hi = -1;
                flat[e] += st.dy[e];
            }
        }
        if (lo <= hi) {
            auto* d = reinterpret_cast<std::uint32_t*>(row);
            auto span = [&](std::int64_t first, std::int64_t last) {
                if (first > last) return;
                if (!Checked && steps.lanes)
                    FillSpan4<Mode, ModColor, ModAlpha>(d, first, last, uRow + first * ux,
                                                        vRow + first * vx, steps, texels, texPitch,
                                                        tint);
                else
                    FillSpan<Mode, ModColor, ModAlpha, Checked>(
                        d, first, last, uRow + first * ux, vRow + first * vx, ux, vx, st.area,
                        texels, texPitch, texBytes, tint);
            };
            if (footprint) {
                const RowCut cut =
                    Cut(*footprint, lo, hi, static_cast<double>(uRow) * perArea,
                        static_cast<double>(vRow) * perArea, static_cast<double>(ux) * perArea,
                        static_cast<double>(vx) * perArea);
                if (cut.holeLo <= cut.holeHi) {
                    span(cut.lo, std::min(cut.hi, cut.holeLo - 1));
                    span(std::max(cut.lo, cut.holeHi + 1), cut.hi);
                } else {
                    span(cut.lo, cut.hi);
                }
            } else {
                span(lo, hi);
            }
        }
        uRow += uy;
        vRow += vy;
    }
}

template <BlendMode Mode, bool Checked>
void FillFor(const Setup& st, SDL_Surface* target, const Texture& texture,
             const std::uint8_t* tint, const SoftwareTriangles::Footprint* footprint) {
    const bool color = tint[0] != 255 || tint[1] != 255 || tint[2] != 255;
    const bool alpha = tint[3] != 255;
    if (color && alpha)
        Fill<Mode, true, true, Checked>(st, target, texture, tint, footprint);
    else if (color)
        Fill<Mode, true, false, Checked>(st, target, texture, tint, footprint);
    else if (alpha)
        Fill<Mode, false, true, Checked>(st, target, texture, tint, footprint);
    else
        Fill<Mode, false, false, Checked>(st, target, texture, tint, footprint);
}

template <BlendMode Mode>
void FillFor(const Setup& st, SDL_Surface* target, const Texture& texture,
             const std::uint8_t* tint, const SoftwareTriangles::Footprint* footprint,
             bool checked) {
    if (checked)
        FillFor<Mode, true>(st, target, texture, tint, footprint);
    else
        FillFor<Mode, false>(st, target, texture, tint, footprint);
}

}  // namespace

void SoftwareTriangles::Draw(SDL_Surface* target, const Clip& clip, const Texture& texture,
                             const Corner& a, const Corner& b, const Corner& c,
                             const std::uint8_t tint[4], BlendMode blend,
                             const Footprint* footprint) {
    if (!target || !texture.surface() || target->format->format != SDL_PIXELFORMAT_RGBA32 ||
        texture.surface()->format->format != SDL_PIXELFORMAT_RGBA32)
        return;
    // Corners truncate to whole pixels, texture coordinates to whole texels, as SDL does.
    const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
    auto corner = [](const Corner& k) {
        return Point{static_cast<std::int64_t>(static_cast<int>(k.x)) * 2,
                     static_cast<std::int64_t>(static_cast<int>(k.y)) * 2};
    };
    auto texel = [&](const Corner& k) {
        return Point{static_cast<int>(k.u * tw), static_cast<int>(k.v * th)};
    };
    const Point d0 = corner(a), d1 = corner(b), d2 = corner(c);
    Point s0 = texel(a), s1 = texel(b), s2 = texel(c);
    {
        // The corners at the far edge of the texture region step one texel in, so that the
        // region's last texel is the last one read (unless the region is one texel thin).
        const std::int64_t minX = std::min({s0.x, s1.x, s2.x}), maxX = std::max({s0.x, s1.x, s2.x});
        const std::int64_t minY = std::min({s0.y, s1.y, s2.y}), maxY = std::max({s0.y, s1.y, s2.y});
        for (Point* s : {&s0, &s1, &s2}) {
            if (maxX > minX && s->x == maxX) --s->x;
            if (maxY > minY && s->y == maxY) --s->y;
        }
    }
    // Every texel read lies within the corners' range: inside the texture, no checks needed.
    const bool checked = std::min({s0.x, s1.x, s2.x}) < 0 || std::min({s0.y, s1.y, s2.y}) < 0 ||
                         std::max({s0.x, s1.x, s2.x}) >= texture.width() ||
                         std::max({s0.y, s1.y, s2.y}) >= texture.height();

    std::int64_t area = Cross(d0, d1, d2.x, d2.y);
    if (area == 0) return;

    Setup st;
    {
        const std::int64_t minX = std::min({d0.x, d1.x, d2.x}), maxX = std::max({d0.x, d1.x, d2.x});
        const std::int64_t minY = std::min({d0.y, d1.y, d2.y}), maxY = std::max({d0.y, d1.y, d2.y});
        SDL_Rect box{static_cast<int>(minX >> 1), static_cast<int>(minY >> 1),
                     static_cast<int>((maxX - minX) >> 1), static_cast<int>((maxY - minY) >> 1)};
        const SDL_Rect whole{0, 0, target->w, target->h};
        const SDL_Rect cut{clip.x, clip.y, clip.w, clip.h};
        SDL_IntersectRect(&box, &whole, &box);
        SDL_IntersectRect(&box, &cut, &box);
        st.rect = box;
    }
    if (st.rect.w <= 0 || st.rect.h <= 0) return;

    const bool clockwise = area > 0;
    area = std::abs(area);
    const std::int64_t sign = clockwise ? 1 : -1;
    // The first pixel's centre.
    const std::int64_t px = st.rect.x * 2 + 1, py = st.rect.y * 2 + 1;
    st.row[0] = sign * Cross(d1, d2, px, py);
    st.row[1] = sign * Cross(d2, d0, px, py);
    st.row[2] = sign * Cross(d0, d1, px, py);
    st.dx[0] = sign * (d1.y - d2.y) * 2;
    st.dx[1] = sign * (d2.y - d0.y) * 2;
    st.dx[2] = sign * (d0.y - d1.y) * 2;
    st.dy[0] = sign * (d2.x - d1.x) * 2;
    st.dy[1] = sign * (d0.x - d2.x) * 2;
    st.dy[2] = sign * (d1.x - d0.x) * 2;
    st.bias[0] = TopLeft(d1, d2, clockwise) ? 0 : -1;
    st.bias[1] = TopLeft(d2, d0, clockwise) ? 0 : -1;
    st.bias[2] = TopLeft(d0, d1, clockwise) ? 0 : -1;
    st.area = area;
    st.ex[0] = s0.x - s2.x;
    st.ex[1] = s1.x - s2.x;
    st.ey[0] = s0.y - s2.y;
    st.ey[1] = s1.y - s2.y;
    st.baseX = s2.x * area;
    st.baseY = s2.y * area;

    switch (blend) {
        case BlendMode::Alpha:
            return FillFor<BlendMode::Alpha>(st, target, texture, tint, footprint, checked);
        case BlendMode::Additive:
            return FillFor<BlendMode::Additive>(st, target, texture, tint, footprint, checked);
        case BlendMode::Opaque:
            return FillFor<BlendMode::Opaque>(st, target, texture, tint, nullptr, checked);
    }
}

SoftwareTriangles::Footprint SoftwareTriangles::FootprintOf(const Texture& texture) {
    Footprint f;
    const SDL_Surface* s = texture.surface();
    if (!s || s->format->format != SDL_PIXELFORMAT_RGBA32) return f;
    f.cx = s->w * 0.5;
    f.cy = s->h * 0.5;
    double outer2 = -1, inner2 = 1e300;
    for (int y = 0; y < s->h; ++y) {
        const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        const double dy = y + 0.5 - f.cy;
        for (int x = 0; x < s->w; ++x)
            if (p[x * 4 + 3] != 0) {
                const double dx = x + 0.5 - f.cx, d2 = dx * dx + dy * dy;
                outer2 = std::max(outer2, d2);
                inner2 = std::min(inner2, d2);
            }
    }
    if (outer2 < 0) {  // nothing visible at all
        f.outer = -10;
        f.inner = 0;
    } else {
        f.outer = std::sqrt(outer2);
        f.inner = std::sqrt(inner2);
    }
    return f;
}

}  // namespace rt
