#include "economy/report/Sessions.h"

#include <algorithm>
#include <cmath>

#include "runtime/json/JsonText.h"

namespace brimo::economy {
namespace {

using rt::json::Json;

// What a bot session can produce: --minutes is above 0 and at most a week, and every count is
// a whole number of at least 0 that a double still holds exactly. A number outside its range
// is refused, so the table and the chart only meet what a session can have played.
constexpr double kMaxMinutes = 10080;
constexpr double kMaxCount = 9007199254740992.0;  // 2^53

// Failures carry their reason up as a string; the parse stops at the first one.
struct Reader {
    const Json& object;
    std::string* error;
    bool ok = true;

    bool Fail(std::string why) {
        if (ok && error) *error = std::move(why);
        ok = false;
        return false;
    }

    static bool FiniteNumber(const Json& v) {
        return v.is_number() && std::isfinite(v.get<double>());
    }

    const Json* Find(const char* key) {
        if (!ok) return nullptr;
        auto it = object.find(key);
        if (it == object.end()) {
            Fail(std::string("missing \"") + key + "\"");
            return nullptr;
        }
        return &*it;
    }

    void Number(const char* key, double& into) {
        const Json* v = Find(key);
        if (v && !FiniteNumber(*v))
            Fail(std::string("\"") + key + "\" is not a number");
        else if (v)
            into = v->get<double>();
    }

    // A finite number within [lo, hi], or above lo when `aboveLo`; `range` says so in the error.
    bool InRange(const std::string& name, const Json& v, double lo, double hi, bool aboveLo,
                 bool whole, const std::string& range) {
        const double d = v.get<double>();
        if ((aboveLo ? d > lo : d >= lo) && d <= hi && (!whole || std::trunc(d) == d)) return true;
        return Fail(name + " is " + v.dump() + ", outside " + range);
    }

    void Count(const char* key, double& into) {
        Number(key, into);
        if (ok)
            InRange(std::string("\"") + key + "\"", object.at(key), 0, kMaxCount, false, true,
                    "the whole numbers from 0 to 2^53");
    }

    // Within the session: from 0 to its length.
    void Minute(const char* key, double& into, double minutes) {
        Number(key, into);
        if (ok)
            InRange(std::string("\"") + key + "\"", object.at(key), 0, minutes, false, false,
                    "0 to the session's " + Json(minutes).dump() + " minutes");
    }
    const Json* Member(const char* key, bool (Json::*is)() const noexcept, const char* what) {
        const Json* v = Find(key);
        if (v && !(v->*is)()) {
            Fail(std::string("\"") + key + "\" is not " + what);
            return nullptr;
        }
        return v;
    }

    void Counts(const char* key, std::vector<std::pair<std::string, double>>& into) {
        const Json* o = Member(key, &Json::is_object, "an object");
        if (!o) return;
        for (auto it = o->begin(); it != o->end(); ++it) {
            const std::string name = std::string("\"") + key + "\": \"" + it.key() + "\"";
            if (!FiniteNumber(it.value())) return (void)Fail(name + " is not a number");
            if (!InRange(name, it.value(), 0, kMaxCount, false, true,
                         "the whole numbers from 0 to 2^53"))
                return;
            into.emplace_back(it.key(), it.value().get<double>());
        }
    }
};

}  // namespace

bool ParseSession(const std::string& line, Session& s, std::string* error) {
    rt::json::Result<Json> parsed = rt::json::ParseText(line);
    if (!parsed) {
        if (error) *error = "not JSON: " + parsed.error;
        return false;
    }
    if (!parsed->is_object()) {
        if (error) *error = "not a JSON object";
        return false;
    }
    if (auto it = parsed->find("session"); it != parsed->end() && Reader::FiniteNumber(*it))
        s.index = it->get<double>();
    Reader r{*parsed, error};
    r.Number("minutes", s.minutes);
    if (r.ok)
        r.InRange("\"minutes\"", parsed->at("minutes"), 0, kMaxMinutes, true, false,
                  "above 0 to " + Json(kMaxMinutes).dump());
    r.Count("games", s.games);
    r.Count("drops", s.drops);
    r.Count("merges", s.merges);
    r.Count("best_score", s.bestScore);
    r.Counts("ads", s.ads);
    r.Count("packets_offered", s.packetsOffered);
    r.Count("packets_opened", s.packetsOpened);
    r.Count("money_cents", s.moneyCents);
    r.Count("gold", s.gold);
    r.Count("bubbles", s.bubbles);
    r.Counts("withdrawals", s.withdrawals);
    if (const Json* levels = r.Member("reachable_min", &Json::is_object, "an object")) {
        for (auto it = levels->begin(); it != levels->end() && r.ok; ++it) {
            const std::string name = "\"reachable_min\": \"" + it.key() + "\"";
            if (it.value().is_null())
                s.reachableMin.emplace_back(it.key(), std::nullopt);
            else if (!Reader::FiniteNumber(it.value()))
                r.Fail(name + " is neither a number nor null");
            else if (r.InRange(name, it.value(), 0, s.minutes, false, false,
                               "0 to the session's " + Json(s.minutes).dump() + " minutes"))
                s.reachableMin.emplace_back(it.key(), it.value().get<double>());
        }
    }
    r.Count("errors", s.errors);
    if (const Json* samples = r.Member("timeline", &Json::is_array, "an array")) {
        for (const Json& sample : *samples) {
            if (!sample.is_object()) {
                r.Fail("\"timeline\" holds something other than an object");
                break;
            }
            TimelineSample t;
            Reader sr{sample, error};
            sr.Minute("min", t.minute, s.minutes);
            sr.Count("money_cents", t.moneyCents);
            sr.Count("gold", t.gold);
            sr.Count("ads", t.ads);
            if (!sr.ok) {
                r.ok = false;
                if (error) *error = "\"timeline\": " + *error;
                break;
            }
            s.timeline.push_back(t);
        }
        std::stable_sort(s.timeline.begin(), s.timeline.end(),
                         [](const TimelineSample& x, const TimelineSample& y) { return x.minute < y.minute; });
    }
    return r.ok;
}

bool ParseSessions(const std::vector<std::string>& lines, const std::string& label, SessionSet& set,
                   std::string* error) {
    set.label = label;
    set.sessions.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
        Session s;
        s.index = static_cast<double>(i);
        std::string why;
        if (!ParseSession(line, s, &why)) {
            if (error) *error = label + " session line " + std::to_string(i + 1) + ": " + why;
            return false;
        }
        set.sessions.push_back(std::move(s));
    }
    if (set.sessions.empty()) {
        if (error) *error = label + ": no session lines";
        return false;
    }
    std::stable_sort(set.sessions.begin(), set.sessions.end(),
                     [](const Session& x, const Session& y) { return x.index < y.index; });
    return true;
}

std::optional<double> Percentile(std::vector<double> values, double p) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(std::floor(rank));
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (rank - static_cast<double>(low)) * (values[high] - values[low]);
}

}  // namespace brimo::economy
