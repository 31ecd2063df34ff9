/*
 * Turns parsed sessions into the numbers behind the table and the chart. Figures builds the list
 * of rows as named getters, taking its ad kinds, currencies and levels from the sessions it is
 * given, and Summarise then runs one getter over one set. The cents functions build on one
 * another, and a missing input makes the whole result missing instead of zero. The band functions
 * pool timeline samples of many sessions under the same minute or interval and reduce each pool to
 * percentiles. Revenue is only read here, so the sets must be priced before they arrive.
 */
#include "economy/report/Figures.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <type_traits>

namespace brimo::economy {
namespace {

double TotalAds(const Session& s) {
    double total = 0;
    for (const auto& [kind, n] : s.ads) total += n;
    return total;
}

// "<currency> <amount>" split in two; a level of another form keeps its whole name.
std::pair<std::string, double> SplitLevel(const std::string& level) {
    // The last space is the separator, so a currency name may itself hold spaces: "red packet 5"
    // gives "red packet" and 5.
    const auto space = level.rfind(' ');
    if (space == std::string::npos) return {level, 0.0};
    char* end = nullptr;
    const std::string amount = level.substr(space + 1);
    const double v = std::strtod(amount.c_str(), &end);
    // The whole remainder must be a number. "money 0.3" splits into "money" and 0.3, while "money
    // 3x" and "money " keep their full text with amount 0.
    if (end == amount.c_str() || *end != '\0') return {level, 0.0};
    return {level.substr(0, space), v};
}

// When T is itself an optional the result has two layers: the outer one says whether the key is
// listed, the inner one whether it has a value.
template <class T>
std::optional<T> Find(const std::vector<std::pair<std::string, T>>& entries, const std::string& key) {
    for (const auto& [k, v] : entries)
        if (k == key) return v;
    return std::nullopt;
}

// The keys of either set in the order the lines first name them.
template <class Get>
std::vector<std::string> Keys(const std::vector<const SessionSet*>& sets, Get get) {
    std::vector<std::string> keys;
    // The set only answers whether a key was met before; the vector keeps the order.
    std::set<std::string> seen;
    for (const SessionSet* set : sets) {
        for (const Session& s : set->sessions)
            for (const auto& entry : get(s))
                if (seen.insert(entry.first).second) keys.push_back(entry.first);
    }
    return keys;
}

// Gives getters whose number is always present the same return type as those that may have none.
std::optional<double> Value(double v) { return v; }

// The map hands over its keys in ascending order, so x comes out rising. A plain key is a sample's
// minute; a pair is an interval, and its end goes to `until`.
template <class Key>
Band Percentiles(const std::map<Key, std::vector<double>>& byX) {
    Band band;
    for (const auto& [key, values] : byX) {
        // Must be decided at compile time, because a double has no `first` or `second`.
        if constexpr (std::is_same_v<Key, double>) {
            band.x.push_back(key);
        } else {
            band.x.push_back(key.first);
            band.until.push_back(key.second);
        }
        // Dereferencing needs a non-empty group. The callers create a group only while pushing a
        // value into it.
        band.p10.push_back(*Percentile(values, 10));
        band.median.push_back(*Percentile(values, 50));
        band.p90.push_back(*Percentile(values, 90));
    }
    return band;
}

}  // namespace

std::optional<double> WithdrawnCents(const Session& s) {
    return s.withdrawnCents;
}

std::optional<double> EndBalanceCents(const Session& s) {
    // Without a withdrawn amount the balance is unknown, which is not the same as nothing
    // withdrawn.
    if (!s.withdrawnCents) return std::nullopt;
    return s.moneyCents - *s.withdrawnCents;
}

std::optional<double> WithdrawableCents(const Session& s) {
    const std::optional<double> balance = EndBalanceCents(s);
    if (!balance) return std::nullopt;
    std::optional<double> lowest;
    // Each listed level counts, whether or not the session reached it, since only its amount
    // matters here.
    for (const auto& [level, at] : s.reachableMin) {
        const auto [currency, yuan] = SplitLevel(level);
        if (currency == "money" && yuan > 0 && (!lowest || yuan < *lowest)) lowest = yuan;
    }
    // The level is in yuan and the balance in cents, hence the 100. With a lowest level of 0.3, a
    // balance of 50 cents passes 30 and is returned whole, while 20 cents gives 0. With no money
    // level the result is 0 too.
    return lowest && *balance >= *lowest * 100 ? *balance : 0.0;
}

std::optional<double> MarginAfterWithdrawals(const Session& s) {
    if (!s.revenue || !s.withdrawnCents) return std::nullopt;
    return *s.revenue - *s.withdrawnCents / 100;
}

std::optional<double> MarginIfWithdrawn(const Session& s) {
    const std::optional<double> margin = MarginAfterWithdrawals(s);
    const std::optional<double> withdrawable = WithdrawableCents(s);
    if (!margin || !withdrawable) return std::nullopt;
    // Revenue of 2 yuan with 30 cents withdrawn and 50 withdrawable leaves 2 - 0.3 - 0.5 = 1.2.
    return *margin - *withdrawable / 100;
}

std::vector<Figure> Figures(const SessionSet& a, const SessionSet* b) {
    std::vector<const SessionSet*> sets{&a};
    if (b) sets.push_back(b);
    return Figures(sets);
}

std::vector<Figure> Figures(const std::vector<const SessionSet*>& sets) {
    std::vector<Figure> f;
    // The getter it stores copies the member pointer and not the reference to f, so it can outlive
    // this function.
    auto plain = [&f](std::string name, Unit unit, double Session::* field) {
        f.push_back({std::move(name), unit, [field](const Session& s) { return Value(s.*field); }});
    };
    plain("minutes played", Unit::Minutes, &Session::minutes);
    plain("games", Unit::Count, &Session::games);
    plain("drops", Unit::Count, &Session::drops);
    plain("merges", Unit::Count, &Session::merges);
    plain("best score", Unit::Count, &Session::bestScore);
    for (const std::string& kind : Keys(sets, [](const Session& s) -> const auto& { return s.ads; })) {
        f.push_back({"ads: " + kind, Unit::Count, [kind](const Session& s) {
                         // A session without this kind counts as 0 and stays in the percentiles,
                         // unlike a figure that returns nothing.
                         return Value(Find(s.ads, kind).value_or(0.0));
                     }});
    }
    f.push_back({"ads per minute", Unit::Rate, [](const Session& s) -> std::optional<double> {
                     if (s.minutes <= 0) return std::nullopt;
                     return TotalAds(s) / s.minutes;
                 }});
    plain("packets offered", Unit::Count, &Session::packetsOffered);
    plain("packets opened", Unit::Count, &Session::packetsOpened);
    f.push_back({"money (yuan)", Unit::Yuan, [](const Session& s) { return Value(s.moneyCents / 100.0); }});
    plain("gold", Unit::Count, &Session::gold);
    plain("bubbles", Unit::Count, &Session::bubbles);
    for (const std::string& currency : Keys(sets, [](const Session& s) -> const auto& { return s.withdrawals; })) {
        f.push_back({"withdrawals: " + currency, Unit::Count, [currency](const Session& s) {
                         return Value(Find(s.withdrawals, currency).value_or(0.0));
                     }});
    }
    // Revenue against payouts: what the ads earned, what went out and what is owed.
    auto any = [&sets](auto has) {
        for (const SessionSet* set : sets)
            for (const Session& s : set->sessions)
                if (has(*set, s)) return true;
        return false;
    };
    auto yuan = [](std::optional<double> cents) -> std::optional<double> {
        if (!cents) return std::nullopt;
        return *cents / 100;
    };
    // One session with the amount is enough for the rows; sessions without it return nothing and
    // are left out by Summarise.
    if (any([](const SessionSet&, const Session& s) { return s.withdrawnCents.has_value(); })) {
        f.push_back({"withdrawn (yuan)", Unit::Yuan, [yuan](const Session& s) { return yuan(WithdrawnCents(s)); }});
        f.push_back({"balance at the end (yuan)", Unit::Yuan,
                     [yuan](const Session& s) { return yuan(EndBalanceCents(s)); }});
    }
    if (any([](const SessionSet& set, const Session&) { return set.ecpm.has_value(); })) {
        f.push_back({"ad revenue (yuan)", Unit::Yuan, [](const Session& s) { return s.revenue; }});
        f.push_back({"margin: revenue - withdrawn (yuan)", Unit::Yuan, MarginAfterWithdrawals});
        f.push_back({"margin: revenue - withdrawn - withdrawable (yuan)", Unit::Yuan, MarginIfWithdrawn});
    }
    // Levels by currency in the order the lines first name them, then by amount: "money 0.3"
    // before "money 1" before "money 10".
    std::vector<std::string> levels = Keys(sets, [](const Session& s) -> const auto& { return s.reachableMin; });
    // A currency's position in this list is its rank in the sort below.
    std::vector<std::string> currencies;
    for (const std::string& level : levels) {
        const std::string currency = SplitLevel(level).first;
        if (std::find(currencies.begin(), currencies.end(), currency) == currencies.end())
            currencies.push_back(currency);
    }
    // Currency rank decides first and the amount only within one currency. Sorting by text instead
    // would put "money 10" before "money 2".
    std::stable_sort(levels.begin(), levels.end(), [&currencies](const std::string& x, const std::string& y) {
        const auto sx = SplitLevel(x), sy = SplitLevel(y);
        const auto cx = std::find(currencies.begin(), currencies.end(), sx.first) - currencies.begin();
        const auto cy = std::find(currencies.begin(), currencies.end(), sy.first) - currencies.begin();
        if (cx != cy) return cx < cy;
        return sx.second < sy.second;
    });
    for (const std::string& level : levels) {
        auto reached = [level](const Session& s) -> std::optional<double> {
            // Flattens the two layers of Find: an unlisted level and a listed one that was never
            // reached both become nothing.
            return Find(s.reachableMin, level).value_or(std::nullopt);
        };
        // The same getter serves both rows and the unit makes the difference: Minutes takes
        // percentiles over the sessions that got there, Share counts how many did.
        f.push_back({level + " reachable at (min)", Unit::Minutes, reached});
        f.push_back({level + " reached by", Unit::Share, reached});
        if (any([](const SessionSet& set, const Session&) { return set.days; }))
            f.push_back({level + " reached on day", Unit::Count, [level](const Session& s) {
                             return Find(s.reachedDay, level).value_or(std::nullopt);
                         }});
    }
    plain("errors", Unit::Count, &Session::errors);
    return f;
}

Summary Summarise(const Figure& figure, const SessionSet& set) {
    std::vector<double> values;
    for (const Session& s : set.sessions)
        if (auto v = figure.value(s)) values.push_back(*v);
    // Only the presence of a value matters for a share: 3 sessions of 4 give 75. An empty set has
    // no share at all, which also avoids dividing by zero.
    if (figure.unit == Unit::Share) {
        if (set.sessions.empty()) return {};
        return {100.0 * static_cast<double>(values.size()) / static_cast<double>(set.sessions.size()), {}, {}};
    }
    // The order follows the fields of Summary, median first.
    return {Percentile(values, 50), Percentile(values, 10), Percentile(values, 90)};
}

Band MoneyBand(const SessionSet& set) {
    // Samples pool only when their minutes are exactly equal as doubles. A session adds nothing
    // past its last sample, so later points can rest on fewer sessions.
    std::map<double, std::vector<double>> byMinute;
    for (const Session& s : set.sessions)
        for (const TimelineSample& t : s.timeline) byMinute[t.minute].push_back(t.moneyCents / 100.0);
    return Percentiles(byMinute);
}

Band RevenueBand(const SessionSet& set) {
    std::map<double, std::vector<double>> byMinute;
    // A sample without revenue is skipped, not counted as 0, which would drag the band down.
    for (const Session& s : set.sessions)
        for (const TimelineSample& t : s.timeline)
            if (t.revenue) byMinute[t.minute].push_back(*t.revenue);
    return Percentiles(byMinute);
}

Band AdsRateBand(const SessionSet& set) {
    std::map<std::pair<double, double>, std::vector<double>> byMinute;
    for (const Session& s : set.sessions) {
        // Works on neighbouring samples, so it needs the timeline in minute order and `ads` as a
        // running total. A session with fewer than two samples adds nothing.
        for (std::size_t i = 1; i < s.timeline.size(); ++i) {
            const TimelineSample& from = s.timeline[i - 1];
            const TimelineSample& to = s.timeline[i];
            // Two samples at the same minute have no interval between them and would divide by
            // zero.
            if (to.minute <= from.minute) continue;
            // Counts of a single minute are whole numbers, which make a band of 0 to 1 and say
            // little; the rate over the trailing window shows how the pace changes.
            std::size_t start = i - 1;
            // With samples each minute and `to` at 7, start moves back from 6 to 2, since 7 - 2 is
            // still within 5. Running totals of 3 and 13 then give 10 / 5 = 2 ads per minute. If
            // the samples lie further apart than the window, the single interval is used.
            while (start > 0 && to.minute - s.timeline[start - 1].minute <= kAdsRateWindowMinutes)
                --start;
            const TimelineSample& first = s.timeline[start];
            // The averaged rate is filed under the latest interval only, so windows overlap while
            // the intervals on the x axis do not.
            byMinute[{from.minute, to.minute}].push_back((to.ads - first.ads) /
                                                         (to.minute - first.minute));
        }
    }
    return Percentiles(byMinute);
}

}  // namespace brimo::economy
