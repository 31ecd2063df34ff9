#pragma once

// The report's parts, reachable by its tests: session lines read into figures, percentiles,
// the table and the chart.

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace brimo::economy {

struct TimelineSample {
    double minute = 0;
    double moneyCents = 0;
    double gold = 0;
    double ads = 0;
};

struct Session {
    double index = 0;  // "session", else the line's place
    double minutes = 0;
    double games = 0, drops = 0, merges = 0, bestScore = 0;
    // Keyed figures keep the order of the line.
    std::vector<std::pair<std::string, double>> ads;  // by kind
    double packetsOffered = 0, packetsOpened = 0;
    double moneyCents = 0, gold = 0, bubbles = 0;
    std::vector<std::pair<std::string, double>> withdrawals;                   // by currency
    std::vector<std::pair<std::string, std::optional<double>>> reachableMin;  // by withdrawal level
    double errors = 0;
    std::vector<TimelineSample> timeline;  // by minute
};

// One economy's sessions and its label.
struct SessionSet {
    std::string label;
    std::vector<Session> sessions;
};

// Reads one session line; false with `*error` saying what is wrong (without the line number).
bool ParseSession(const std::string& line, Session& session, std::string* error);
// Reads every line (blank ones skipped) and orders the sessions by index, so the report does
// not depend on the order in which workers finished; false with an error naming the first bad
// line's number.
bool ParseSessions(const std::vector<std::string>& lines, const std::string& label, SessionSet& set,
                   std::string* error);

// The p-th percentile (0..100) of `values` by linear interpolation between closest ranks
// (see Report.h); empty when there are no values.
std::optional<double> Percentile(std::vector<double> values, double p);

// The summary table: one economy, or two side by side with the difference of the medians.
void WriteTable(const SessionSet& a, const SessionSet* b, std::ostream& out);

// The PNG chart; false with `*error` set when it cannot be drawn or saved.
bool WriteChart(const SessionSet& a, const SessionSet* b, const std::string& path, std::string* error);

}  // namespace brimo::economy
