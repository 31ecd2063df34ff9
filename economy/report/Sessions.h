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
    // Lines of older bots lack these.
    std::vector<std::pair<std::string, double>> adsByKind;
    std::optional<double> bannerMinutes, withdrawnCents;
    std::optional<double> revenue;  // yuan, once priced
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
    // Lines of older bots lack these.
    std::optional<double> withdrawnCents;
    double bannerMinutes = 0;
    // A player of a run over several days: the line's "day"; once merged, the days played and
    // the day each withdrawal level first became reachable.
    std::optional<double> day;
    int days = 1;
    std::vector<std::pair<std::string, std::optional<double>>> reachedDay;  // by withdrawal level
    std::optional<double> revenue;  // yuan, once priced
};

// What the ad networks pay, in yuan per thousand: per ad shown, and for the banner per
// thousand minutes on the screen.
struct Ecpm {
    double rewarded = 0, interstitial = 0, imageInterstitial = 0, bannerMinute = 0, splash = 0;
};

// One economy's sessions and its label; `ecpm` prices them.
struct SessionSet {
    std::string label;
    std::vector<Session> sessions;
    std::optional<Ecpm> ecpm;
    bool days = false;  // sessions are players, each merged from its days
};

// Session lines and where they come from, for errors: "<name> session line N".
struct SessionLines {
    std::string name;
    std::vector<std::string> lines;
};

// Reads one session line; false with `*error` saying what is wrong (without the line number).
bool ParseSession(const std::string& line, Session& session, std::string* error);
// Reads every line (blank ones skipped) and orders the sessions by index, so the report does
// not depend on the order in which workers finished; false with an error naming the first bad
// line's number.
bool ParseSessions(const std::vector<std::string>& lines, const std::string& label, SessionSet& set,
                   std::string* error);
// The same over several files (the shards of a run): a session given twice is refused, and so
// is a player of a run over days that lacks a day. Lines that carry "day" are merged per
// player: counts add up, the timeline runs on over the days, a level is reached at the play
// minute and on the day it first was. With `ecpm`, every session and sample is priced.
bool ParseSessions(const std::vector<SessionLines>& files, const std::string& label,
                   const std::optional<Ecpm>& ecpm, SessionSet& set, std::string* error);

// The estimated ad revenue of ads counted by kind, and of banner minutes, in yuan.
double Revenue(const Ecpm& ecpm, const std::vector<std::pair<std::string, double>>& adsByKind,
               double bannerMinutes);

// The p-th percentile (0..100) of `values` by linear interpolation between closest ranks
// (see Report.h); empty when there are no values.
std::optional<double> Percentile(std::vector<double> values, double p);

// The summary table: one economy, or two side by side with the difference of the medians.
void WriteTable(const SessionSet& a, const SessionSet* b, std::ostream& out);

// The table of several groups side by side (the values of a sweep); `difference` adds the
// difference of the medians of two.
void WriteTable(const std::vector<const SessionSet*>& groups, bool difference, std::ostream& out);

// One CSV row per session (per player over days) of every set: what it earned for the studio
// and what it paid out, in yuan; empty cells where a line does not say.
void WritePerSession(const std::vector<const SessionSet*>& sets, std::ostream& out);

// The PNG chart; false with `*error` set when it cannot be drawn or saved.
bool WriteChart(const SessionSet& a, const SessionSet* b, const std::string& path, std::string* error);

// Where a sweep's values go on the chart: at the number, or evenly spaced by their text.
struct SweepValue {
    std::string text;
    std::optional<double> number;
};
// The chart of a sweep: money, ads per minute and margins against the swept value (one set
// per value, in order).
bool WriteSweepChart(const std::string& economy, const std::string& key, const std::vector<SweepValue>& values,
                     const std::vector<const SessionSet*>& sets, const std::string& path,
                     std::string* error);

}  // namespace brimo::economy
