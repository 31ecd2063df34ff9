/*
 * Draws the report's picture in memory with SDL and saves it as a PNG. WriteChart turns each
 * session set into a money band and an ads-rate band, gives both the set's colour, and hands them
 * to Panel, which maps values to pixels and paints through Canvas. Both panels share one x axis,
 * computed from the bands of both before either is drawn, so a minute sits at the same place in
 * each. The order of drawing is the layering: grid, shaded bands, median lines, and the legend
 * last, over the top panel. Fonts has to start before text is measured or drawn.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "economy/report/Figures.h"
#include "economy/report/Sessions.h"
#include "runtime/ui/Font.h"

namespace brimo::economy {
namespace {

constexpr int kWidth = 1200, kHeight = 900;
constexpr double kBandAlpha = 0.22;

struct Color {
    std::uint8_t r, g, b;
};
constexpr Color kWhite{255, 255, 255}, kInk{40, 40, 40}, kAxis{90, 90, 90}, kGrid{228, 228, 228},
    kMuted{110, 110, 110};
// Indexed by a set's position in WriteChart, which passes at most two sets; a third set would need
// a third colour here.
constexpr Color kColors[2] = {{31, 119, 180}, {240, 120, 20}};

struct Rect {
    double left, top, right, bottom;
};

// Ticks at round values (1, 2 or 5 times a power of ten) from 0 up past `max`.
struct Axis {
    double max = 1, step = 1;
    int decimals = 0;

    // Aims at about five steps. For 23, raw is 4.6 and magnitude 1, so step is 5, max 25 and
    // decimals 0. For 0.8, raw is 0.16 and magnitude 0.1, so norm 1.6 picks 2: step 0.2, max 0.8,
    // one decimal.
    static Axis For(double highest) {
        Axis a;
        // Written as a negation so that NaN is caught along with zero and negatives; log10 below
        // needs a positive number. A chart without data thus gets an axis from 0 to 1.
        if (!(highest > 0)) highest = 1;
        const double raw = highest / 5;
        const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
        const double norm = raw / magnitude;
        a.step = (norm < 1.5 ? 1 : norm < 3 ? 2 : norm < 7 ? 5 : 10) * magnitude;
        // The small subtraction keeps a rounding error in the division from adding a whole empty
        // step when the highest value is already a multiple of the step.
        a.max = std::ceil(highest / a.step - 1e-9) * a.step;
        // Without the small addition, a logarithm that lands a hair under a whole number would be
        // floored one too low, and the labels would show a needless extra digit.
        a.decimals = std::max(0, -static_cast<int>(std::floor(std::log10(a.step) + 1e-9)));
        return a;
    }
    std::string Label(double v) const {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        return buf;
    }
};

class Canvas {
  public:
    Canvas() : surface_(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888)) {}
    ~Canvas() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    SDL_Surface* surface() { return surface_; }

    // Mixes a colour over the pixel already there and leaves it opaque. Pixels outside the canvas
    // are dropped here, so the shapes and text built on this need no clipping of their own. Blue
    // 31 over white 255 at alpha 0.22 gives 206.
    void Blend(int x, int y, Color c, double alpha) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || alpha <= 0) return;
        alpha = std::min(alpha, 1.0);
        // The pitch counts bytes, so the row offset is added to a byte pointer and x only after
        // the cast to 32-bit pixels. The shifts below rely on the ARGB8888 format chosen in the
        // constructor.
        auto* px = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface_->pixels) +
                                                    y * surface_->pitch) + x;
        auto mix = [alpha](std::uint32_t dst, std::uint8_t src) {
            return static_cast<std::uint32_t>(std::lround(src * alpha + static_cast<double>(dst) * (1 - alpha)));
        };
        const std::uint32_t r = mix((*px >> 16) & 0xFF, c.r), g = mix((*px >> 8) & 0xFF, c.g),
                            b = mix(*px & 0xFF, c.b);
        *px = 0xFF000000u | (r << 16) | (g << 8) | b;
    }

    // The right and bottom edges are exclusive: x1 and y1 themselves are not painted.
    void Fill(int x0, int y0, int x1, int y1, Color c) {
        SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
        SDL_FillRect(surface_, &r, SDL_MapRGB(surface_->format, c.r, c.g, c.b));
    }

    // An anti-aliased segment `width` pixels thick with round ends.
    void Line(double x0, double y0, double x1, double y1, double width, Color c) {
        // The box searched for pixels reaches one pixel beyond half the width, because the soft
        // edge fades out half a pixel past it and would otherwise be cut off.
        const double h = width / 2 + 1;
        const int minX = static_cast<int>(std::floor(std::min(x0, x1) - h));
        const int maxX = static_cast<int>(std::ceil(std::max(x0, x1) + h));
        const int minY = static_cast<int>(std::floor(std::min(y0, y1) - h));
        const int maxY = static_cast<int>(std::ceil(std::max(y0, y1) + h));
        const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        for (int y = minY; y <= maxY; ++y) {
            for (int x = minX; x <= maxX; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                // The pixel centre's projection on the segment, as a fraction of its length.
                // Clamping it makes the distance beyond either end count from the end point, which
                // rounds the ends; a segment of zero length becomes a dot.
                double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double d = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
                // The distance to the segment becomes coverage: a width of 2.5 is solid up to 0.75
                // pixels from the middle line and gone at 1.75.
                Blend(x, y, c, std::clamp(width / 2 + 0.5 - d, 0.0, 1.0));
            }
        }
    }

    // The area between two curves given at the same xs, column by column.
    void Band(const std::vector<double>& xs, const std::vector<double>& top,
              const std::vector<double>& bottom, Color c, double alpha) {
        // One point encloses no area. The xs must ascend, and top and bottom need an entry for
        // each of them.
        if (xs.size() < 2) return;
        // Only columns whose centre lies between the ends are painted: 100.2 to 103.4 gives
        // columns 100 to 102. Neighbouring translucent bands therefore do not darken a shared
        // column, unless its centre falls exactly on the common edge.
        const int first = static_cast<int>(std::ceil(xs.front() - 0.5));
        const int last = static_cast<int>(std::floor(xs.back() - 0.5));
        // Columns run left to right, so the segment index only moves forward. It stops at the last
        // but one point, which keeps i + 1 in range.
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
                // The part of this pixel row inside the band. From 10.25 to 12.5, row 10 gets
                // 0.75, row 11 gets 1 and row 12 gets 0.5. Where both curves meet, the cover is 0
                // and only the median line shows.
                const double cover = std::clamp(std::min(hi, y + 1.0) - std::max(lo, static_cast<double>(y)), 0.0, 1.0);
                Blend(x, y, c, alpha * cover);
            }
        }
    }

  private:
    // Owned, and null if SDL could not create it; WriteChart checks that before the first drawing
    // call, since the drawing methods do not.
    SDL_Surface* surface_;
};

// Opens each size and style once and keeps it until the chart is finished. The pointers handed out
// belong to this object, so callers must not close them.
class Fonts {
  public:
    ~Fonts() {
        // Fonts have to be closed while SDL_ttf is still running. It is shut down only if Start
        // started it, so a program already using it keeps it.
        for (TTF_Font* f : opened_) TTF_CloseFont(f);
        if (startedTtf_) TTF_Quit();
    }
    bool Start(std::string* error) {
        if (!TTF_WasInit()) {
            if (TTF_Init() != 0) return Fail(error, std::string("SDL_ttf did not start: ") + TTF_GetError());
            startedTtf_ = true;
        }
        if (rt::Font::FontFile().empty()) return Fail(error, "no font found through fontconfig for the chart's text");
        return true;
    }
    TTF_Font* Get(int size, bool bold = false) {
        // Size and style share one key: 16 regular is 32 and 16 bold is 33, so they cannot
        // collide. opened_ and sizes_ run in parallel and must grow together. A font that fails to
        // open is not stored, and Text draws nothing for the null.
        for (std::size_t i = 0; i < sizes_.size(); ++i)
            if (sizes_[i] == size * 2 + bold) return opened_[i];
        TTF_Font* f = TTF_OpenFontIndex(rt::Font::FontFile().c_str(), size, rt::Font::FontFaceIndex());
        if (!f) return nullptr;
        TTF_SetFontStyle(f, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
        opened_.push_back(f);
        sizes_.push_back(size * 2 + bold);
        return f;
    }

  private:
    static bool Fail(std::string* error, std::string why) {
        if (error) *error = "chart: " + why;
        return false;
    }
    std::vector<TTF_Font*> opened_;
    std::vector<int> sizes_;
    bool startedTtf_ = false;
};

enum class Align { Left, Center, Right };

// Text drawn at (x, y) = its top edge, aligned on x; `upright` turns it a quarter left,
// reading upwards, centred on (x, y).
void Text(Canvas& canvas, TTF_Font* font, const std::string& text, double x, double y, Color c,
          Align align = Align::Left, bool upright = false) {
    if (!font || text.empty()) return;
    // Rendered in white because only the alpha of the result is used; the wanted colour comes in
    // at Blend.
    SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!raw) return;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return;
    const int w = s->w, h = s->h;
    int ox, oy;
    // Turned text swaps its width and height, so the centring swaps them too; `align` has no
    // effect here.
    if (upright) {
        ox = static_cast<int>(std::lround(x - h / 2.0));
        oy = static_cast<int>(std::lround(y - w / 2.0));
    } else {
        ox = static_cast<int>(std::lround(align == Align::Left ? x : align == Align::Center ? x - w / 2.0 : x - w));
        oy = static_cast<int>(std::lround(y));
    }
    for (int sy = 0; sy < h; ++sy) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + sy * s->pitch);
        for (int sx = 0; sx < w; ++sx) {
            const double alpha = ((row[sx] >> 24) & 0xFF) / 255.0;
            // A quarter turn: text rows become columns, and the first text column goes to the
            // lowest row. With w = 50, sx 0 lands 49 rows below oy and sx 49 on oy itself.
            if (upright)
                canvas.Blend(ox + sy, oy + (w - 1 - sx), c, alpha);
            else
                canvas.Blend(ox + sx, oy + sy, c, alpha);
        }
    }
    SDL_FreeSurface(s);
}

struct Series {
    // Borrowed from WriteChart's caller; the legend reads its label and session count.
    const SessionSet* set;
    Band band;
    Color color;
};

// Furthest x or highest value of the series. For intervals the x is their end, or the last step
// would run off the axis; for values the 90th percentile is the band's upper edge. Without data it
// returns 0.
double Highest(const std::vector<Series>& series, bool xs) {
    double m = 0;
    for (const Series& s : series)
        for (double v : xs ? (s.band.until.empty() ? s.band.x : s.band.until) : s.band.p90) m = std::max(m, v);
    return m;
}

void Panel(Canvas& canvas, Fonts& fonts, const Rect& r, const std::string& title, const std::string& yTitle,
           const std::vector<Series>& series, const Axis& xAxis) {
    // Headroom, so the highest band does not run along the frame.
    const Axis yAxis = Axis::For(Highest(series, false) * 1.06);
    // With an axis up to 20 minutes between pixels 100 and 1160, minute 5 falls on 365. Y
    // subtracts from the bottom because pixel rows count downwards.
    auto X = [&](double v) { return r.left + (r.right - r.left) * v / xAxis.max; };
    auto Y = [&](double v) { return r.bottom - (r.bottom - r.top) * v / yAxis.max; };

    TTF_Font* small = fonts.Get(15);
    // Each tick is multiplied out rather than summed, so errors do not build up, and the tolerance
    // keeps the last tick when it rounds to just above max.
    for (int i = 0; i * yAxis.step <= yAxis.max * (1 + 1e-9); ++i) {
        const double v = i * yAxis.step;
        // Half a pixel puts the line on the centre of one pixel row, so a width of 1 paints that
        // row fully and its neighbours not at all.
        const double y = std::round(Y(v)) + 0.5;
        canvas.Line(r.left, y, r.right, y, 1, kGrid);
        Text(canvas, small, yAxis.Label(v), r.left - 10, y - 10, kInk, Align::Right);
    }
    for (int i = 0; i * xAxis.step <= xAxis.max * (1 + 1e-9); ++i) {
        const double v = i * xAxis.step;
        const double x = std::round(X(v)) + 0.5;
        canvas.Line(x, r.top, x, r.bottom, 1, kGrid);
        canvas.Line(x, r.bottom, x, r.bottom + 6, 1.2, kAxis);
        Text(canvas, small, xAxis.Label(v), x, r.bottom + 9, kInk, Align::Center);
    }
    canvas.Line(r.left, r.bottom + 0.5, r.right, r.bottom + 0.5, 1.5, kAxis);
    canvas.Line(r.left + 0.5, r.top, r.left + 0.5, r.bottom, 1.5, kAxis);

    // Samples join up; a rate holds over its interval, so it is drawn as steps.
    for (const Series& s : series) {
        const Band& b = s.band;
        const bool steps = !b.until.empty();
        std::vector<double> xs, hi, lo;
        for (std::size_t i = 0; i < b.x.size(); ++i) {
            if (steps) {
                // Each interval is a flat band of its own. The vectors stay empty in this case, so
                // the call after the loop draws nothing.
                canvas.Band({X(b.x[i]), X(b.until[i])}, {Y(b.p90[i]), Y(b.p90[i])}, {Y(b.p10[i]), Y(b.p10[i])},
                            s.color, kBandAlpha);
                continue;
            }
            xs.push_back(X(b.x[i]));
            hi.push_back(Y(b.p90[i]));
            lo.push_back(Y(b.p10[i]));
        }
        canvas.Band(xs, hi, lo, s.color, kBandAlpha);
    }
    // A second pass, so that no set's shading covers another set's median.
    for (const Series& s : series) {
        const Band& b = s.band;
        std::vector<std::pair<double, double>> points;
        for (std::size_t i = 0; i < b.x.size(); ++i) {
            points.emplace_back(X(b.x[i]), Y(b.median[i]));
            // Two points at one height make the flat step; where the next interval starts at this
            // one's end, the join to it is vertical.
            if (!b.until.empty()) points.emplace_back(X(b.until[i]), Y(b.median[i]));
        }
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            canvas.Line(points[i].first, points[i].second, points[i + 1].first, points[i + 1].second, 2.5, s.color);
        // A single sample has no segment to draw, so it appears as a dot 6 pixels wide.
        if (points.size() == 1) canvas.Line(points[0].first, points[0].second, points[0].first, points[0].second, 6, s.color);
    }
    if (series.empty() || std::all_of(series.begin(), series.end(), [](const Series& s) { return s.band.x.empty(); }))
        Text(canvas, fonts.Get(16), "no timeline samples", (r.left + r.right) / 2, (r.top + r.bottom) / 2 - 10,
             kMuted, Align::Center);

    Text(canvas, fonts.Get(18, true), title, r.left, r.top - 30, kInk);
    Text(canvas, fonts.Get(16), yTitle, r.left - 62, (r.top + r.bottom) / 2, kInk, Align::Left, true);
    Text(canvas, fonts.Get(16), "play time (minutes)", (r.left + r.right) / 2, r.bottom + 32, kInk, Align::Center);
}

void Legend(Canvas& canvas, Fonts& fonts, const Rect& r, const std::vector<Series>& series) {
    TTF_Font* font = fonts.Get(16);
    // The labels are measured before anything is drawn, because the box must fit the widest one.
    double width = 0;
    std::vector<std::string> labels;
    for (const Series& s : series) {
        labels.push_back(s.set->label + "  (N=" + std::to_string(s.set->sessions.size()) + ")");
        int w = 0, h = 0;
        if (font) TTF_SizeUTF8(font, labels.back().c_str(), &w, &h);
        width = std::max(width, static_cast<double>(w));
    }
    const double x = r.left + 16, y = r.top + 12;
    // Text starts 56 pixels into the box, so 72 leaves 16 to its right. Two series make it 70
    // high.
    const double boxW = width + 72, boxH = 14 + 28.0 * static_cast<double>(series.size());
    canvas.Fill(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + boxW), static_cast<int>(y + boxH), kWhite);
    canvas.Line(x, y, x + boxW, y, 1, kGrid);
    canvas.Line(x, y + boxH, x + boxW, y + boxH, 1, kGrid);
    canvas.Line(x, y, x, y + boxH, 1, kGrid);
    canvas.Line(x + boxW, y, x + boxW, y + boxH, 1, kGrid);
    for (std::size_t i = 0; i < series.size(); ++i) {
        const double row = y + 8 + 28.0 * static_cast<double>(i);
        const double mid = row + 12;
        canvas.Band({x + 10, x + 46}, {mid - 8, mid - 8}, {mid + 8, mid + 8}, series[i].color, kBandAlpha);
        canvas.Line(x + 10, mid, x + 46, mid, 2.5, series[i].color);
        Text(canvas, font, labels[i], x + 56, row + 1, kInk);
    }
}

}  // namespace

// `b` may be null for a report on one set, and `error` may be null too. Returns false when the
// fonts, the surface or the file fail.
bool WriteChart(const SessionSet& a, const SessionSet* b, const std::string& path, std::string* error) {
    Fonts fonts;
    if (!fonts.Start(error)) return false;
    Canvas canvas;
    if (!canvas.surface()) {
        if (error) *error = std::string("chart: no surface: ") + SDL_GetError();
        return false;
    }
    // Must come first, since Blend mixes with whatever is already on the surface.
    canvas.Fill(0, 0, kWidth, kHeight, kWhite);

    std::vector<const SessionSet*> sets{&a};
    if (b) sets.push_back(b);
    std::vector<Series> money, ads;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        money.push_back({sets[i], MoneyBand(*sets[i]), kColors[i]});
        ads.push_back({sets[i], AdsRateBand(*sets[i]), kColors[i]});
    }
    const Axis xAxis = Axis::For(std::max(Highest(money, true), Highest(ads, true)));

    const std::string title = b ? "Economy report: " + a.label + " vs " + b->label : "Economy report: " + a.label;
    Text(canvas, fonts.Get(24, true), title, kWidth / 2.0, 14, kInk, Align::Center);
    Text(canvas, fonts.Get(15), "lines: median across sessions;  shaded: 10th to 90th percentile", kWidth / 2.0, 48,
         kMuted, Align::Center);

    const Rect top{100, 120, 1160, 440}, bottom{100, 560, 1160, 820};
    Panel(canvas, fonts, top, "Money earned over play time", "money earned (yuan)", money, xAxis);
    Panel(canvas, fonts, bottom, "Ads watched per minute (mean of the last " +
              std::to_string(static_cast<int>(kAdsRateWindowMinutes)) + " minutes)", "ads per minute", ads, xAxis);
    // One legend serves both panels: they show the same sets in the same colours.
    Legend(canvas, fonts, top, money);

    if (IMG_SavePNG(canvas.surface(), path.c_str()) != 0) {
        if (error) *error = "chart: cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace brimo::economy
