/*
 * Reads session lines into checked Session records, joins the days of a player and prices the ads.
 * ParseSession reads one line through Reader, whose shared `ok` flag turns the reads after a
 * failure into no-ops. ParseSessions collects the lines of all files, refuses duplicates and gaps
 * in the days, and then either merges each player's days or sorts the sessions by index. Pricing
 * comes last because it works on the merged counts. Percentile and Revenue are the calculations
 * offered to other code.
 */
#include "economy/report/Sessions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runtime/json/JsonText.h"
#include <map>
#include <set>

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
    // Held by reference, so the parsed JSON must outlive the Reader and the pointers it returns.
    const Json& object;
    std::string* error;
    bool ok = true;

    // Only the first reason is kept, as later ones may just follow from it. The constant false
    // lets a caller fail and return in one statement.
    bool Fail(std::string why) {
        if (ok && error) *error = std::move(why);
        ok = false;
        return false;
    }

    static bool FiniteNumber(const Json& v) {
        // The type is tested first, so the conversion runs on numbers only.
        return v.is_number() && std::isfinite(v.get<double>());
    }

    const Json* Find(const char* key) {
        // After a failure each lookup gives null, which is why ParseSession can list its reads
        // without checking after each one.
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

    // A key newer lines carry: absent is fine, present it must be a number.
    void OptionalNumber(const char* key, std::optional<double>& into) {
        // An absent key leaves `into` as it was. A key that is present with null is still refused,
        // because Number accepts only numbers.
        if (!ok || object.find(key) == object.end()) return;
        double v = 0;
        Number(key, v);
        if (ok) into = v;
    }

    // A finite number within [lo, hi], or above lo when `aboveLo`; `range` says so in the error.
    bool InRange(const std::string& name, const Json& v, double lo, double hi, bool aboveLo,
                 bool whole, const std::string& range) {
        // The caller must already know that v is a number.
        const double d = v.get<double>();
        // `aboveLo` makes the lower end exclusive: 0 is refused for minutes but accepted for
        // games. With `whole`, 2.5 fails because truncating changes it.
        if ((aboveLo ? d > lo : d >= lo) && d <= hi && (!whole || std::trunc(d) == d)) return true;
        return Fail(name + " is " + v.dump() + ", outside " + range);
    }

    void Count(const char* key, double& into) {
        Number(key, into);
        // `ok` also means that Number found the key, which the `at` call relies on.
        if (ok)
            InRange(std::string("\"") + key + "\"", object.at(key), 0, kMaxCount, false, true,
                    "the whole numbers from 0 to 2^53");
    }

    // Within the session: from 0 to its length.
    void Minute(const char* key, double& into, double minutes) {
        // `minutes` is the session's own length, so that has to be read and checked before any
        // sample.
        Number(key, into);
        if (ok)
            InRange(std::string("\"") + key + "\"", object.at(key), 0, minutes, false, false,
                    "0 to the session's " + Json(minutes).dump() + " minutes");
    }
    // Takes the type test as a member pointer, so objects and arrays share one lookup and one form
    // of error.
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
            // The cast lets a void function fail and leave in one statement. Entries added before
            // the failure stay in `into`, and `ok` tells the caller to discard them.
            if (!FiniteNumber(it.value())) return (void)Fail(name + " is not a number");
            if (!InRange(name, it.value(), 0, kMaxCount, false, true,
                         "the whole numbers from 0 to 2^53"))
                return;
            into.emplace_back(it.key(), it.value().get<double>());
        }
    }
};

}  // namespace

// On failure `s` may be partly filled, so it is usable only when the result is true.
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
    // The index is optional: when the key is absent or not a finite number, the value set by the
    // caller stays.
    if (auto it = parsed->find("session"); it != parsed->end() && Reader::FiniteNumber(*it))
        s.index = it->get<double>();
    Reader r{*parsed, error};
    // Read first because the reachable levels and the timeline samples are checked against it.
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
    // A null level is kept as an entry without a value, so the report still lists it as one that
    // was not reached.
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
            // Each sample gets its own Reader with its own `ok` but the same error string.
            Reader sr{sample, error};
            sr.Minute("min", t.minute, s.minutes);
            sr.Count("money_cents", t.moneyCents);
            sr.Count("gold", t.gold);
            sr.Count("ads", t.ads);
            if (sample.find("ads_by_kind") != sample.end()) sr.Counts("ads_by_kind", t.adsByKind);
            sr.OptionalNumber("banner_minutes", t.bannerMinutes);
            sr.OptionalNumber("withdrawn_cents", t.withdrawnCents);
            if (!sr.ok) {
                // Sets the flag directly because the reason is already in `error`. The prefix then
                // shows where it came from, as in "timeline": missing "gold".
                r.ok = false;
                if (error) *error = "\"timeline\": " + *error;
                break;
            }
            s.timeline.push_back(t);
        }
        // Merging days takes the last sample as the end of the day, and the rate band compares
        // neighbours, so both need rising minutes. Samples at the same minute keep their order.
        std::stable_sort(s.timeline.begin(), s.timeline.end(),
                         [](const TimelineSample& x, const TimelineSample& y) { return x.minute < y.minute; });
    }
    r.OptionalNumber("withdrawn_cents", s.withdrawnCents);
    // The session field is a plain number, so the optional read goes through a local and an absent
    // key becomes 0.
    std::optional<double> banner;
    r.OptionalNumber("banner_minutes", banner);
    s.bannerMinutes = banner.value_or(0);
    r.OptionalNumber("day", s.day);
    // Days count from 1, which leaves 0 free to stand for a line without a day.
    if (r.ok && s.day && (*s.day < 1 || *s.day != std::floor(*s.day)))
        r.Fail("\"day\" is not a whole number from 1");
    return r.ok;
}

bool ParseSessions(const std::vector<std::string>& lines, const std::string& label, SessionSet& set,
                   std::string* error) {
    // Treats the lines as one file named after the label and passes no prices, so no revenue is
    // set.
    return ParseSessions({SessionLines{label, lines}}, label, std::nullopt, set, error);
}

// Takes a copy because it sorts, which leaves the caller's order alone.
std::optional<double> Percentile(std::vector<double> values, double p) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    // For 10, 20, 30, 40 and p = 10 the rank is 0.1 * 3 = 0.3, which gives 10 + 0.3 * 10 = 13.
    const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(std::floor(rank));
    // At p = 100 low is already the last index, and the limit keeps high from running past the
    // end.
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (rank - static_cast<double>(low)) * (values[high] - values[low]);
}

}  // namespace brimo::economy

namespace brimo::economy {
namespace {

// Prints a whole index without decimals, 12 as "12", where std::to_string would give "12.000000".
std::string IndexText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// Adds to keys already present and appends new ones at the end, so the order of first appearance
// holds.
void AddCounts(std::vector<std::pair<std::string, double>>& into,
               const std::vector<std::pair<std::string, double>>& add) {
    for (const auto& [key, n] : add) {
        auto it = std::find_if(into.begin(), into.end(), [&key = key](const auto& e) { return e.first == key; });
        if (it == into.end())
            into.emplace_back(key, n);
        else
            it->second += n;
    }
}

std::optional<double> Sum(const std::optional<double>& a, const std::optional<double>& b) {
    // A total with an unknown part is unknown; treating the gap as 0 would understate it.
    if (!a || !b) return std::nullopt;
    return *a + *b;
}

// One player's days, in day order, as one session whose play time runs on across them.
Session MergeDays(const std::vector<Session>& days) {
    // Starts as a copy of the first day, so `days` must not be empty and the loop adds the totals
    // from the second day on. The lists cleared next are rebuilt from all days, the first
    // included.
    Session m = days.front();
    m.timeline.clear();
    m.reachableMin.clear();
    m.reachedDay.clear();
    m.days = static_cast<int>(days.size());
    double offset = 0;
    TimelineSample carried;  // where the timeline stood at the end of the days before
    // Starts at a known 0. Left empty, it would make Sum drop the first day's own values.
    carried.bannerMinutes = 0;
    carried.withdrawnCents = 0;
    bool first = true;
    for (const Session& d : days) {
        if (!first) {
            m.minutes += d.minutes;
            m.games += d.games;
            m.drops += d.drops;
            m.merges += d.merges;
            // A best score is the highest of the days, not their sum.
            m.bestScore = std::max(m.bestScore, d.bestScore);
            AddCounts(m.ads, d.ads);
            m.packetsOffered += d.packetsOffered;
            m.packetsOpened += d.packetsOpened;
            m.moneyCents += d.moneyCents;
            m.gold += d.gold;
            m.bubbles += d.bubbles;
            AddCounts(m.withdrawals, d.withdrawals);
            m.errors += d.errors;
            m.withdrawnCents = Sum(m.withdrawnCents, d.withdrawnCents);
            m.bannerMinutes += d.bannerMinutes;
        }
        for (const auto& [level, at] : d.reachableMin) {
            auto it = std::find_if(m.reachableMin.begin(), m.reachableMin.end(),
                                   [&level = level](const auto& e) { return e.first == level; });
            if (it == m.reachableMin.end()) {
                // Both lists grow together, so index k means the same level in each.
                m.reachableMin.emplace_back(level, std::nullopt);
                m.reachedDay.emplace_back(level, std::nullopt);
                it = m.reachableMin.end() - 1;
            }
            const std::size_t k = static_cast<std::size_t>(it - m.reachableMin.begin());
            // Only the first day that reaches a level counts. If day 1 lasts 20 minutes without it
            // and day 2 reaches it at minute 5, the result is minute 25 on day 2. Reading `d.day`
            // requires it to be set, which ParseSessions checks before merging.
            if (!it->second && at) {
                it->second = offset + *at;
                m.reachedDay[k].second = *d.day;
            }
        }
        for (const TimelineSample& t : d.timeline) {
            // A day's first sample repeats where the day before ended.
            if (!first && t.minute <= 0) continue;
            TimelineSample s = t;
            s.minute += offset;
            s.moneyCents += carried.moneyCents;
            s.gold += carried.gold;
            s.ads += carried.ads;
            // Begins with the earlier days' counts and adds today's, so a kind seen only on an
            // earlier day stays in the running total.
            s.adsByKind = carried.adsByKind;
            AddCounts(s.adsByKind, t.adsByKind);
            s.bannerMinutes = Sum(s.bannerMinutes, carried.bannerMinutes);
            s.withdrawnCents = Sum(s.withdrawnCents, carried.withdrawnCents);
            m.timeline.push_back(s);
        }
        // The last merged sample already includes the days before it, so it replaces the carried
        // totals instead of being added to them.
        if (!m.timeline.empty()) carried = m.timeline.back();
        // Moves on by the full length of the day, which can lie beyond its last sample.
        offset += d.minutes;
        first = false;
    }
    return m;
}

void Price(const Ecpm& ecpm, Session& s) {
    s.revenue = Revenue(ecpm, s.ads, s.bannerMinutes);
    // A sample with neither counts by kind nor banner minutes stays without revenue, so
    // RevenueBand skips it instead of plotting 0.
    for (TimelineSample& t : s.timeline)
        if (!t.adsByKind.empty() || t.bannerMinutes)
            t.revenue = Revenue(ecpm, t.adsByKind, t.bannerMinutes.value_or(0));
}

}  // namespace

double Revenue(const Ecpm& ecpm, const std::vector<std::pair<std::string, double>>& adsByKind,
               double bannerMinutes) {
    // Prices are per thousand, so the sum is divided once at the end. 20 rewarded ads at 50 and 10
    // banner minutes at 2 make 1020, which is 1.02.
    double perThousand = bannerMinutes * ecpm.bannerMinute;
    for (const auto& [kind, n] : adsByKind) {
        // The banner's count is of times it came up; it earns by the minute.
        const double price = kind == "reward"               ? ecpm.rewarded
                             : kind == "interstitial"       ? ecpm.interstitial
                             : kind == "image_interstitial" ? ecpm.imageInterstitial
                             : kind == "splash"             ? ecpm.splash
                                                            : 0;
        perThousand += n * price;
    }
    return perThousand / 1000;
}

bool ParseSessions(const std::vector<SessionLines>& files, const std::string& label,
                   const std::optional<Ecpm>& ecpm, SessionSet& set, std::string* error) {
    // Resets what an earlier use of the same set may have left.
    set.label = label;
    set.sessions.clear();
    set.ecpm = ecpm;
    set.days = false;
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // Remembers where a session came from for error messages. The line is stored from 0 and named
    // from 1.
    struct Where {
        const SessionLines* file;
        std::size_t line;
        std::string Name() const { return file->name + " session line " + std::to_string(line + 1); }
    };
    std::vector<Session> parsed;
    std::vector<Where> where;
    bool anyDay = false, anyWithout = false;
    for (const SessionLines& file : files) {
        for (std::size_t i = 0; i < file.lines.size(); ++i) {
            const std::string& line = file.lines[i];
            // Blank lines are skipped but still counted, so the reported numbers match the file.
            if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
            Session s;
            // The position in the file serves as index unless the line names its own session.
            s.index = static_cast<double>(i);
            std::string why;
            if (!ParseSession(line, s, &why)) return fail(Where{&file, i}.Name() + ": " + why);
            (s.day ? anyDay : anyWithout) = true;
            // `parsed` and `where` grow in step, so one index k finds both a session and its
            // origin.
            parsed.push_back(std::move(s));
            where.push_back({&file, i});
        }
    }
    if (parsed.empty()) return fail(label + ": no session lines");
    // A group must be one kind or the other, since lines with days are merged per player and lines
    // without are not.
    if (anyDay && anyWithout) return fail(label + ": some session lines carry \"day\" and some do not");
    // Session (and day) → the line that has it.
    std::map<std::pair<double, double>, std::size_t> seen;
    for (std::size_t k = 0; k < parsed.size(); ++k) {
        const auto key = std::make_pair(parsed[k].index, parsed[k].day.value_or(0));
        // On a clash emplace keeps the first entry, so `it` leads to the earlier line and the
        // message can name both.
        const auto [it, fresh] = seen.emplace(key, k);
        if (!fresh) {
            std::string what = "session " + IndexText(parsed[k].index);
            if (parsed[k].day) what += " day " + IndexText(*parsed[k].day);
            return fail(what + " is in " + where[it->second].Name() + " and in " + where[k].Name() +
                        " (shards that overlap?)");
        }
    }
    if (anyDay) {
        set.days = true;
        std::map<double, std::vector<Session>> players;  // by index, days in order (the map's)
        // `seen` is ordered by index and then by day, so each player's days arrive in ascending
        // order.
        for (const auto& [key, k] : seen) players[key.first].push_back(parsed[k]);
        for (auto& [index, days] : players) {
            // With duplicates already refused, day d + 1 must stand at position d. Days 1 and 3
            // stop at the second position and report that day 2 is missing.
            for (std::size_t d = 0; d < days.size(); ++d)
                if (*days[d].day != static_cast<double>(d + 1))
                    return fail(label + ": session " + IndexText(index) + " lacks day " +
                                std::to_string(d + 1));
            set.sessions.push_back(MergeDays(days));
        }
    } else {
        set.sessions = std::move(parsed);
        // Shards may arrive in any order; sorting makes the result independent of it.
        std::stable_sort(set.sessions.begin(), set.sessions.end(),
                         [](const Session& x, const Session& y) { return x.index < y.index; });
    }
    // Comes after merging, so a player's revenue covers all days and each sample is priced on its
    // running totals.
    if (ecpm)
        for (Session& s : set.sessions) Price(*ecpm, s);
    return true;
}

}  // namespace brimo::economy
