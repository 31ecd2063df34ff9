#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace brimo::economy {

/// What the command line asked for.
struct RunOptions {
    bool help = false;
    bool version = false;
    bool report = false;                // "report A.jsonl... [--vs B.jsonl...]": saved lines
    std::filesystem::path economy, vs;  // economy files, or the first session files with `report`
    std::vector<std::filesystem::path> reportA, reportB;  // every session file with `report`
    std::string sweep;                  // "KEY=V1,V2,...": the same sessions once per value
    int days = 0;                       // > 0: every player plays a session a day
    int shardIndex = 0, shardCount = 0; // shardCount > 0: only sessions i ≡ index mod count
    std::filesystem::path perSession;   // a CSV of every session's revenue and payouts
    int sessions = 0;
    double minutes = 20;
    std::uint64_t seed = 1;
    int jobs = 1;
    std::filesystem::path out;
    std::filesystem::path chart;
    std::filesystem::path game;       // brimo; empty: next to this program's build
    std::filesystem::path devserver;  // brimo-devserver; likewise
    bool progress = true;             // --no-progress turns the bar off on a terminal too
};

struct ParsedOptions {
    RunOptions options;
    std::string error;  // non-empty: bad usage, exit code 2
};

ParsedOptions ParseRunOptions(const std::vector<std::string>& args);
const char* RunUsage();

/// The label of an economy or session file: its stem ("default" of default.json).
std::string LabelOf(const std::filesystem::path& file);
/// The seed of session `index` of a run seeded with `seed`: the same for every economy, so
/// that two economies meet the same players.
std::uint64_t SessionSeed(std::uint64_t seed, int index);
/// The simulated clock's start of a player's `day` (from 1) of a run over days: the day's
/// daily-reminder time, 12:10 or 19:10 (the player's own, drawn from the seed), counted from
/// 2026-01-05 in the sessions' time zone, UTC. As --clock-start takes it.
std::string DayStart(std::uint64_t seed, int index, int day);

/// Set by the stop signals; the run stops its children and the server and ends.
extern std::atomic<int> stopRequested;
/// Set while nothing needs winding down (the report): the signal handler then exits at once
/// with 128 + the signal.
extern std::atomic<bool> stopExitsAtOnce;

/// Runs what `options` asks; messages go to `err`, the summary to `out`. Returns the exit
/// code: 0, 1 on a failure (a session that failed included), 2 on bad usage found late, 130
/// or 143 when stopped.
int RunEconomy(const RunOptions& options, std::ostream& out, std::ostream& err);

}  // namespace brimo::economy
