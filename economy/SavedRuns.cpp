/*
 * Builds a report from session files saved earlier, without playing anything again. ReportSaved
 * loads each file with the run description beside it, if there is one, and sorts the files into
 * groups: one per swept value, or one per side of a comparison. CheckGroup must accept a group
 * before its lines are merged, and every group must pass before WriteReport is called.
 * DescriptionJson and ReadDescription are the two directions of the same format, and CheckGroup
 * also uses the JSON form to compare runs. A last pass over the same lines looks for balance
 * mismatches, which can still turn a written report into exit code 1.
 */
#include "economy/SavedRuns.h"

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "economy/BalanceCheck.h"
#include "economy/EconomyFile.h"
#include "economy/report/Report.h"

namespace brimo::economy {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

Json DescriptionJson(const RunDescription& d) {
    Json j;
    j["economy"] = d.economy;
    j["seed"] = d.seed;
    j["sessions"] = d.sessions;
    j["minutes"] = d.minutes;
    // The optional parts are left out when unset, and ReadDescription accepts their absence. A key
    // added here has to be read there too, and it also becomes part of what CheckGroup compares.
    if (d.days > 0) j["days"] = d.days;
    if (d.shardCount > 0) j["shard"] = {d.shardIndex, d.shardCount};
    if (d.sweep) j["sweep"] = {{"key", d.sweep->key}, {"index", d.sweep->index}, {"value", d.sweep->value}};
    if (d.ecpm) j["ecpm"] = EcpmJson(*d.ecpm);
    return j;
}

fs::path DescriptionPath(const fs::path& sessions) {
    fs::path p = sessions;
    // Only .jsonl is dropped: a.jsonl gives a.run.json, while a.txt gives a.txt.run.json.
    if (p.extension() == ".jsonl") p.replace_extension();
    p += ".run.json";
    return p;
}

// A file that can't be opened is no error: the result is true with `out` empty, and callers treat
// the sessions as undescribed. False means the file is there but unusable, with the reason in
// `error`.
bool ReadDescription(const fs::path& file, std::optional<RunDescription>& out, std::string& error) {
    out.reset();
    std::ifstream in(file, std::ios::binary);
    if (!in) return true;
    std::ostringstream text;
    text << in.rdbuf();
    // With exceptions off, a syntax error gives a discarded value, which is not an object and so
    // fails the next check.
    const Json j = Json::parse(text.str(), nullptr, false);
    auto bad = [&](const std::string& why) {
        error = file.string() + ": " + why;
        return false;
    };
    if (!j.is_object()) return bad("not a JSON object");
    RunDescription d;
    // Reads an integer into a field of any integer type. A missing key fails only if `needed`,
    // else the field keeps its default; a value written as 3.0 is refused.
    auto whole = [&](const char* key, auto& into, bool needed) {
        auto it = j.find(key);
        if (it == j.end()) return !needed || bad(std::string("no \"") + key + "\"");
        if (!it->is_number_integer() && !it->is_number_unsigned()) return bad(std::string("\"") + key + "\" is not a whole number");
        into = it->get<std::decay_t<decltype(into)>>();
        return true;
    };
    if (!j.contains("economy") || !j["economy"].is_string()) return bad("no \"economy\"");
    d.economy = j["economy"].get<std::string>();
    if (!whole("seed", d.seed, true) || !whole("sessions", d.sessions, true) || !whole("days", d.days, false))
        return false;
    if (!j.contains("minutes") || !j["minutes"].is_number()) return bad("no \"minutes\"");
    d.minutes = j["minutes"].get<double>();
    if (auto it = j.find("shard"); it != j.end()) {
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() || !(*it)[1].is_number_integer())
            return bad("\"shard\" is not [index, count]");
        d.shardIndex = (*it)[0].get<int>();
        d.shardCount = (*it)[1].get<int>();
        // The index counts from 0, so [2, 3] is the last of three shards and [3, 3] is refused.
        if (d.shardCount < 1 || d.shardIndex < 0 || d.shardIndex >= d.shardCount)
            return bad("\"shard\" is not [index, count] with 0 <= index < count");
    }
    if (auto it = j.find("sweep"); it != j.end()) {
        if (!it->is_object() || !it->contains("key") || !(*it)["key"].is_string() || !it->contains("index") ||
            !(*it)["index"].is_number_integer() || !it->contains("value"))
            return bad("\"sweep\" is not {key, index, value}");
        // The value keeps its JSON type, so that the report can later tell a number from a string.
        d.sweep = RunDescription::SweepPoint{(*it)["key"].get<std::string>(), (*it)["index"].get<int>(), (*it)["value"]};
    }
    if (auto it = j.find("ecpm"); it != j.end()) {
        Ecpm e;
        std::string why;
        if (!ReadEcpm(*it, e, why)) return bad(why);
        d.ecpm = e;
    }
    // Set only once everything has been read, so a failure leaves `out` empty rather than half
    // filled.
    out = std::move(d);
    return true;
}

// A string comes without the quotes dump() would put around it; other values are shown as their
// JSON.
std::string ValueText(const Json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

namespace {

std::vector<std::string> ReadSavedLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Groups hold pointers to these, so the vectors that own them must not grow once grouping has
// begun.
struct Saved {
    fs::path file;
    SessionLines lines;
    std::optional<RunDescription> run;
};

// The label the lines carry, else the file's name without "sessions-".
std::string LabelOfLines(const Saved& s) {
    // Leading empty lines are skipped; the first line with text decides, and if it names no
    // economy the file name is used.
    for (const std::string& line : s.lines.lines) {
        const Json first = Json::parse(line, nullptr, false);
        if (first.is_object() && first.contains("economy") && first["economy"].is_string())
            return first["economy"].get<std::string>();
        if (!line.empty()) break;
    }
    std::string stem = s.file.filename().string();
    // Cuts at the first dot, not the last: sessions-default.x.jsonl gives "default".
    if (const auto dot = stem.find('.'); dot != std::string::npos) stem.erase(dot);
    if (stem.rfind("sessions-", 0) == 0) stem = stem.substr(9);
    return stem;
}

// The files of one group: every one described alike but for its shard, shards complete.
bool CheckGroup(const std::vector<const Saved*>& group, bool partOfRun, std::string& error) {
    // The first described file is the yardstick for the others. If none is described there is
    // nothing to compare, and the group passes.
    const Saved* described = nullptr;
    for (const Saved* s : group) {
        if (!s->run) continue;
        described = s;
        break;
    }
    if (!described) return true;
    Json same = DescriptionJson(*described->run);
    // Shards of one run differ in this key alone, so it is left out of the comparison; the shard
    // counts are compared separately below.
    same.erase("shard");
    std::map<int, const Saved*> shards;
    for (const Saved* s : group) {
        if (!s->run) {
            error = s->file.string() + " has no " + DescriptionPath(s->file).filename().string() +
                    " beside it, unlike " + described->file.string();
            return false;
        }
        Json mine = DescriptionJson(*s->run);
        mine.erase("shard");
        if (mine != same) {
            error = s->file.string() + " and " + described->file.string() +
                    " come from different runs (" + DescriptionPath(s->file).filename().string() + ": " +
                    mine.dump() + "; " + DescriptionPath(described->file).filename().string() + ": " +
                    same.dump() + ")";
            return false;
        }
        if (s->run->shardCount != described->run->shardCount) {
            error = s->file.string() + " and " + described->file.string() + " split the run into different shards";
            return false;
        }
        // A count of 0 means the file was not split, so a second file of the same run would count
        // its sessions twice.
        if (s->run->shardCount == 0 && group.size() > 1) {
            error = s->file.string() + " holds a whole run; it does not merge with other files";
            return false;
        }
        if (s->run->shardCount > 0) {
            // emplace keeps the earlier entry when the index is taken, so `it` still points to the
            // first file for the message.
            const auto [it, fresh] = shards.emplace(s->run->shardIndex, s);
            if (!fresh) {
                error = "shard " + std::to_string(s->run->shardIndex) + "/" + std::to_string(s->run->shardCount) +
                        " is given twice: " + it->second->file.string() + " and " + s->file.string();
                return false;
            }
        }
    }
    // A count of 0 skips the search for gaps, both for an unsplit run and when the caller says the
    // files are only part of one. With count 3 and shards 0 and 2 given, k = 1 is reported as
    // missing.
    const int count = partOfRun ? 0 : described->run->shardCount;
    for (int k = 0; k < count; ++k)
        if (!shards.count(k)) {
            error = "shard " + std::to_string(k) + "/" + std::to_string(count) + " of " + described->run->economy +
                    " is missing (the others: " + described->file.string() + " ...)";
            return false;
        }
    return true;
}

}  // namespace

int ReportSaved(const ReportFiles& files, std::ostream& out, std::ostream& err) {
    std::vector<Saved> a, b;
    for (auto [from, into] : {std::pair{&files.a, &a}, std::pair{&files.b, &b}})
        for (const fs::path& file : *from) {
            if (!fs::exists(file) || fs::is_directory(file)) {
                err << "brimo-economy: no session file " << file.string() << '\n';
                return 1;
            }
            Saved s{file, {file.string(), ReadSavedLines(file)}, {}};
            std::string error;
            if (!ReadDescription(DescriptionPath(file), s.run, error)) {
                err << "brimo-economy: " << error << '\n';
                return 1;
            }
            into->push_back(std::move(s));
        }
    // One swept file among the first files makes the whole report a sweep, and the loop below then
    // refuses those that don't belong.
    const bool sweep = std::any_of(a.begin(), a.end(), [](const Saved& s) { return s.run && s.run->sweep; });
    ReportRequest request;
    request.chartPath = files.chart.string();
    request.perSessionPath = files.perSession.string();
    std::vector<std::vector<const Saved*>> groups;
    if (sweep) {
        if (!b.empty()) {
            err << "brimo-economy: a sweep's files do not go with --vs\n";
            return 1;
        }
        // Keyed by the value's index, so groups follow the sweep's order and not that of the
        // files; shards of one value meet in one group. Indexes 1, 0, 1 give two groups: one file,
        // then two.
        std::map<int, std::vector<const Saved*>> byValue;
        for (const Saved& s : a) {
            // The first pass tests a.front() itself, which makes it sound to dereference its run
            // and sweep here and after the loop.
            if (!s.run || !s.run->sweep || s.run->sweep->key != a.front().run->sweep->key) {
                err << "brimo-economy: " << s.file.string() << " is not of the sweep of "
                    << a.front().file.string() << '\n';
                return 1;
            }
            byValue[s.run->sweep->index].push_back(&s);
        }
        for (auto& [index, group] : byValue) groups.push_back(group);
        request.sweepKey = a.front().run->sweep->key;
        request.economy = a.front().run->economy;
    } else {
        for (const auto* side : {&a, &b}) {
            // An empty side adds no group, so every group has a front() to read below.
            if (side->empty()) continue;
            std::vector<const Saved*> group;
            for (const Saved& s : *side) group.push_back(&s);
            groups.push_back(group);
        }
    }
    for (const auto& group : groups) {
        std::string error;
        if (!CheckGroup(group, files.partOfRun, error)) {
            err << "brimo-economy: " << error << '\n';
            return 1;
        }
        // CheckGroup lets through only groups described throughout or not at all, and alike but
        // for the shard, so the first file can speak for the rest.
        const Saved& first = *group.front();
        ReportGroup g;
        g.label = first.run ? first.run->economy : LabelOfLines(first);
        if (first.run) g.ecpm = first.run->ecpm;
        if (first.run && first.run->sweep) {
            const Json& v = first.run->sweep->value;
            g.label = first.run->sweep->key + "=" + ValueText(v);
            // The text is set for every value, the number only for numeric ones: 0.5 gives both,
            // "fast" only the text.
            g.value.text = ValueText(v);
            if (v.is_number()) g.value.number = v.get<double>();
        }
        for (const Saved* s : group) g.files.push_back(s->lines);
        request.groups.push_back(std::move(g));
    }
    std::string error;
    if (!WriteReport(request, out, &error)) {
        err << "brimo-economy: " << error << '\n';
        return 1;
    }
    // These notes go to `err`, which keeps `out` for the report itself.
    if (!files.chart.empty()) err << "chart: " << files.chart.string() << '\n';
    if (!files.perSession.empty()) err << "per session: " << files.perSession.string() << '\n';
    // Every session whose game ended with balances other than its server's is named.
    std::vector<std::string> differ;
    // `groups` and `request.groups` were filled in step, so index i finds the label that belongs
    // to each group's files.
    for (std::size_t i = 0; i < groups.size(); ++i)
        for (const Saved* s : groups[i])
            for (std::string& m : BalanceMismatches(s->lines.lines, request.groups[i].label))
                differ.push_back(std::move(m));
    if (differ.empty()) return 0;
    err << "brimo-economy: " << differ.size()
        << " session(s) ended with balances other than the server's:\n";
    for (const std::string& m : differ) err << "  " << m << '\n';
    // The report has been written by now; the code only signals that some sessions disagreed with
    // the server.
    return 1;
}

}  // namespace brimo::economy
