#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace brimo::devserver {

/// The numbers behind the server's economy; every one has a built-in default and can be set by
/// the JSON file given with --economy (keys are the field names; unknown keys are refused).
struct EconomyConfig {
    /// "domestic" asks for an 11-digit phone number on money withdrawals; "abroad" does not.
    std::string variant = "domestic";
    /// Withdrawal limit in whole yuan (or dollars), sent to the client at login.
    std::int64_t cashLimit = 100;

    /// Below this balance a player counts as new (the client opens such packets without an ad).
    std::int64_t newPlayerCents = 50;
    /// A red packet is never granted sooner than this after the previous grant.
    std::int64_t minGrantIntervalMs = 10000;
    double grantProbability = 0.6;
    double newPlayerGrantProbability = 1.0;

    /// The first packet of a player pays a uniform amount in this range.
    std::int64_t firstPacketMinCents = 30;
    std::int64_t firstPacketMaxCents = 50;
    /// Later packets pay this share of the money still missing to the limit, varied by up to
    /// ± `packetJitter` of itself and held within [minPacketCents, maxPacketCents].
    double packetShare = 0.003;
    double packetJitter = 0.25;
    std::int64_t minPacketCents = 1;
    std::int64_t maxPacketCents = 50;

    /// Gold lists hold this many amounts, each drawn from `goldAmounts`.
    int goldListLength = 5;
    std::vector<std::int64_t> goldAmounts{5, 10, 20, 50};
    /// The game pays at most one gold amount per this interval (its `abroad_GoldInterval`), so
    /// the server credits no more: amounts reported faster are refused. 0 switches it off.
    std::int64_t goldIntervalMs = 3000;

    /// Bubbles a player may tap per UTC day, and the gold range one bubble pays.
    int bubblesPerDay = 10;
    std::int64_t bubbleGoldMin = 100;
    std::int64_t bubbleGoldMax = 500;

    /// Gold taken by one gold withdrawal; the client asks for it at this balance.
    std::int64_t goldCashLimit = 1000000;

    /// Chance that a reward request is answered with a "TIPS" message instead (0 = never).
    double tipsProbability = 0.0;
    std::string tipsMessage = "服务器繁忙，请稍后再试";

    bool abroad() const { return variant == "abroad"; }

    /// Starts from the defaults and applies the keys of `text`; throws std::invalid_argument
    /// naming the offending key.
    static EconomyConfig fromJson(std::string_view text);
    static EconomyConfig fromFile(const std::filesystem::path& file);
    /// Every key with its value, pretty-printed.
    std::string toJson() const;
};

}  // namespace brimo::devserver
