/*
 * Builds sprites from formulas instead of image files. A shape method clamps its sizes, hands
 * Paint a function from pixel position to colour, and wraps the texture in a sprite with a centre
 * pivot. FromName parses a textual name into a shape and its arguments and calls the matching
 * method. Disc, Ring, Shard and RoundedRect smooth their outlines by turning the distance inside
 * the edge, plus 0.5, into alpha clamped to 0..1, so a pixel centred on the outline is half
 * covered.
 */
#include "runtime/render/ProceduralSprites.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "runtime/render/Sprite.h"
#include "runtime/render/Texture.h"

namespace rt {
namespace {

// Limits the size parameters, not the texture: a radius of 2048 makes a picture 4098 pixels wide.
constexpr int kMaxSize = 2048;

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// Eases from 0 at e0 to 1 at e1 and stays flat outside them. The two edges must differ, as their
// difference is the divisor.
float SmoothStep(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
// Rounds half up, as lround does for these non-negative values: the sum is exact in double.
std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(static_cast<double>(Clamp01(v) * 255.0f) + 0.5);
}

// A w × h picture, painted when first needed; `shade` gets pixel-centre coordinates
// relative to the image centre, y up, and returns the straight-alpha colour. A shape that is
// the same mirrored on both axes (`mirrored`) is shaded in one quarter: the mirrored
// coordinates are exactly the negated ones, so every pixel gets the bytes its own shading
// would give.
template <class Shade>
std::shared_ptr<Texture> Paint(int w, int h, bool mirrored, Shade shade) {
    // The painter captures by value because it may run after Paint and the shape method have
    // returned.
    return Texture::Painted(w, h, [w, h, mirrored, shade](std::uint8_t* px) {
        auto put = [px, w](int row, int col, const std::uint8_t* bytes) {
            std::copy_n(bytes, 4, px + (static_cast<std::size_t>(row) * w + col) * 4);
        };
        // Rounding up includes the middle line of an odd size: 5 columns shade 3, and the middle
        // one is simply written onto itself.
        const int rows = mirrored ? (h + 1) / 2 : h, cols = mirrored ? (w + 1) / 2 : w;
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col) {
                // Pixel centres lie symmetrically around zero: a width of 4 gives -1.5, -0.5, 0.5
                // and 1.5. Row 0 is the top, hence the reversed sign for y.
                const float x = col + 0.5f - w * 0.5f;
                const float y = h * 0.5f - (row + 0.5f);
                const Color c = shade(x, y);
                const std::uint8_t bytes[4] = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
                put(row, col, bytes);
                if (!mirrored) continue;
                put(row, w - 1 - col, bytes);
                put(h - 1 - row, col, bytes);
                put(h - 1 - row, w - 1 - col, bytes);
            }
    });
}

int ClampSize(int v) {
    return std::clamp(v, 1, kMaxSize);
}

}  // namespace

std::shared_ptr<Sprite> ProceduralSprites::Disc(Color color, int radius, float ppu) {
    radius = ClampSize(radius);
    const int size = radius * 2 + 2;  // a pixel of margin keeps the antialiased edge whole
    const float r = static_cast<float>(radius);
    // Light from the upper left, in front of the ball.
    const float lx = -0.42f, ly = 0.52f, lz = 0.74f;
    // Not mirrored, because the light comes from one side.
    auto tex = Paint(size, size, false, [=](float x, float y) {
        const float dist = std::sqrt(x * x + y * y);
        // With r = 10, alpha is full up to distance 9.5, half at 10 and gone at 10.5.
        const float edge = Clamp01(r - dist + 0.5f);
        if (edge <= 0) return Color::Clear();
        const float nx = x / r, ny = y / r;
        // Edge pixels can lie slightly beyond r; the cap keeps the square root below from going
        // negative. nz is then the height of a unit sphere's surface at this point.
        const float d2 = std::min(nx * nx + ny * ny, 1.0f);
        const float nz = std::sqrt(1.0f - d2);
        // The light vector is close to unit length, so this runs from 0.62 on the side turned away
        // to about 1 facing the light. The rim then darkens the outer 28% of the radius, down to
        // 0.68.
        const float diffuse = 0.62f + 0.38f * std::max(0.0f, nx * lx + ny * ly + nz * lz);
        const float rim = 1.0f - 0.32f * SmoothStep(0.72f, 1.0f, std::sqrt(d2));
        const float k = diffuse * rim;
        // A soft highlight towards the light, not a hard specular dot.
        const float hx = nx + 0.36f, hy = ny - 0.40f;
        const float glow = 0.5f * std::exp(-(hx * hx + hy * hy) / (2 * 0.16f * 0.16f));
        // Blends the shaded colour towards white by glow, so a channel within 0..1 cannot
        // overshoot: a shaded 0.4 becomes 0.7 at the highlight's peak of 0.5.
        return Color{color.r * k + (1 - color.r * k) * glow, color.g * k + (1 - color.g * k) * glow,
                     color.b * k + (1 - color.b * k) * glow, color.a * edge};
    });
    return Sprite::Create(tex, {}, {0.5f, 0.5f}, ppu);
}

std::shared_ptr<Sprite> ProceduralSprites::Ring(Color color, int radius, int width, float ppu) {
    radius = ClampSize(radius);
    // Depends on the radius already being clamped. At width = radius the band reaches the centre.
    width = std::clamp(width, 1, radius);
    const int size = radius * 2 + 2;
    const float mid = radius - width * 0.5f, half = width * 0.5f;
    auto tex = Paint(size, size, true, [=](float x, float y) {
        const float off = std::abs(std::sqrt(x * x + y * y) - mid);
        // Bright in the middle of the band, soft towards both edges.
        const float a = Clamp01(half - off + 0.5f) * (1.0f - 0.6f * SmoothStep(0.0f, half, off));
        return Color{color.r, color.g, color.b, color.a * a};
    });
    return Sprite::Create(tex, {}, {0.5f, 0.5f}, ppu);
}

std::shared_ptr<Sprite> ProceduralSprites::Shard(Color color, int length, int width, float ppu) {
    length = ClampSize(length);
    width = ClampSize(width);
    const float len = static_cast<float>(length), hw = width * 0.5f;
    auto tex = Paint(length + 2, width + 2, false, [=](float x, float y) {
        const float t = (x + len * 0.5f) / len;  // 0 at the blunt end, 1 at the tip
        if (t < 0 || t > 1) return Color::Clear();
        // The half-width grows over the first 30% of the length and shrinks over the rest; both
        // branches give 1 at t = 0.3, so the outline has no step. With width 16 it is 8 there and
        // 4 at t = 0.65.
        const float halfAt = hw * (t < 0.3f ? t / 0.3f : (1 - t) / 0.7f);
        const float a = Clamp01(halfAt - std::abs(y) + 0.5f);
        const float light = y > 0 ? 1.0f : 0.78f;  // one lit facet, one in shade
        return Color{color.r * light, color.g * light, color.b * light, color.a * a};
    });
    return Sprite::Create(tex, {}, {0.5f, 0.5f}, ppu);
}

std::shared_ptr<Sprite> ProceduralSprites::Dot(Color color, int radius, float ppu) {
    radius = ClampSize(radius);
    const int size = radius * 2 + 2;
    const float r = static_cast<float>(radius);
    auto tex = Paint(size, size, true, [=](float x, float y) {
        const float d = std::sqrt(x * x + y * y) / r;
        // Solid out to 30% of the radius, half alpha at 65% and zero at the full radius, so no
        // separate edge smoothing is needed.
        const float a = 1.0f - SmoothStep(0.3f, 1.0f, d);
        return Color{color.r, color.g, color.b, color.a * a};
    });
    return Sprite::Create(tex, {}, {0.5f, 0.5f}, ppu);
}

std::shared_ptr<Sprite> ProceduralSprites::RoundedRect(Color color, int width, int height,
                                                       int radius, float ppu) {
    width = ClampSize(width);
    height = ClampSize(height);
    // Larger radii would make opposite corners overlap, so half the shorter side is the limit.
    radius = std::clamp(radius, 0, std::min(width, height) / 2);
    const float hx = width * 0.5f, hy = height * 0.5f, r = static_cast<float>(radius);
    // There is no margin, as straight sides should fill the texture. In a 64 × 64 rect with radius
    // 16, the border pixel at x = 31.5, y = 0.5 has sdf -0.5 and stays opaque, while the corner
    // pixel at 31.5, 31.5 has about 5.9 and is clear.
    auto tex = Paint(width, height, true, [=](float x, float y) {
        // Signed distance to the rounded box.
        const float qx = std::abs(x) - (hx - r), qy = std::abs(y) - (hy - r);
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        const float sdf = outside + std::min(std::max(qx, qy), 0.0f) - r;
        return Color{color.r, color.g, color.b, color.a * Clamp01(0.5f - sdf)};
    });
    const float b = static_cast<float>(radius);
    // A border equal to the radius keeps the rounded corners out of the stretched parts.
    return Sprite::Create(tex, {}, {0.5f, 0.5f}, ppu, SpriteBorder{b, b, b, b});
}

// `out` is written only on success, so a caller's default survives malformed text.
bool ProceduralSprites::ParseHexColor(std::string_view text, Color& out) {
    if (text.starts_with('#')) text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    std::uint32_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    // Comparing ptr with the end rejects text that starts as hex but stops early, such as
    // "12345G".
    if (ec != std::errc{} || ptr != text.data() + text.size()) return false;
    // Six digits gain an opaque alpha, so both forms unpack alike: FF8000 becomes FF8000FF, which
    // gives red 1, green about 0.5, blue 0 and alpha 1.
    if (text.size() == 6) v = (v << 8) | 0xFF;
    out = {((v >> 24) & 0xFF) / 255.0f, ((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f,
           (v & 0xFF) / 255.0f};
    return true;
}

std::shared_ptr<Sprite> ProceduralSprites::FromName(std::string_view name, std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<Sprite> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (!name.starts_with("proc:")) return fail("not a generated sprite name");
    name.remove_prefix(5);
    const auto q = name.find('?');
    const std::string_view shape = name.substr(0, q);
    std::map<std::string, std::string, std::less<>> args;
    if (q != std::string_view::npos) {
        std::string_view rest = name.substr(q + 1);
        // A repeated key keeps its last value and a trailing '&' is accepted, but an empty pair
        // between two '&' fails. Keys the shape does not read are ignored.
        while (!rest.empty()) {
            const auto amp = rest.find('&');
            const std::string_view pair = rest.substr(0, amp);
            const auto eq = pair.find('=');
            if (eq == std::string_view::npos || eq == 0)
                return fail("expected key=value, got \"" + std::string(pair) + "\"");
            args[std::string(pair.substr(0, eq))] = std::string(pair.substr(eq + 1));
            rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
        }
    }

    std::string bad;
    // A malformed or negative number records its key in `bad` and returns the default, so building
    // can go on; the check after the shape is chosen turns it into a failure. With several bad
    // values only one key is reported.
    auto number = [&](const char* key, float def) {
        auto it = args.find(key);
        if (it == args.end()) return def;
        float v = 0;
        const std::string& s = it->second;
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc{} || ptr != s.data() + s.size() || v < 0) {
            bad = key;
            return def;
        }
        return v;
    };
    // Fractions are rounded, so 16.6 becomes 17; the shape methods clamp the result to their
    // limits.
    auto integer = [&](const char* key, int def) {
        return static_cast<int>(std::lround(number(key, static_cast<float>(def))));
    };
    Color color = Color::White();
    if (auto it = args.find("color"); it != args.end() && !ParseHexColor(it->second, color))
        bad = "color";
    const float ppu = number("ppu", 100);

    std::shared_ptr<Sprite> sprite;
    if (shape == "disc")
        sprite = Disc(color, integer("radius", 64), ppu);
    else if (shape == "ring")
        sprite = Ring(color, integer("radius", 64), integer("width", 8), ppu);
    else if (shape == "shard")
        sprite = Shard(color, integer("length", 48), integer("width", 16), ppu);
    else if (shape == "dot")
        sprite = Dot(color, integer("radius", 16), ppu);
    else if (shape == "rect")
        sprite = RoundedRect(color, integer("width", 64), integer("height", 64),
                             integer("radius", 16), ppu);
    else
        return fail("unknown shape \"" + std::string(shape) + "\"");
    // Has to follow the shape calls, since their arguments are parsed there. An unknown shape has
    // already been reported by then.
    if (!bad.empty()) return fail("bad value for \"" + bad + "\"");
    return sprite;
}

}  // namespace rt
