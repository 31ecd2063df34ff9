#include "runtime/render/SoftwareTriangles.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/render/Texture.h"

namespace rt {
namespace {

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
std::int64_t CeilDiv(std::int64_t n, std::int64_t d) {  // d > 0
    return -FloorDiv(-n, d);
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
        q += stepQ;
        r += stepR;
        if (r >= d) {
            r -= d;
            ++q;
        }
    }
};

// SDL's per-channel arithmetic: modulate, premultiply for blending, then blend; every
// division truncates.
template <BlendMode Mode, bool ModColor, bool ModAlpha>
inline void Blend(const std::uint8_t* s, std::uint8_t* d, const std::uint8_t* tint) {
    std::uint32_t r = s[0], g = s[1], b = s[2], a = s[3];
    if constexpr (ModColor) {
        r = r * tint[0] / 255;
        g = g * tint[1] / 255;
        b = b * tint[2] / 255;
    }
    if constexpr (ModAlpha) a = a * tint[3] / 255;
    if constexpr (Mode == BlendMode::Opaque) {
        d[0] = static_cast<std::uint8_t>(r);
        d[1] = static_cast<std::uint8_t>(g);
        d[2] = static_cast<std::uint8_t>(b);
        d[3] = static_cast<std::uint8_t>(a);
        return;
    } else {
        if (a == 0) return;  // leaves the target exactly as it is
        if (a < 255) {
            r = r * a / 255;
            g = g * a / 255;
            b = b * a / 255;
        }
        if constexpr (Mode == BlendMode::Alpha) {
            const std::uint32_t k = 255 - a;
            d[0] = static_cast<std::uint8_t>(r + k * d[0] / 255);
            d[1] = static_cast<std::uint8_t>(g + k * d[1] / 255);
            d[2] = static_cast<std::uint8_t>(b + k * d[2] / 255);
            d[3] = static_cast<std::uint8_t>(a + k * d[3] / 255);
        } else {
            d[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(r + d[0], 255));
            d[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(g + d[1], 255));
            d[2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(b + d[2], 255));
        }
    }
}

struct Setup {
    // Edge values at the first pixel of the first row, their steps along x and y, biases.
    std::int64_t row[3], dx[3], dy[3], bias[3];
    std::int64_t area;
    // Texture coordinate numerators: s = (w0·e0 + w1·e1 + base) / area.
    std::int64_t ex[2], ey[2], baseX, baseY;
    SDL_Rect rect;
};

template <BlendMode Mode, bool ModColor, bool ModAlpha>
void Fill(const Setup& st, SDL_Surface* target, const Texture& texture, const std::uint8_t* tint) {
    const auto* texels = static_cast<const std::uint8_t*>(texture.surface()->pixels);
    const std::int64_t texPitch = texture.surface()->pitch;
    const std::int64_t texBytes = texPitch * texture.height();
    auto* row = static_cast<std::uint8_t*>(target->pixels) + st.rect.y * target->pitch +
                st.rect.x * 4;
    std::int64_t w[3] = {st.row[0], st.row[1], st.row[2]};
    // Steps of the numerators along x.
    const std::int64_t sx = st.dx[0] * st.ex[0] + st.dx[1] * st.ex[1];
    const std::int64_t sy = st.dx[0] * st.ey[0] + st.dx[1] * st.ey[1];
    for (int y = 0; y < st.rect.h; ++y, row += target->pitch) {
        // The pixels of this row inside all three edges: w + bias + x·dx ≥ 0.
        std::int64_t lo = 0, hi = st.rect.w - 1;
        for (int e = 0; e < 3 && lo <= hi; ++e) {
            const std::int64_t v = w[e] + st.bias[e];
            if (st.dx[e] > 0)
                lo = std::max(lo, CeilDiv(-v, st.dx[e]));
            else if (st.dx[e] < 0)
                hi = std::min(hi, FloorDiv(v, -st.dx[e]));
            else if (v < 0)
                hi = -1;
        }
        if (lo <= hi) {
            const std::int64_t w0 = w[0] + lo * st.dx[0], w1 = w[1] + lo * st.dx[1];
            Stepper u(w0 * st.ex[0] + w1 * st.ex[1] + st.baseX, sx, st.area);
            Stepper v(w0 * st.ey[0] + w1 * st.ey[1] + st.baseY, sy, st.area);
            std::uint8_t* d = row + lo * 4;
            for (std::int64_t x = lo; x <= hi; ++x, d += 4) {
                const std::int64_t at = v.q * texPitch + u.q * 4;
                if (at >= 0 && at + 4 <= texBytes) Blend<Mode, ModColor, ModAlpha>(texels + at, d, tint);
                u.Next();
                v.Next();
            }
        }
        for (int e = 0; e < 3; ++e) w[e] += st.dy[e];
    }
}

template <BlendMode Mode>
void FillFor(const Setup& st, SDL_Surface* target, const Texture& texture,
             const std::uint8_t* tint) {
    const bool color = tint[0] != 255 || tint[1] != 255 || tint[2] != 255;
    const bool alpha = tint[3] != 255;
    if (color && alpha)
        Fill<Mode, true, true>(st, target, texture, tint);
    else if (color)
        Fill<Mode, true, false>(st, target, texture, tint);
    else if (alpha)
        Fill<Mode, false, true>(st, target, texture, tint);
    else
        Fill<Mode, false, false>(st, target, texture, tint);
}

}  // namespace

void SoftwareTriangles::Draw(SDL_Surface* target, const Clip& clip, const Texture& texture,
                             const Corner& a, const Corner& b, const Corner& c,
                             const std::uint8_t tint[4], BlendMode blend) {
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
            return FillFor<BlendMode::Alpha>(st, target, texture, tint);
        case BlendMode::Additive:
            return FillFor<BlendMode::Additive>(st, target, texture, tint);
        case BlendMode::Opaque:
            return FillFor<BlendMode::Opaque>(st, target, texture, tint);
    }
}

}  // namespace rt
