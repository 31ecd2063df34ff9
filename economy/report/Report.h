#pragma once

// The economy report: statistics over session lines (one JSON object per bot session), a
// summary table, the comparison of two economies and a PNG chart.
//
// Percentiles interpolate linearly between the closest ranks: over the n sorted values
// v[0..n-1], the p-th percentile is at rank r = p/100 * (n - 1), i.e.
// v[floor(r)] + (r - floor(r)) * (v[floor(r)+1] - v[floor(r)]). One value is its own median
// and percentiles; the median of two is their mean.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "economy/report/Sessions.h"

namespace brimo::economy {

struct ReportOptions {
    std::string labelA = "A", labelB = "B"; // economy labels for the table and legend
    std::string chartPath;                  // write the PNG here when not empty
};

// One column group of the report: an economy, or one value of a sweep, from one or more
// session files (the shards of a run).
struct ReportGroup {
    std::string label;
    std::vector<SessionLines> files;
    std::optional<Ecpm> ecpm;
    SweepValue value;  // of a sweep
};

struct ReportRequest {
    std::vector<ReportGroup> groups;  // one; two compared; or a sweep's values in order
    std::string economy, sweepKey;    // a sweep: of which economy, over which key
    std::string chartPath;            // the PNG, when not empty
    std::string perSessionPath;       // the CSV of every session, when not empty
};

// The table to `out`, and the chart and the CSV when asked. False with `*error` set on a
// malformed line (naming its file and number) or a file that cannot be written.
bool WriteReport(const ReportRequest& request, std::ostream& out, std::string* error);

// `a` (and `b` when comparing) hold session lines. Writes the summary table to `out`, and the
// chart when asked. False with `*error` set on a malformed line (naming its number).
bool WriteReport(const std::vector<std::string>& a, const std::vector<std::string>* b,
                 const ReportOptions& options, std::ostream& out, std::string* error);

// A one-line bar redrawn in place on a terminal, with the rate so far and the time left at
// that rate ("[####......] 12/40  0.8/s  0:35 left"); silent when `enabled` is false (not a
// tty). `seconds` is the clock it measures by (wall seconds; tests give their own).
class ProgressBar {
  public:
    ProgressBar(std::ostream& out, int total, bool enabled, std::function<double()> seconds = {});
    void Advance(int done = 1);
    void Finish();

  private:
    void Draw();

    std::ostream& out_;
    int total_;
    int done_ = 0;
    bool enabled_;
    bool finished_ = false;
    std::function<double()> seconds_;
    double start_ = 0;
    std::size_t drawn_ = 0;  // the length of the last line, which a shorter one covers
};

}  // namespace brimo::economy
