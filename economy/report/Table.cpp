/*
 * Turns session sets into text in two forms: an aligned summary table with median, p10 and p90 per
 * group, and a CSV with one row per session. For the table, each figure from Figures is summarised
 * per set by Summarise, the cells are built as strings, and only then are column widths measured
 * and lines written, since a late row or a long label can still widen a column. Nothing is kept
 * between calls.
 */
#include <cmath>
#include <cstdio>

#include "economy/report/Figures.h"
#include "economy/report/Sessions.h"

namespace brimo::economy {
namespace {

constexpr int kGap = 3;  // spaces between columns

// Counts read as whole numbers unless interpolation made a fraction.
int Decimals(Unit unit, const std::vector<std::optional<double>>& values) {
    switch (unit) {
        case Unit::Minutes: return 1;
        case Unit::Yuan:
        case Unit::Rate: return 2;
        case Unit::Share: return 0;
        case Unit::Count: break;
    }
    // The tolerance keeps floating-point noise from counting as a fraction. One 2.5 among the
    // values gives one decimal to them all, so 3 prints as 3.0.
    for (const auto& v : values)
        if (v && std::abs(*v - std::round(*v)) > 1e-9) return 1;
    return 0;
}

// Zero is judged on the printed text, not on v: -0.004 with two decimals prints as -0.00, holds no
// digit but 0, and comes back as 0.00.
std::string Fixed(double v, int decimals, bool sign = false) {
    char buf[64];
    std::snprintf(buf, sizeof buf, sign ? "%+.*f" : "%.*f", decimals, v);
    std::string s = buf;
    // A difference that rounds to nothing has no sign; neither does a negative zero.
    const bool zero = s.find_first_not_of("+-0.") == std::string::npos;
    if (zero && (s[0] == '-' || s[0] == '+')) s.erase(0, 1);
    return s;
}

std::string Cell(const std::optional<double>& v, Unit unit, int decimals) {
    if (!v) return unit == Unit::Share ? "" : "-";
    return unit == Unit::Share ? Fixed(*v, 0) + " %" : Fixed(*v, decimals);
}

// Display width of UTF-8 text: its code points.
std::size_t Width(const std::string& s) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte é counts
    // once.
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string Pad(const std::string& s, std::size_t width, bool right) {
    const std::size_t w = Width(s);
    // Without this return the unsigned width - w would wrap to a huge count; longer text stays
    // uncut.
    if (w >= width) return s;
    return right ? std::string(width - w, ' ') + s : s + std::string(width - w, ' ');
}

std::string Heading(const SessionSet& set) {
    return set.label + " (N=" + std::to_string(set.sessions.size()) + (set.days ? " players" : "") + ")";
}

}  // namespace

void WriteTable(const SessionSet& a, const SessionSet* b, std::ostream& out) {
    std::vector<const SessionSet*> groups{&a};
    if (b) groups.push_back(b);
    WriteTable(groups, b != nullptr, out);
}

void WriteTable(const std::vector<const SessionSet*>& groups, bool difference, std::ostream& out) {
    // The difference needs exactly two groups, as the code below reads groups[0] and groups[1];
    // with other counts the column is left out.
    difference = difference && groups.size() == 2;
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"figure"});
    for (std::size_t g = 0; g < groups.size(); ++g) rows[0].insert(rows[0].end(), {"median", "p10", "p90"});
    if (difference) rows[0].push_back(groups[1]->label + " - " + groups[0]->label);
    for (const Figure& figure : Figures(groups)) {
        std::vector<Summary> summaries;
        for (const SessionSet* set : groups) summaries.push_back(Summarise(figure, *set));
        std::optional<double> diff;
        if (difference && summaries[0].median && summaries[1].median)
            diff = *summaries[1].median - *summaries[0].median;
        // One number of decimals across the row, so that the columns compare at a glance.
        std::vector<std::optional<double>> all{diff};
        for (const Summary& sm : summaries) all.insert(all.end(), {sm.median, sm.p10, sm.p90});
        const int d = Decimals(figure.unit, all);
        std::vector<std::string> row{figure.name};
        for (const Summary& sm : summaries)
            row.insert(row.end(), {Cell(sm.median, figure.unit, d), Cell(sm.p10, figure.unit, d),
                                   Cell(sm.p90, figure.unit, d)});
        if (difference) {
            if (!diff)
                row.push_back("-");
            else
                row.push_back(Fixed(*diff, d, true) + (figure.unit == Unit::Share ? " %" : ""));
        }
        rows.push_back(std::move(row));
    }

    // Rows and header have the same number of cells, one plus three per group plus the optional
    // difference, so the header's size fits them all.
    std::vector<std::size_t> widths(rows[0].size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], Width(row[c]));
    for (std::size_t c = 1; c < widths.size(); ++c) widths[c] = std::max<std::size_t>(widths[c], 6);

    // Each group's label over its three columns, widening them when it is longer.
    std::string groupLine = std::string(widths[0], ' ');
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::size_t first = 1 + 3 * g;
        const std::string label = Heading(*groups[g]);
        // Three columns and the two gaps between them: at the minimum width of 6 that is 18 + 6 =
        // 24. A 30-character label then widens the first column by 6, and the rows, printed later,
        // line up with it.
        std::size_t span = widths[first] + widths[first + 1] + widths[first + 2] + 2 * kGap;
        if (Width(label) > span) {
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

namespace {

// A field with a comma, quote or line break is wrapped in quotes and its own quotes are doubled:
// a"b becomes "a""b".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string CsvYuan(const std::optional<double>& yuan) {
    return yuan ? Fixed(*yuan, 2) : "";
}

}  // namespace

void WritePerSession(const std::vector<const SessionSet*>& sets, std::ostream& out) {
    out << "economy,session,days,ad_revenue,paid_in,withdrawn,balance_at_end,withdrawable,"
           "margin_after_withdrawals,margin_if_withdrawn\n";
    // Keeps a missing amount missing, so its cell stays empty instead of reading 0.00.
    auto yuan = [](std::optional<double> cents) -> std::optional<double> {
        if (!cents) return std::nullopt;
        return *cents / 100;
    };
    for (const SessionSet* set : sets)
        for (const Session& s : set->sessions) {
            char index[32];
            // %.15g writes a whole index without a decimal point, so 12 stays 12.
            std::snprintf(index, sizeof index, "%.15g", s.index);
            out << CsvField(set->label) << ',' << index << ',' << s.days << ',' << CsvYuan(s.revenue)
                << ',' << Fixed(s.moneyCents / 100, 2) << ',' << CsvYuan(yuan(WithdrawnCents(s)))
                << ',' << CsvYuan(yuan(EndBalanceCents(s))) << ',' << CsvYuan(yuan(WithdrawableCents(s)))
                << ',' << CsvYuan(MarginAfterWithdrawals(s)) << ',' << CsvYuan(MarginIfWithdrawn(s))
                << '\n';
        }
}

}  // namespace brimo::economy
