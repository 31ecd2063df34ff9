/*
 * Draws two kinds of PNG chart, each with three panels stacked on one canvas: one or two session
 * sets over play time, or a sweep with one point per value. Both reduce their sets to bands of
 * median, 10th and 90th percentile and settle one x scale that the three panels share. Drawing
 * goes straight into the pixels, so the order counts: white ground, panel, then legend, whose box
 * hides what lies beneath. A panel without data shows a note and is no failure; only starting and
 * saving can fail.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "economy/report/Drawing.h"
#include "economy/report/Figures.h"
#include "economy/report/Sessions.h"

namespace brimo::economy {
namespace {

using namespace draw;

constexpr int kChartWidth = 1200, kChartHeight = 1270;
constexpr double kDash = 9;
constexpr double kLineWidth = 2.5;
// Two economies met by the same players often draw the same line: the first is drawn wider,
// beneath, so that where they coincide its colour still shows on both sides of the other's.
double EconomyLineWidth(std::size_t index, std::size_t count) {
    // Of two sets the first gets 2.5 + 3 = 5.5 and the second 2.5; a lone set gets 2.5. `index`
    // has to stay below `count`, because the subtraction is unsigned and would wrap.
    return kLineWidth + 3.0 * static_cast<double>(count - 1 - index);
}
// The three panels, top to bottom.
constexpr Rect kPanels[3] = {{100, 120, 1160, 400}, {100, 520, 1160, 780}, {100, 900, 1160, 1180}};

// Curves are built by position in braces, so a field added or moved here shifts the values given
// there.
struct Curve {
    Band band;
    Color color;
    double dash = 0;     // 0: a solid line
    bool markers = false;  // a dot at each value (a sweep's few points)
    double width = kLineWidth;
};

struct XScale {
    double min = 0, max = 1;
    std::vector<std::pair<double, std::string>> ticks;
};

XScale TimeScale(double highest) {
    const Axis a = Axis::For(highest);
    XScale x{a.min, a.max, {}};
    for (int i = 0; i < a.Ticks(); ++i) x.ticks.emplace_back(a.min + i * a.step, a.Label(a.min + i * a.step));
    return x;
}

// Steps reach to the end of their interval, so `until` counts where there is one; going by x alone
// would leave the last step outside the panel. An empty curve gives 0.
double CurveHighestX(const Curve& c) {
    double m = 0;
    for (double v : c.band.until.empty() ? c.band.x : c.band.until) m = std::max(m, v);
    return m;
}

void DrawPanel(Canvas& canvas, Fonts& fonts, const Rect& r, const std::string& title,
               const std::string& yTitle, const std::string& xTitle, const std::vector<Curve>& curves,
               const XScale& xs, const std::string& empty) {
    double lo = 0, hi = 0;
    for (const Curve& c : curves)
        for (std::size_t i = 0; i < c.band.x.size(); ++i) {
            lo = std::min(lo, c.band.p10[i]);
            hi = std::max(hi, c.band.p90[i]);
        }
    // Headroom, so the highest band does not run along the frame.
    const Axis yAxis = Axis::Range(lo * 1.06, hi * 1.06);
    // Data to pixels. In the first panel (left 100, right 1160) a value of 30 on a scale of 0 to
    // 60 lands at 100 + 1060 * 0.5 = 630. Y is turned over, because pixel rows count downwards.
    auto X = [&](double v) { return r.left + (r.right - r.left) * (v - xs.min) / (xs.max - xs.min); };
    auto Y = [&](double v) { return r.bottom - (r.bottom - r.top) * (v - yAxis.min) / (yAxis.max - yAxis.min); };

    TTF_Font* small = fonts.Get(15);
    for (int i = 0; i < yAxis.Ticks(); ++i) {
        const double v = yAxis.min + i * yAxis.step;
        // Pixel centres lie at .5, so a line one pixel wide fills a single row there instead of
        // greying two.
        const double y = std::round(Y(v)) + 0.5;
        // The zero line is heavier only when the axis goes below zero. The exact comparison holds
        // because `min` is a whole number of steps, so `i * step` cancels it without remainder.
        canvas.Line(r.left, y, r.right, y, v == 0 && yAxis.min < 0 ? 1.5 : 1, v == 0 && yAxis.min < 0 ? kAxis : kGrid);
        Text(canvas, small, yAxis.Label(v), r.left - 10, y - 10, kInk, Align::Right);
    }
    for (const auto& [v, label] : xs.ticks) {
        const double x = std::round(X(v)) + 0.5;
        canvas.Line(x, r.top, x, r.bottom, 1, kGrid);
        canvas.Line(x, r.bottom, x, r.bottom + 6, 1.2, kAxis);
        Text(canvas, small, label, x, r.bottom + 9, kInk, Align::Center);
    }
    canvas.Line(r.left, r.bottom + 0.5, r.right, r.bottom + 0.5, 1.5, kAxis);
    canvas.Line(r.left + 0.5, r.top, r.left + 0.5, r.bottom, 1.5, kAxis);

    // Samples join up; a rate holds over its interval, so it is drawn as steps.
    for (const Curve& c : curves) {
        const Band& b = c.band;
        const bool steps = !b.until.empty();
        std::vector<double> bx, top, bottom;
        for (std::size_t i = 0; i < b.x.size(); ++i) {
            if (steps) {
                // Each interval is a flat band of its own; a single band through all of them would
                // slope from one rate to the next.
                canvas.Band({X(b.x[i]), X(b.until[i])}, {Y(b.p90[i]), Y(b.p90[i])},
                            {Y(b.p10[i]), Y(b.p10[i])}, c.color, kBandAlpha);
                continue;
            }
            bx.push_back(X(b.x[i]));
            top.push_back(Y(b.p90[i]));
            bottom.push_back(Y(b.p10[i]));
        }
        canvas.Band(bx, top, bottom, c.color, kBandAlpha);
        if (c.markers)
            for (std::size_t i = 0; i < b.x.size(); ++i)
                canvas.Line(X(b.x[i]), Y(b.p10[i]), X(b.x[i]), Y(b.p90[i]), 1.5, c.color);
    }
    // A second pass, so that no curve's shading tints another's line. Of the lines, the later
    // curve lies on top.
    for (const Curve& c : curves) {
        const Band& b = c.band;
        std::vector<std::pair<double, double>> points;
        for (std::size_t i = 0; i < b.x.size(); ++i) {
            points.emplace_back(X(b.x[i]), Y(b.median[i]));
            // An interval gives two points at one height, and the line to the next interval's
            // start makes the riser: rates 2 over 0 to 1 and 3 over 1 to 2 become (0,2), (1,2),
            // (1,3), (2,3).
            if (!b.until.empty()) points.emplace_back(X(b.until[i]), Y(b.median[i]));
        }
        if (!points.empty()) canvas.Polyline(points, c.width, c.color, c.dash);
        // A line without length comes out as a round dot, here 8 pixels across.
        if (c.markers)
            for (const auto& [px, py] : points) canvas.Line(px, py, px, py, 8, c.color);
    }
    if (std::all_of(curves.begin(), curves.end(), [](const Curve& c) { return c.band.x.empty(); }))
        Text(canvas, fonts.Get(16), empty, (r.left + r.right) / 2, (r.top + r.bottom) / 2 - 10, kMuted,
             Align::Center);

    Text(canvas, fonts.Get(18, true), title, r.left, r.top - 30, kInk);
    Text(canvas, fonts.Get(16), yTitle, r.left - 62, (r.top + r.bottom) / 2, kInk, Align::Left, true);
    Text(canvas, fonts.Get(16), xTitle, (r.left + r.right) / 2, r.bottom + 32, kInk, Align::Center);
}

struct Entry {
    std::string label;
    Color color;
    double dash = 0;
    double width = kLineWidth;
};

// In the panel's top left corner, or its bottom right one.
void DrawLegend(Canvas& canvas, Fonts& fonts, const Rect& r, const std::vector<Entry>& entries,
                bool bottomRight = false) {
    if (entries.empty()) return;
    TTF_Font* font = fonts.Get(16);
    double width = 0;
    for (const Entry& e : entries) width = std::max(width, TextWidth(font, e.label));
    const double boxW = width + 72, boxH = 14 + 28.0 * static_cast<double>(entries.size());
    const double x = bottomRight ? r.right - 16 - boxW : r.left + 16;
    const double y = bottomRight ? r.bottom - 12 - boxH : r.top + 12;
    canvas.Fill(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + boxW), static_cast<int>(y + boxH), kWhite);
    canvas.Line(x, y, x + boxW, y, 1, kGrid);
    canvas.Line(x, y + boxH, x + boxW, y + boxH, 1, kGrid);
    canvas.Line(x, y, x, y + boxH, 1, kGrid);
    canvas.Line(x + boxW, y, x + boxW, y + boxH, 1, kGrid);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const double row = y + 8 + 28.0 * static_cast<double>(i);
        const double mid = row + 12;
        canvas.Band({x + 10, x + 46}, {mid - 8, mid - 8}, {mid + 8, mid + 8}, entries[i].color, kBandAlpha);
        canvas.Polyline({{x + 10, mid}, {x + 46, mid}}, entries[i].width, entries[i].color,
                        entries[i].dash);
        Text(canvas, font, entries[i].label, x + 56, row + 1, kInk);
    }
}

std::string Counted(const SessionSet& set) {
    return "(N=" + std::to_string(set.sessions.size()) + (set.days ? " players" : "") + ")";
}

void Title(Canvas& canvas, Fonts& fonts, const std::string& title) {
    Text(canvas, fonts.Get(24, true), title, kChartWidth / 2.0, 14, kInk, Align::Center);
    Text(canvas, fonts.Get(15), "lines: median across sessions;  shaded: 10th to 90th percentile",
         kChartWidth / 2.0, 48, kMuted, Align::Center);
}

// Has to succeed before anything is drawn: Fill and Blend use the surface without a check of their
// own. `error` may be null.
bool StartChart(Fonts& fonts, Canvas& canvas, std::string* error) {
    if (!fonts.Start(error)) return false;
    if (!canvas.surface()) {
        if (error) *error = std::string("chart: no surface: ") + SDL_GetError();
        return false;
    }
    canvas.Fill(0, 0, kChartWidth, kChartHeight, kWhite);
    return true;
}

}  // namespace

bool WriteChart(const SessionSet& a, const SessionSet* b, const std::string& path, std::string* error) {
    Fonts fonts;
    Canvas canvas(kChartWidth, kChartHeight);
    if (!StartChart(fonts, canvas, error)) return false;

    std::vector<const SessionSet*> sets{&a};
    if (b) sets.push_back(b);
    std::vector<Curve> money, ads, revenue;
    std::vector<Entry> economies, payments;
    bool priced = false;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const Color color = ColorAt(i);
        const double width = EconomyLineWidth(i, sets.size());
        money.push_back({MoneyBand(*sets[i]), color, 0, false, width});
        ads.push_back({AdsRateBand(*sets[i]), color, 0, false, width});
        economies.push_back({sets[i]->label + "  " + Counted(*sets[i]), color, 0, width});
        Curve earned{RevenueBand(*sets[i]), color, 0, false, width};
        // A set without revenue adds neither a line nor a legend entry. One priced set of two is
        // enough for the title to speak of revenue.
        if (!earned.band.x.empty()) {
            priced = true;
            revenue.push_back(earned);
            payments.push_back({sets[i]->label + ": ad revenue", color, 0, width});
        }
        revenue.push_back({MoneyBand(*sets[i]), color, kDash, false, width});
        payments.push_back({sets[i]->label + ": paid into balances", color, kDash, width});
    }
    // One scale over the curves of all panels and both sets, so that a given minute stands at the
    // same x in each panel.
    double highest = 0;
    for (const auto* curves : {&money, &ads, &revenue})
        for (const Curve& c : *curves) highest = std::max(highest, CurveHighestX(c));
    const XScale x = TimeScale(highest);

    Title(canvas, fonts, b ? "Economy report: " + a.label + " vs " + b->label : "Economy report: " + a.label);
    const std::string time = a.days ? "play time over the days (minutes)" : "play time (minutes)";
    DrawPanel(canvas, fonts, kPanels[0], "Money earned over play time", "money earned (yuan)", time, money, x,
              "no timeline samples");
    DrawPanel(canvas, fonts, kPanels[1],
              "Ads watched per minute (mean of the last " +
                  std::to_string(static_cast<int>(kAdsRateWindowMinutes)) + " minutes)",
              "ads per minute", time, ads, x, "no timeline samples");
    DrawPanel(canvas, fonts, kPanels[2],
              priced ? "Ad revenue and money paid into balances over play time"
                     : "Money paid into balances over play time (no eCPM given: no revenue)",
              "yuan", time, revenue, x, "no timeline samples");
    // Every panel names its lines.
    DrawLegend(canvas, fonts, kPanels[0], economies);
    // Ad rates climb early and hold high: the lower right stays clear.
    DrawLegend(canvas, fonts, kPanels[1], economies, true);
    DrawLegend(canvas, fonts, kPanels[2], payments);
    return Save(canvas, path, error);
}

bool WriteSweepChart(const std::string& economy, const std::string& key, const std::vector<SweepValue>& values,
                     const std::vector<const SessionSet*>& sets, const std::string& path,
                     std::string* error) {
    Fonts fonts;
    Canvas canvas(kChartWidth, kChartHeight);
    if (!StartChart(fonts, canvas, error)) return false;
    const std::size_t n = std::min(values.size(), sets.size());
    // Numbers stand at their value; any other value, or a repeated one, puts them in a row.
    bool numeric = n > 0;
    std::vector<double> at;
    for (std::size_t i = 0; i < n; ++i) {
        // Once false it stays false. For 1, 2, 2 the third value is already in `at`, so the row is
        // used: two points at one x could not be told apart.
        numeric = numeric && values[i].number &&
                  std::find(at.begin(), at.end(), *values[i].number) == at.end();
        if (values[i].number) at.push_back(*values[i].number);
    }
    XScale x;
    if (numeric) {
        const auto [lo, hi] = std::minmax_element(at.begin(), at.end());
        // A lone value has no span, so its own size, or at least 1, stands in: 5 gives a scale of
        // 4.7 to 5.3. Values 10 to 20 give 9.4 to 20.6.
        const double span = *hi - *lo > 0 ? *hi - *lo : std::max(std::abs(*lo), 1.0);
        x.min = *lo - span * 0.06;
        x.max = *hi + span * 0.06;
        Axis a = Axis::Range(*lo, *hi);
        if (*lo > 0 || *hi < 0) {  // round ticks over the values only, not from zero
            // Range takes in zero, so 100 to 110 would get steps of 20. Over the difference of 10
            // the step is 2, and the bounds then move out to whole steps: ticks at 100, 102 and so
            // on to 110.
            a = Axis::Range(0, *hi - *lo);
            a.min = std::floor(*lo / a.step) * a.step;
            a.max = std::ceil(*hi / a.step) * a.step;
        }
        for (int i = 0; i < a.Ticks(); ++i) {
            const double v = a.min + i * a.step;
            // Moving out to whole steps can pass the scale's ends, and DrawPanel does not clip.
            // For 101 and 109 the scale is 100.52 to 109.48, so the ticks at 100 and 110 are
            // dropped.
            if (v >= x.min - 1e-12 && v <= x.max + 1e-12) x.ticks.emplace_back(v, a.Label(v));
        }
    } else {
        at.clear();
        for (std::size_t i = 0; i < n; ++i) {
            at.push_back(static_cast<double>(i));
            x.ticks.emplace_back(static_cast<double>(i), values[i].text);
        }
        x.min = -0.5;
        x.max = static_cast<double>(n) - 0.5;
    }
    // The values in the order they stand on the axis.
    std::vector<std::size_t> order(n);
    // `order` is sorted and `at` is not, so at[i], values[i] and sets[i] stay together. Band and
    // Polyline join points in the order given; 20, 5, 10 are visited as 1, 2, 0.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t p, std::size_t q) { return at[p] < at[q]; });

    // One point per swept value. A set for which the figure has no median is left out, and the
    // line joins its neighbours. A missing percentile falls back on the median, so the bar shrinks
    // to nothing on that side.
    auto byValue = [&](const Figure& figure) {
        Band band;
        for (std::size_t i : order) {
            const Summary s = Summarise(figure, *sets[i]);
            if (!s.median) continue;
            band.x.push_back(at[i]);
            band.median.push_back(*s.median);
            band.p10.push_back(s.p10.value_or(*s.median));
            band.p90.push_back(s.p90.value_or(*s.median));
        }
        return band;
    };
    std::vector<Figure> figures = Figures(sets);
    // Matches the whole name, so the strings below have to be spelt as Figures gives them;
    // otherwise the curve is empty.
    auto find = [&figures](const std::string& name) -> const Figure* {
        for (const Figure& f : figures)
            if (f.name == name) return &f;
        return nullptr;
    };
    auto curve = [&](const std::string& name, Color color, double dash) {
        const Figure* f = find(name);
        return Curve{f ? byValue(*f) : Band{}, color, dash, true};
    };
    const std::string xTitle = key;
    Title(canvas, fonts, "Economy sweep: " + economy + ", " + key);
    DrawPanel(canvas, fonts, kPanels[0], "Money earned per session", "money earned (yuan)", xTitle,
              {curve("money (yuan)", ColorAt(0), 0)}, x, "no sessions");
    DrawPanel(canvas, fonts, kPanels[1], "Ads watched per minute", "ads per minute", xTitle,
              {curve("ads per minute", ColorAt(0), 0)}, x, "no sessions");
    DrawPanel(canvas, fonts, kPanels[2], "Margin per session", "yuan", xTitle,
              {curve("margin: revenue - withdrawn (yuan)", ColorAt(2), 0),
               curve("margin: revenue - withdrawn - withdrawable (yuan)", ColorAt(3), kDash)},
              x, "no eCPM given: no revenue, no margin");
    // Colours and dash repeat those of the two curves above by hand; change both together. The
    // other panels have a single line each and need no legend.
    DrawLegend(canvas, fonts, kPanels[2],
               {{"ad revenue - withdrawn", ColorAt(2)}, {"ad revenue - withdrawn - withdrawable balances", ColorAt(3), kDash}},
               true);
    return Save(canvas, path, error);
}

}  // namespace brimo::economy
