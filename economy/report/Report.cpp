#include "economy/report/Report.h"

#include <algorithm>
#include <fstream>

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

bool WriteReport(const ReportRequest& request, std::ostream& out, std::string* error) {
    std::vector<SessionSet> sets(request.groups.size());
    std::vector<const SessionSet*> pointers;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const ReportGroup& g = request.groups[i];
        if (!ParseSessions(g.files, g.label, g.ecpm, sets[i], error)) return false;
        pointers.push_back(&sets[i]);
    }
    if (sets.empty()) {
        if (error) *error = "no session files";
        return false;
    }
    const bool sweep = !request.sweepKey.empty();
    if (sweep)
        WriteTable(pointers, false, out);
    else
        WriteTable(sets[0], sets.size() > 1 ? &sets[1] : nullptr, out);
    if (!request.perSessionPath.empty()) {
        std::ofstream csv(request.perSessionPath, std::ios::trunc);
        WritePerSession(pointers, csv);
        csv.flush();
        if (!csv) {
            if (error) *error = "cannot write " + request.perSessionPath;
            return false;
        }
    }
    if (request.chartPath.empty()) return true;
    if (sweep) {
        std::vector<SweepValue> values;
        for (const ReportGroup& g : request.groups) values.push_back(g.value);
        return WriteSweepChart(request.economy, request.sweepKey, values, pointers, request.chartPath, error);
    }
    return WriteChart(sets[0], sets.size() > 1 ? &sets[1] : nullptr, request.chartPath, error);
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
    const int filled = total_ > 0 ? done_ * kBarWidth / total_ : kBarWidth;
    out_ << '\r' << '[' << std::string(filled, '#') << std::string(kBarWidth - filled, '.') << "] "
         << done_ << '/' << total_ << std::flush;
}

}  // namespace brimo::economy
