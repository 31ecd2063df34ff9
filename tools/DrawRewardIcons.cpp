// Draws the reward layer's pictures and the program's icon as PNG files:
//   brimo_draw_reward_icons [output folder, default assets/RedPacket/Icons]
//                           [icon file, default desktop/brimo.png]
// Coin.png (a gold coin), Bubble.png (a soap bubble holding a coin), Rays.png (a glow of
// rays behind won gold) and Pay0.png … Pay14.png (generic payout-method badges: a coloured
// tile with a plain white symbol, no names or marks of any real service). Every picture is
// computed from shapes with 4 × 4 samples per pixel, deterministically, so running the tool
// again reproduces the committed files.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

Rgba Hex(unsigned rgb, double a = 1) {
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a};
}

// Paints `src` over `dst` (straight alpha).
Rgba Over(Rgba dst, Rgba src) {
    const double a = src.a + dst.a * (1 - src.a);
    if (a <= 0) return {};
    auto mix = [&](double s, double d) { return (s * src.a + d * dst.a * (1 - src.a)) / a; };
    return {mix(src.r, dst.r), mix(src.g, dst.g), mix(src.b, dst.b), a};
}

Rgba Lerp(Rgba x, Rgba y, double t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

// A picture as a colour at every point of the unit square (x right, y down, 0..1).
using Shader = std::function<Rgba(double x, double y)>;

bool Save(const std::filesystem::path& file, int w, int h, const Shader& shade) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    constexpr int kSub = 4;
    for (int py = 0; py < h; ++py) {
        auto* row = static_cast<Uint8*>(s->pixels) + py * s->pitch;
        for (int px = 0; px < w; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const Rgba c = shade((px + (sx + 0.5) / kSub) / w, (py + (sy + 0.5) / kSub) / h);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            const double n = kSub * kSub;
            const double alpha = a / n;
            auto byte = [](double v) {
                return static_cast<Uint8>(std::clamp(std::lround(v * 255), 0L, 255L));
            };
            row[px * 4 + 0] = byte(alpha > 0 ? r / a : 0);
            row[px * 4 + 1] = byte(alpha > 0 ? g / a : 0);
            row[px * 4 + 2] = byte(alpha > 0 ? b / a : 0);
            row[px * 4 + 3] = byte(alpha);
        }
    }
    const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) std::fprintf(stderr, "cannot write %s: %s\n", file.string().c_str(), IMG_GetError());
    return ok;
}

// Shapes, as "inside" tests in the unit square.
bool InCircle(double x, double y, double cx, double cy, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool InRoundRect(double x, double y, double x0, double y0, double x1, double y1, double r) {
    const double qx = std::max({x0 + r - x, 0.0, x - (x1 - r)});
    const double qy = std::max({y0 + r - y, 0.0, y - (y1 - r)});
    return x >= x0 && x <= x1 && y >= y0 && y <= y1 && qx * qx + qy * qy <= r * r;
}

bool InPolygon(double x, double y, const std::vector<std::array<double, 2>>& p) {
    bool inside = false;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i][1] > y) != (p[j][1] > y) &&
            x < (p[j][0] - p[i][0]) * (y - p[i][1]) / (p[j][1] - p[i][1]) + p[i][0])
            inside = !inside;
    return inside;
}

std::vector<std::array<double, 2>> Star(double cx, double cy, double outer, double inner,
                                        int points) {
    std::vector<std::array<double, 2>> p;
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 ? inner : outer;
        const double t = -kPi / 2 + i * kPi / points;
        p.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    return p;
}

Rgba CoinAt(double x, double y, double cx, double cy, double r) {
    const double d = std::hypot(x - cx, y - cy) / r;
    if (d > 1) return {};
    const Rgba rim = Hex(0xB8860B), face = Hex(0xFFD54A), light = Hex(0xFFF3B0);
    Rgba c = d > 0.86 ? rim : Lerp(light, face, std::min(1.0, d / 0.8));
    if (d > 0.70 && d < 0.76) c = Hex(0xE0A81E);
    if (InPolygon(x, y, Star(cx, cy + 0.02 * r, 0.5 * r, 0.22 * r, 5))) c = Hex(0xF2B824);
    // A soft shine on the upper left.
    const double shine = std::max(0.0, 1 - std::hypot(x - (cx - 0.35 * r), y - (cy - 0.4 * r)) / (0.35 * r));
    return Over(c, {1, 1, 1, 0.45 * shine});
}

Rgba Coin(double x, double y) {
    return CoinAt(x, y, 0.5, 0.5, 0.48);
}

Rgba Bubble(double x, double y) {
    const double d = std::hypot(x - 0.5, y - 0.5) / 0.48;
    if (d > 1) return {};
    Rgba c{0.75, 0.9, 1.0, 0.18 + 0.5 * std::pow(d, 6)};
    c = Over(c, CoinAt(x, y, 0.5, 0.52, 0.26));
    const double hi = std::max(0.0, 1 - std::hypot(x - 0.33, y - 0.3) / 0.12);
    return Over(c, {1, 1, 1, 0.8 * hi});
}

Rgba Rays(double x, double y) {
    const double dx = x - 0.5, dy = (y - 0.42) * 16.0 / 9.0;
    const double angle = std::atan2(dy, dx);
    const double d = std::hypot(dx, dy);
    const double ray = 0.5 + 0.5 * std::cos(angle * 14);
    const Rgba base = Lerp(Hex(0x5A2A8C), Hex(0x24103F), std::min(1.0, d * 1.6));
    const double glow = std::max(0.0, 1 - d * 1.4);
    Rgba c = Over(base, {1.0, 0.8, 0.3, 0.35 * ray * glow});
    return Over(c, {1.0, 0.95, 0.7, 0.6 * std::pow(std::max(0.0, 1 - d * 3.5), 2)});
}

// The white symbol of payout badge `i` at point (x, y) of the tile.
bool Symbol(int i, double x, double y) {
    switch (i % 8) {
        case 0:  // wallet
            return InRoundRect(x, y, 0.24, 0.32, 0.76, 0.72, 0.06) &&
                   !InRoundRect(x, y, 0.56, 0.46, 0.8, 0.58, 0.04);
        case 1:  // card
            return InRoundRect(x, y, 0.22, 0.32, 0.78, 0.68, 0.06) && !(y > 0.4 && y < 0.47) &&
                   !InRoundRect(x, y, 0.3, 0.54, 0.46, 0.62, 0.02);
        case 2:  // bank: roof, pillars, base
            return InPolygon(x, y, {{{0.2, 0.4}, {0.5, 0.22}, {0.8, 0.4}}}) ||
                   (y > 0.44 && y < 0.66 && std::fmod(x - 0.26, 0.14) < 0.07 && x > 0.26 &&
                    x < 0.75) ||
                   (y > 0.68 && y < 0.76 && x > 0.2 && x < 0.8);
        case 3:  // phone
            return InRoundRect(x, y, 0.36, 0.2, 0.64, 0.8, 0.06) &&
                   !InRoundRect(x, y, 0.4, 0.27, 0.6, 0.66, 0.02) && !InCircle(x, y, 0.5, 0.73, 0.025);
        case 4:  // coin with a slot line
            return (InCircle(x, y, 0.5, 0.5, 0.27) && !InCircle(x, y, 0.5, 0.5, 0.2)) ||
                   (x > 0.47 && x < 0.53 && y > 0.38 && y < 0.62);
        case 5:  // code grid
            return (x > 0.24 && x < 0.76 && y > 0.24 && y < 0.76) &&
                   ((static_cast<int>((x - 0.24) / 0.104) + static_cast<int>((y - 0.24) / 0.104)) % 2 == 0);
        case 6:  // star
            return InPolygon(x, y, Star(0.5, 0.53, 0.3, 0.13, 5));
        default:  // arrows in a circle: money sent
            return (InCircle(x, y, 0.5, 0.5, 0.28) && !InCircle(x, y, 0.5, 0.5, 0.21)) ||
                   InPolygon(x, y, {{{0.62, 0.18}, {0.82, 0.3}, {0.6, 0.38}}});
    }
}

Shader Badge(int i) {
    static const unsigned colours[] = {0xE53935, 0x43A047, 0x1E88E5, 0xFB8C00, 0x8E24AA,
                                       0x00897B, 0x3949AB, 0xD81B60, 0x6D4C41, 0x00ACC1,
                                       0x7CB342, 0xF4511E, 0x5E35B1, 0x039BE5, 0xC0CA33};
    const Rgba tile = Hex(colours[i % 15]);
    return [tile, i](double x, double y) -> Rgba {
        if (!InRoundRect(x, y, 0.04, 0.04, 0.96, 0.96, 0.2)) return {};
        Rgba c = Lerp(tile, {tile.r * 0.8, tile.g * 0.8, tile.b * 0.8, 1}, y);
        // The second row of eight symbols is drawn mirrored, so no two badges look alike.
        const double sx = i >= 8 ? 1 - x : x;
        if (Symbol(i, sx, y)) c = Hex(0xFFFFFF);
        return c;
    };
}

}  // namespace

// A shaded ball of the board: lit from the upper left, darker at its rim.
Rgba BallAt(double x, double y, double cx, double cy, double r, unsigned rgb) {
    const double d = std::hypot(x - cx, y - cy) / r;
    if (d > 1) return {};
    const Rgba base = Hex(rgb);
    Rgba c = Lerp(base, Hex(0x000000), 0.35 * std::pow(d, 3));
    const double shine =
        std::max(0.0, 1 - std::hypot(x - (cx - 0.35 * r), y - (cy - 0.38 * r)) / (0.45 * r));
    c = Over(c, {1, 1, 1, 0.55 * shine * shine});
    return d > 0.95 ? Lerp(c, Hex(0x5A2D0C), 0.6) : c;
}

// The program's icon: two balls about to merge on the board's cream, the larger gold one
// already a level up.
Rgba AppIcon(double x, double y) {
    if (!InRoundRect(x, y, 0.02, 0.02, 0.98, 0.98, 0.2)) return {};
    Rgba c = Lerp(Hex(0xFFF4DC), Hex(0xF7DDB0), y);
    c = Over(c, BallAt(x, y, 0.7, 0.3, 0.2, 0x2BB3A6));
    c = Over(c, BallAt(x, y, 0.42, 0.6, 0.32, 0xF2A01F));
    return c;
}

int main(int argc, char** argv) {
    const std::filesystem::path out = argc > 1 ? argv[1] : "assets/RedPacket/Icons";
    const std::filesystem::path icon = argc > 2 ? argv[2] : "desktop/brimo.png";
    std::filesystem::create_directories(out);
    if (icon.has_parent_path()) std::filesystem::create_directories(icon.parent_path());
    bool iconOk = Save(icon, 256, 256, AppIcon);
    bool ok = Save(out / "Coin.png", 72, 72, Coin);
    ok = Save(out / "Bubble.png", 160, 160, Bubble) && ok;
    ok = Save(out / "Rays.png", 270, 480, Rays) && ok;
    for (int i = 0; i < 15; ++i)
        ok = Save(out / ("Pay" + std::to_string(i) + ".png"), 96, 96, Badge(i)) && ok;
    return ok && iconOk ? 0 : 1;
}
