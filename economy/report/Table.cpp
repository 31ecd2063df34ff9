/*
 * Lays out the summary table as text: rows are first built as strings, then measured, and printed
 * once the column widths are final. A single economy gives four columns; a comparison gives eight,
 * the last being the second median minus the first. The line of economy labels is built before
 * printing because a long label can still widen a column.
 */
#include <cmath>
#include <cstdio>

#include "economy/report/Figures.h"
#include "economy/report/Sessions.h"

namespace brimo::economy {
namespace {

constexpr int kGap = 3;  // spaces between columns

// Counts read as whole numbers unless interpolation made a fraction.
int Decimals(Unit unit, std::initializer_list<std::optional<double>> values) {
    // Precision is fixed by unit except for counts, which go on to the check below. There one
    // fractional value gives the whole row a decimal: 3, 2.5 and 4 print as 3.0, 2.5 and 4.0.
    switch (unit) {
        case Unit::Minutes: return 1;
        case Unit::Yuan:
        case Unit::Rate: return 2;
        case Unit::Share: return 0;
        case Unit::Count: break;
    }
    // The tolerance keeps rounding noise from interpolation, such as 2.0000000001, from adding a
    // decimal.
    for (const auto& v : values)
        if (v && std::abs(*v - std::round(*v)) > 1e-9) return 1;
    return 0;
}

std::string Fixed(double v, int decimals, bool sign = false) {
    char buf[64];
    std::snprintf(buf, sizeof buf, sign ? "%+.*f" : "%.*f", decimals, v);
    std::string s = buf;
    // A difference that rounds to nothing has no sign; neither does a negative zero.
    const bool zero = s.find_first_not_of("+-0.") == std::string::npos;
    // At one decimal -0.04 prints as "-0.0" and comes back as "0.0".
    if (zero && (s[0] == '-' || s[0] == '+')) s.erase(0, 1);
    return s;
}

std::string Cell(const std::optional<double>& v, Unit unit, int decimals) {
    if (!v) return unit == Unit::Share ? "" : "-";
    return unit == Unit::Share ? Fixed(*v, 0) + " %" : Fixed(*v, decimals);
}

// Display width of UTF-8 text: its code points.
std::size_t Width(const std::string& s) {
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character and are skipped, so a two-byte letter counts
    // once.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string Pad(const std::string& s, std::size_t width, bool right) {
    const std::size_t w = Width(s);
    if (w >= width) return s;
    return right ? std::string(width - w, ' ') + s : s + std::string(width - w, ' ');
}

std::string Heading(const SessionSet& set) {
    return set.label + " (N=" + std::to_string(set.sessions.size()) + ")";
}

}  // namespace

void WriteTable(const SessionSet& a, const SessionSet* b, std::ostream& out) {
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"figure", "median", "p10", "p90"});
    if (b) {
        rows[0].insert(rows[0].end(), {"median", "p10", "p90", b->label + " - " + a.label});
    }
    for (const Figure& figure : Figures(a, b)) {
        const Summary sa = Summarise(figure, a);
        std::vector<std::string> row{figure.name};
        if (!b) {
            const int d = Decimals(figure.unit, {sa.median, sa.p10, sa.p90});
            row.insert(row.end(), {Cell(sa.median, figure.unit, d), Cell(sa.p10, figure.unit, d),
                                   Cell(sa.p90, figure.unit, d)});
        } else {
            const Summary sb = Summarise(figure, *b);
            std::optional<double> diff;
            // Without a median on both sides there is no difference, and the column shows a dash.
            if (sa.median && sb.median) diff = *sb.median - *sa.median;
            // The difference takes part in the choice, so the seven numbers of a row share one
            // precision.
            const int d = Decimals(figure.unit, {sa.median, sa.p10, sa.p90, sb.median, sb.p10, sb.p90, diff});
            row.insert(row.end(), {Cell(sa.median, figure.unit, d), Cell(sa.p10, figure.unit, d),
                                   Cell(sa.p90, figure.unit, d), Cell(sb.median, figure.unit, d),
                                   Cell(sb.p10, figure.unit, d), Cell(sb.p90, figure.unit, d)});
            if (!diff)
                row.push_back("-");
            else
                row.push_back(Fixed(*diff, d, true) + (figure.unit == Unit::Share ? " %" : ""));
        }
        rows.push_back(std::move(row));
    }

    // The heading row has as many cells as the figure rows, so its size covers the column index
    // below.
    std::vector<std::size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Width(row[c]));
    for (std::size_t c = 1; c < widths.size(); ++c) widths[c] = std::max<std::size_t>(widths[c], 6);

    // Each economy's label over its three columns, widening them when it is longer.
    std::vector<const SessionSet*> groups{&a};
    if (b) groups.push_back(b);
    std::string groupLine = std::string(widths[0], ' ');
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Columns 1 to 3 belong to the first economy and 4 to 6 to the second; the difference
        // column has no label above it.
        const std::size_t first = 1 + 3 * g;
        const std::string label = Heading(*groups[g]);
        std::size_t span = widths[first] + widths[first + 1] + widths[first + 2] + 2 * kGap;
        if (Width(label) > span) {
            // The first of the three columns takes the whole excess: three columns of 6 span 6 + 6
            // + 6 + 2 * 3 = 24, so a label of 30 makes it 12.
            widths[first] += Width(label) - span;
            span = Width(label);
        }
        groupLine += std::string(kGap, ' ') + Pad(label, span, true);
    }
    out << groupLine << '\n';
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0) line += std::string(kGap, ' ');
            line += Pad(row[c], widths[c], c > 0);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << '\n';
    }
}

}  // namespace brimo::economy
