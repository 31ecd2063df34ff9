/*
 * Reads one or two sets of session lines, then writes the table and, when a path is given, the
 * chart. Both sets are parsed before output starts, so a bad line in either leaves the stream
 * untouched, while a chart failure comes after the table is out. A progress bar for terminals is
 * drawn separately.
 */
#include "economy/report/Report.h"

#include <algorithm>

#include "economy/report/Sessions.h"

namespace brimo::economy {

bool WriteReport(const std::vector<std::string>& a, const std::vector<std::string>* b,
                 const ReportOptions& options, std::ostream& out, std::string* error) {
    SessionSet setA, setB;
    if (!ParseSessions(a, options.labelA, setA, error)) return false;
    if (b && !ParseSessions(*b, options.labelB, setB, error)) return false;
    WriteTable(setA, b ? &setB : nullptr, out);
    if (!options.chartPath.empty() && !WriteChart(setA, b ? &setB : nullptr, options.chartPath, error))
        return false;
    return true;
}

namespace {
constexpr int kBarWidth = 30;
}

ProgressBar::ProgressBar(std::ostream& out, int total, bool enabled)
    : out_(out), total_(std::max(total, 0)), enabled_(enabled) {
    Draw();
}

void ProgressBar::Advance(int done) {
    if (finished_) return;
    done_ = std::clamp(done_ + done, 0, total_);
    Draw();
}

void ProgressBar::Finish() {
    if (finished_) return;
    finished_ = true;
    if (enabled_) out_ << '\n' << std::flush;
}

void ProgressBar::Draw() {
    if (!enabled_) return;
    // A total of zero shows a full bar instead of dividing by zero; 5 of 20 fills 5 * 30 / 20 = 7
    // cells.
    const int filled = total_ > 0 ? done_ * kBarWidth / total_ : kBarWidth;
    out_ << '\r' << '[' << std::string(filled, '#') << std::string(kBarWidth - filled, '.') << "] "
         << done_ << '/' << total_ << std::flush;
}

}  // namespace brimo::economy
