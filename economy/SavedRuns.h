#pragma once

// What a run leaves beside each session file (X.jsonl → X.run.json): which economy, seed,
// number of sessions, minutes and days, shard, value of a sweep and eCPMs made it. The report
// of saved files reads them to price the sessions, to put a sweep's values in order and to
// merge the shards of one run, refusing shards of different runs or a shard missing.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "economy/report/Sessions.h"

namespace brimo::economy {

struct RunDescription {
    std::string economy;
    std::uint64_t seed = 1;
    int sessions = 0;
    double minutes = 0;
    int days = 0;  // 0: one session per player, no days
    int shardIndex = 0, shardCount = 0;  // shardCount 0: the whole run
    struct SweepPoint {
        std::string key;
        int index = 0;
        nlohmann::ordered_json value;
    };
    std::optional<SweepPoint> sweep;
    std::optional<Ecpm> ecpm;
};

nlohmann::ordered_json DescriptionJson(const RunDescription& d);
std::filesystem::path DescriptionPath(const std::filesystem::path& sessions);
/// Nothing in `d` when there is no such file; false with `error` when it is malformed.
bool ReadDescription(const std::filesystem::path& file, std::optional<RunDescription>& d,
                     std::string& error);
/// How a sweep's value reads in a label: text without quotes, JSON otherwise.
std::string ValueText(const nlohmann::ordered_json& value);

struct ReportFiles {
    std::vector<std::filesystem::path> a, b;  // b: --vs
    std::filesystem::path chart, perSession;
    bool partOfRun = false;  // a shard's own report: the other shards are not asked for
};
/// The report of saved session files: the table to `out`, messages to `err`; the exit code (0,
/// 1 on a file that is missing, malformed or does not fit with the others).
int ReportSaved(const ReportFiles& files, std::ostream& out, std::ostream& err);

}  // namespace brimo::economy
