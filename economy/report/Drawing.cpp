/*
 * Draws charts in memory on a 32-bit surface, with soft edges, and saves them as PNG. Lines, bands
 * and text all end in Canvas::Blend, which drops pixels off the canvas, so callers may pass
 * coordinates beyond its edges. Axis picks round steps for a range of values and formats their
 * labels. Fonts opens each size and weight once and owns it; Start has to succeed before Get, and
 * no font outlives its Fonts.
 */
#include "economy/report/Drawing.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/ui/Font.h"

namespace brimo::economy::draw {

Color ColorAt(std::size_t i) {
    return kColors[i % std::size(kColors)];
}

// Takes the range out to zero and cuts it into steps of 1, 2, 5 or 10 times a power of ten, about
// five of them. For 0 to 42.4 the raw step is 8.48, which becomes 10, so the axis runs to 50.
Axis Axis::Range(double lo, double hi) {
    Axis a;
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    if (!std::isfinite(lo) || !std::isfinite(hi)) lo = 0, hi = 1;
    if (!(hi - lo > 0)) hi = lo + 1;
    const double raw = (hi - lo) / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    a.step = (norm < 1.5 ? 1 : norm < 3 ? 2 : norm < 7 ? 5 : 10) * magnitude;
    a.min = std::floor(lo / a.step + 1e-9) * a.step;
    // The slack keeps rounding from adding a step: 3.0000000000000004 would otherwise go up to 4.
    a.max = std::ceil(hi / a.step - 1e-9) * a.step;
    if (a.max <= a.min) a.max = a.min + a.step;
    // As many decimals as the step needs: 0.05 gives 2, 20 gives 0.
    a.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(a.step) + 1e-9)));
    return a;
}

std::string Axis::Label(double v) const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // No "-0" at the zero line.
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
    return s;
}

int Axis::Ticks() const {
    return static_cast<int>(std::lround((max - min) / step)) + 1;
}

Canvas::Canvas(int width, int height)
    : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
      width_(width),
      height_(height) {}

Canvas::~Canvas() {
    if (surface_) SDL_FreeSurface(surface_);
}

// `alpha` is the share of `c` in the result, which is itself opaque: 255 over 0 at 0.5 gives 128.
// Rows are found through the pitch, as they may be padded.
void Canvas::Blend(int x, int y, Color c, double alpha) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || alpha <= 0) return;
    alpha = std::min(alpha, 1.0);
    auto* px = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface_->pixels) +
                                                y * surface_->pitch) +
               x;
    auto mix = [alpha](std::uint32_t dst, std::uint8_t src) {
        return static_cast<std::uint32_t>(
            std::lround(src * alpha + static_cast<double>(dst) * (1 - alpha)));
    };
    const std::uint32_t r = mix((*px >> 16) & 0xFF, c.r), g = mix((*px >> 8) & 0xFF, c.g),
                        b = mix(*px & 0xFF, c.b);
    *px = 0xFF000000u | (r << 16) | (g << 8) | b;
}

void Canvas::Fill(int x0, int y0, int x1, int y1, Color c) {
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    SDL_FillRect(surface_, &r, SDL_MapRGB(surface_->format, c.r, c.g, c.b));
}

// Goes over the box around the line and shades each pixel by the distance of its centre from the
// nearest point of the segment. Holding t within 0 and 1 rounds the ends, and a line without
// length becomes a dot.
void Canvas::Line(double x0, double y0, double x1, double y1, double width, Color c) {
    const double h = width / 2 + 1;
    const int minX = static_cast<int>(std::floor(std::min(x0, x1) - h));
    const int maxX = static_cast<int>(std::ceil(std::max(x0, x1) + h));
    const int minY = static_cast<int>(std::floor(std::min(y0, y1) - h));
    const int maxY = static_cast<int>(std::ceil(std::max(y0, y1) + h));
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = minY; y <= maxY; ++y) {
        for (int x = minX; x <= maxX; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double d = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
            // The edge fades over one pixel: at width 2.5 a pixel is full up to a distance of 0.75
            // and empty from 1.75.
            Blend(x, y, c, std::clamp(width / 2 + 0.5 - d, 0.0, 1.0));
        }
    }
}

void Canvas::Polyline(const std::vector<std::pair<double, double>>& points, double width, Color c,
                      double dash) {
    if (points.size() == 1) {
        Line(points[0].first, points[0].second, points[0].first, points[0].second, width * 2.4, c);
        return;
    }
    if (dash <= 0) {
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            Line(points[i].first, points[i].second, points[i + 1].first, points[i + 1].second,
                 width, c);
        return;
    }
    // The dash pattern runs on along the whole line, across its corners.
    const double period = dash * 1.5;
    double along = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const auto [x0, y0] = points[i];
        const auto [x1, y1] = points[i + 1];
        const double length = std::hypot(x1 - x0, y1 - y0);
        double t = 0;
        while (t < length) {
            const double phase = std::fmod(along + t, period);
            const bool on = phase < dash;
            // Stops at the segment's end or where dash and gap change, whichever comes first: 5
            // into a dash of 9 leaves 4.
            const double step = std::min(length - t, (on ? dash : period) - phase);
            if (on) {
                const double a = t / length, b = (t + step) / length;
                Line(x0 + a * (x1 - x0), y0 + a * (y1 - y0), x0 + b * (x1 - x0),
                     y0 + b * (y1 - y0), width, c);
            }
            // Rounding can leave a step of nearly nothing at a change; the minimum keeps the loop
            // moving.
            t += std::max(step, 1e-6);
        }
        along += length;
    }
}

// `xs` has to rise, and `top` and `bottom` need a value for each of its points.
void Canvas::Band(const std::vector<double>& xs, const std::vector<double>& top,
                  const std::vector<double>& bottom, Color c, double alpha) {
    if (xs.size() < 2) return;
    // Takes only columns whose centre lies in the band: 10 to 20 gives columns 10 to 19, and a
    // neighbour from 20 goes on at column 20, so the shared edge is not shaded twice.
    const int first = static_cast<int>(std::ceil(xs.front() - 0.5));
    const int last = static_cast<int>(std::floor(xs.back() - 0.5));
    std::size_t i = 0;
    for (int x = first; x <= last; ++x) {
        const double cx = x + 0.5;
        while (i + 2 < xs.size() && xs[i + 1] < cx) ++i;
        const double span = xs[i + 1] - xs[i];
        const double t = span > 0 ? std::clamp((cx - xs[i]) / span, 0.0, 1.0) : 0;
        const double yt = top[i] + t * (top[i + 1] - top[i]);
        const double yb = bottom[i] + t * (bottom[i + 1] - bottom[i]);
        const double lo = std::min(yt, yb), hi = std::max(yt, yb);
        for (int y = static_cast<int>(std::floor(lo)); y <= static_cast<int>(std::floor(hi)); ++y) {
            // The share of this row inside the band: with the upper edge at 10.25, row 10 gets
            // 0.75 of the alpha.
            const double cover = std::clamp(
                std::min(hi, y + 1.0) - std::max(lo, static_cast<double>(y)), 0.0, 1.0);
            Blend(x, y, c, alpha * cover);
        }
    }
}

Fonts::~Fonts() {
    // Fonts go before the library does, and the library is shut down only if Start was what opened
    // it.
    for (TTF_Font* f : opened_) TTF_CloseFont(f);
    if (startedTtf_) TTF_Quit();
}

bool Fonts::Start(std::string* error) {
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) {
            if (error) *error = std::string("chart: SDL_ttf did not start: ") + TTF_GetError();
            return false;
        }
        startedTtf_ = true;
    }
    if (rt::Font::FontFile().empty()) {
        if (error) *error = "chart: no font found through fontconfig for the chart's text";
        return false;
    }
    return true;
}

TTF_Font* Fonts::Get(int size, bool bold) {
    // Size and weight make one key: 16 is 32 plain and 33 bold. A font that fails to open is not
    // kept, and Text then draws nothing.
    for (std::size_t i = 0; i < sizes_.size(); ++i)
        if (sizes_[i] == size * 2 + bold) return opened_[i];
    TTF_Font* f =
        TTF_OpenFontIndex(rt::Font::FontFile().c_str(), size, rt::Font::FontFaceIndex());
    if (!f) return nullptr;
    TTF_SetFontStyle(f, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    opened_.push_back(f);
    sizes_.push_back(size * 2 + bold);
    return f;
}

void Text(Canvas& canvas, TTF_Font* font, const std::string& text, double x, double y, Color c,
          Align align, bool upright) {
    if (!font || text.empty()) return;
    // Rendered in white, as only the alpha is used; the colour comes from `c`.
    SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!raw) return;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return;
    const int w = s->w, h = s->h;
    int ox, oy;
    // Upright text is centred on (x, y) whatever `align` says; level text has its top at y.
    if (upright) {
        ox = static_cast<int>(std::lround(x - h / 2.0));
        oy = static_cast<int>(std::lround(y - w / 2.0));
    } else {
        ox = static_cast<int>(std::lround(align == Align::Left     ? x
                                          : align == Align::Center ? x - w / 2.0
                                                                   : x - w));
        oy = static_cast<int>(std::lround(y));
    }
    for (int sy = 0; sy < h; ++sy) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(s->pixels) + sy * s->pitch);
        for (int sx = 0; sx < w; ++sx) {
            const double alpha = ((row[sx] >> 24) & 0xFF) / 255.0;
            // A quarter turn: column sx goes to row w - 1 - sx, so the text reads upwards.
            if (upright)
                canvas.Blend(ox + sy, oy + (w - 1 - sx), c, alpha);
            else
                canvas.Blend(ox + sx, oy + sy, c, alpha);
        }
    }
    SDL_FreeSurface(s);
}

double TextWidth(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (font) TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return w;
}

bool Save(Canvas& canvas, const std::string& path, std::string* error) {
    if (IMG_SavePNG(canvas.surface(), path.c_str()) != 0) {
        if (error) *error = "chart: cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace brimo::economy::draw
