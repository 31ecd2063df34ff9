#pragma once
// The per-pixel arithmetic of SDL's software renderer for tinted, blended pixels: modulate,
// premultiply, blend, every division truncating. Shared by our triangles and rect copies.

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "runtime/render/Renderer.h"

namespace rt::soft {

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

// Four pixels of Blend at once, in 16-bit lanes; x / 255 truncated is (x + 1 + (x >> 8)) >> 8
// for every x up to 255 · 255, so the values are the scalar ones exactly.
inline __m128i Div255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

template <BlendMode Mode, bool ModColor, bool ModAlpha>
inline __m128i BlendHalf(__m128i s, __m128i d, __m128i tint) {
    if constexpr (ModColor || ModAlpha) s = Div255(_mm_mullo_epi16(s, tint));
    if constexpr (Mode == BlendMode::Opaque) {
        return s;
    } else {
        const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
        // Colour times alpha; the alpha lane times 255, which keeps it.
        const __m128i byAlpha = _mm_or_si128(_mm_andnot_si128(alphaLanes, a),
                                             _mm_and_si128(alphaLanes, _mm_set1_epi16(255)));
        s = Div255(_mm_mullo_epi16(s, byAlpha));
        if constexpr (Mode == BlendMode::Alpha) {
            const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(255), a);
            return _mm_add_epi16(s, Div255(_mm_mullo_epi16(rest, d)));
        } else {
            const __m128i sum = _mm_min_epi16(_mm_add_epi16(s, d), _mm_set1_epi16(255));
            return _mm_or_si128(_mm_andnot_si128(alphaLanes, sum), _mm_and_si128(alphaLanes, d));
        }
    }
}

// Pixels waiting for the four-at-once blend.
template <BlendMode Mode, bool ModColor, bool ModAlpha>
struct Batch {
    std::uint32_t texel[4];
    std::uint32_t* target[4];
    std::uint32_t spare = 0;
    int count = 0;
    __m128i tint;

    explicit Batch(const std::uint8_t* t)
        : tint(_mm_set_epi16(t[3], t[2], t[1], t[0], t[3], t[2], t[1], t[0])) {}
    void Add(std::uint32_t s, std::uint32_t* d) {
        texel[count] = s;
        target[count] = d;
        if (++count == 4) Flush();
    }
    void Flush() {
        if (count == 0) return;
        for (int i = count; i < 4; ++i) {
            texel[i] = 0;
            target[i] = &spare;
        }
        alignas(16) std::uint32_t dst[4] = {*target[0], *target[1], *target[2], *target[3]};
        const __m128i zero = _mm_setzero_si128();
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texel));
        const __m128i d = _mm_load_si128(reinterpret_cast<const __m128i*>(dst));
        const __m128i lo = BlendHalf<Mode, ModColor, ModAlpha>(_mm_unpacklo_epi8(s, zero),
                                                              _mm_unpacklo_epi8(d, zero), tint);
        const __m128i hi = BlendHalf<Mode, ModColor, ModAlpha>(_mm_unpackhi_epi8(s, zero),
                                                              _mm_unpackhi_epi8(d, zero), tint);
        _mm_store_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(lo, hi));
        for (int i = 0; i < count; ++i) *target[i] = dst[i];
        count = 0;
    }
};

}  // namespace rt::soft
