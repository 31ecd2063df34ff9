#pragma once

// The figures the table shows and the chart's curves, gathered from the sessions.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "economy/report/Sessions.h"

namespace brimo::economy {

enum class Unit { Count, Minutes, Yuan, Rate, Share };

struct Figure {
    std::string name;
    Unit unit = Unit::Count;
    // The session's value, or nothing when it has none (a level it never reached).
    std::function<std::optional<double>(const Session&)> value;
};

// Every figure of either set, in the table's order.
std::vector<Figure> Figures(const SessionSet& a, const SessionSet* b);
// Every figure of any of the sets.
std::vector<Figure> Figures(const std::vector<const SessionSet*>& sets);

// Money in cents a session took out through withdrawals; nothing for lines that do not say.
std::optional<double> WithdrawnCents(const Session& s);
// The money a session leaves in the player's balance, in cents: what it paid in less what it
// took out (over all days of a player, who starts with none). This is the game's account; the
// server's balance, once the session lines carry it, belongs here instead.
std::optional<double> EndBalanceCents(const Session& s);
// The end balance when it reaches the lowest money level a withdrawal asks for (which the
// player could take out at once), else 0.
std::optional<double> WithdrawableCents(const Session& s);
// Revenue less money withdrawn; and less the withdrawable balance too (yuan).
std::optional<double> MarginAfterWithdrawals(const Session& s);
std::optional<double> MarginIfWithdrawn(const Session& s);

struct Summary {
    std::optional<double> median, p10, p90;
};
// Percentiles over the sessions that have the figure; a share figure's median is the share
// (0..100) of sessions that have a value.
Summary Summarise(const Figure& figure, const SessionSet& set);

// Per minute of play: the percentiles across sessions of a timeline quantity.
struct Band {
    std::vector<double> x, p10, median, p90;
    // For a rate: where each value's interval ends (it starts at x); empty for samples.
    std::vector<double> until;
};
// Money earned (yuan) at each sampled minute.
Band MoneyBand(const SessionSet& set);
// Minutes over which the ads-per-minute band averages each session's pace.
inline constexpr double kAdsRateWindowMinutes = 5;
// Ads watched per minute at each interval between consecutive samples, averaged over the
// trailing window (shorter at the start of a session).
Band AdsRateBand(const SessionSet& set);
// Estimated ad revenue (yuan) at each sampled minute, for priced samples.
Band RevenueBand(const SessionSet& set);

}  // namespace brimo::economy
