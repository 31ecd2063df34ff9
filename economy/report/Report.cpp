/*
 * Runs a report from session lines to its outputs, and draws the progress bar of a long run. Both
 * WriteReport overloads parse all input before they write anything, so a malformed line leaves
 * `out` untouched. The table comes first, then the CSV where one is asked for, then the chart, and
 * a failure in a later step leaves the earlier output in place. ProgressBar keeps its own count
 * and clock, and its constructor and Advance redraw through Draw until Finish ends the line.
 */
#include "economy/report/Report.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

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
    // Sized once up front because `pointers` keeps the addresses of its elements; growing the
    // vector later would leave them dangling.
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
    // The sweep key alone selects the layout, not the number of groups.
    const bool sweep = !request.sweepKey.empty();
    if (sweep)
        WriteTable(pointers, false, out);
    else
        WriteTable(sets[0], sets.size() > 1 ? &sets[1] : nullptr, out);
    if (!request.perSessionPath.empty()) {
        std::ofstream csv(request.perSessionPath, std::ios::trunc);
        WritePerSession(pointers, csv);
        // Flushing first brings out write errors still held back by the buffer. The check after it
        // also catches a file that could not be opened.
        csv.flush();
        if (!csv) {
            if (error) *error = "cannot write " + request.perSessionPath;
            return false;
        }
    }
    if (request.chartPath.empty()) return true;
    if (sweep) {
        std::vector<SweepValue> values;
        // Built in group order, so values[i] belongs to pointers[i].
        for (const ReportGroup& g : request.groups) values.push_back(g.value);
        return WriteSweepChart(request.economy, request.sweepKey, values, pointers, request.chartPath, error);
    }
    return WriteChart(sets[0], sets.size() > 1 ? &sets[1] : nullptr, request.chartPath, error);
}

namespace {
constexpr int kBarWidth = 30;
}

ProgressBar::ProgressBar(std::ostream& out, int total, bool enabled,
                         std::function<double()> seconds)
    : out_(out), total_(std::max(total, 0)), enabled_(enabled), seconds_(std::move(seconds)) {
    // The steady clock does not jump when the system time is changed, which would distort the
    // rate.
    if (!seconds_)
        seconds_ = [] {
            return std::chrono::duration<double>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    // The start must be taken before the first Draw, which measures elapsed time from it.
    start_ = seconds_();
    Draw();
}

void ProgressBar::Advance(int done) {
    if (finished_) return;
    // Clamping keeps the bar between empty and full even if more steps are reported than
    // announced.
    done_ = std::clamp(done_ + done, 0, total_);
    Draw();
}

void ProgressBar::Finish() {
    // The newline is written once, however often this is called.
    if (finished_) return;
    finished_ = true;
    if (enabled_) out_ << '\n' << std::flush;
}

namespace {

// "0:07", "12:30", "2:05:09".
std::string Duration(double seconds) {
    // Rounds before splitting into units, so 59.6 seconds become "1:00" and not "0:60".
    const long s = std::lround(std::max(0.0, seconds));
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

void ProgressBar::Draw() {
    if (!enabled_) return;
    // Integer division rounds down, so the last cell fills only at the end: 12 of 40 gives 9 of 30
    // cells. A total of 0 shows a full bar.
    const int filled = total_ > 0 ? done_ * kBarWidth / total_ : kBarWidth;
    std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') +
                       "] " + std::to_string(done_) + "/" + std::to_string(total_);
    const double elapsed = seconds_() - start_;
    // Without progress or elapsed time there is no rate to divide by. 12 of 40 done in 15 seconds
    // is 0.8 a second, shown as 48.0/min, and the other 28 need 35 seconds.
    if (done_ > 0 && elapsed > 0) {
        const double rate = done_ / elapsed;
        char text[32];
        // A rate below one a second reads better per minute.
        if (rate >= 1)
            std::snprintf(text, sizeof text, "  %.1f/s", rate);
        else
            std::snprintf(text, sizeof text, "  %.1f/min", rate * 60);
        line += text;
        if (done_ < total_)
            line += "  " + Duration((total_ - done_) / rate) + " left";
        else
            line += "  " + Duration(elapsed);
    }
    // Measured before padding, so the spaces that cover an old line do not count towards the next
    // one.
    const std::size_t length = line.size();
    if (length < drawn_) line += std::string(drawn_ - length, ' ');
    drawn_ = length;
    // The carriage return goes back to the start of the line without a new one, so the text
    // overwrites the last bar.
    out_ << '\r' << line << std::flush;
}

}  // namespace brimo::economy
