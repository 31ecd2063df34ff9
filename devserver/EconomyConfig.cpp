/*
 * Turns JSON text into a checked set of economy numbers and writes such a set back as JSON.
 * Loading starts from the built-in defaults, refuses unknown keys, overwrites the fields whose
 * keys are present, and compares the paired limits last. The first problem throws
 * std::invalid_argument, so a caller never receives a half-applied configuration. The writer also
 * supplies the list of known keys, which ties the two directions together.
 */
#include "devserver/EconomyConfig.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace brimo::devserver {

namespace {

using nlohmann::json;

[[noreturn]] void bad(const std::string& key, const std::string& why) {
    throw std::invalid_argument("economy: \"" + key + "\" " + why);
}

// A missing key leaves `out` at its default, and `out` is written only after every check has
// passed. An unsigned value too large for 64 signed bits turns negative in the conversion and then
// fails the minimum, which relies on the callers passing minimums of zero or more.
void readInt(const json& j, const char* key, std::int64_t& out, std::int64_t min,
             std::int64_t max) {
    if (!j.contains(key)) return;
    const auto& v = j.at(key);
    if (!v.is_number_integer()) bad(key, "must be an integer");
    const auto n = v.get<std::int64_t>();
    if (n < min || n > max)
        bad(key, "must be between " + std::to_string(min) + " and " + std::to_string(max));
    out = n;
}

// The current value goes in through `wide`, so a missing key hands the default back unchanged. The
// narrowing cast loses nothing because the result lies between two int bounds.
void readInt(const json& j, const char* key, int& out, int min, int max) {
    std::int64_t wide = out;
    readInt(j, key, wide, min, max);
    out = static_cast<int>(wide);
}

void readDouble(const json& j, const char* key, double& out, double min, double max) {
    if (!j.contains(key)) return;
    const auto& v = j.at(key);
    if (!v.is_number()) bad(key, "must be a number");
    const auto d = v.get<double>();
    // Put as a negated "inside the range" test so that NaN, which fails every comparison, would be
    // refused too.
    if (!(d >= min && d <= max))
        bad(key, "must be between " + std::to_string(min) + " and " + std::to_string(max));
    out = d;
}

void readString(const json& j, const char* key, std::string& out) {
    if (!j.contains(key)) return;
    if (!j.at(key).is_string()) bad(key, "must be a string");
    out = j.at(key).get<std::string>();
}

// Small enough to leave room for sums: a signed 64-bit integer holds about nine million amounts of
// this size.
constexpr std::int64_t kBig = 1'000'000'000'000;

}  // namespace

EconomyConfig EconomyConfig::fromJson(std::string_view text) {
    // With exceptions off, broken JSON yields a discarded value, which is no object either, so
    // both cases end in the same error.
    const auto j = json::parse(text, nullptr, false);
    if (!j.is_object()) throw std::invalid_argument("economy: not a JSON object");

    EconomyConfig c;
    // The defaults written out serve as the list of known keys. A new field therefore needs a line
    // in toJson() as well as a read below; without the former its key is refused here.
    const auto defaults = json::parse(c.toJson());
    for (const auto& [key, value] : j.items())
        if (!defaults.contains(key)) bad(key, "is not a setting");

    readString(j, "variant", c.variant);
    if (c.variant != "domestic" && c.variant != "abroad")
        bad("variant", "must be \"domestic\" or \"abroad\"");
    readInt(j, "cashLimit", c.cashLimit, 1, 1'000'000);
    readInt(j, "newPlayerCents", c.newPlayerCents, 0, kBig);
    readInt(j, "minGrantIntervalMs", c.minGrantIntervalMs, 0, kBig);
    readDouble(j, "grantProbability", c.grantProbability, 0, 1);
    readDouble(j, "newPlayerGrantProbability", c.newPlayerGrantProbability, 0, 1);
    readInt(j, "firstPacketMinCents", c.firstPacketMinCents, 0, kBig);
    readInt(j, "firstPacketMaxCents", c.firstPacketMaxCents, 0, kBig);
    readDouble(j, "packetShare", c.packetShare, 0, 1);
    // Staying below 1 keeps the varied share above zero: at 0.99 the lowest factor is 0.01.
    readDouble(j, "packetJitter", c.packetJitter, 0, 0.99);
    readInt(j, "minPacketCents", c.minPacketCents, 0, kBig);
    readInt(j, "maxPacketCents", c.maxPacketCents, 0, kBig);
    readInt(j, "goldListLength", c.goldListLength, 1, 1000);
    readInt(j, "goldIntervalMs", c.goldIntervalMs, 0, 86'400'000);
    if (j.contains("goldAmounts")) {
        const auto& list = j.at("goldAmounts");
        if (!list.is_array() || list.empty()) bad("goldAmounts", "must be a non-empty array");
        // A given list replaces the default amounts instead of adding to them.
        c.goldAmounts.clear();
        // Bounded like every other amount, so balances built from them cannot overflow.
        auto fits = [](const json& v) {
            // The parser stores non-negative integers as unsigned, so these are compared before
            // any conversion to a signed type.
            if (v.is_number_unsigned())
                return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(kBig);
            return v.is_number_integer() && v.get<std::int64_t>() >= 0 &&
                   v.get<std::int64_t>() <= kBig;
        };
        for (const auto& v : list) {
            if (!fits(v))
                bad("goldAmounts", "must hold integers between 0 and " + std::to_string(kBig));
            c.goldAmounts.push_back(v.get<std::int64_t>());
        }
    }
    readInt(j, "bubblesPerDay", c.bubblesPerDay, 0, 100000);
    readInt(j, "bubbleGoldMin", c.bubbleGoldMin, 0, kBig);
    readInt(j, "bubbleGoldMax", c.bubbleGoldMax, 0, kBig);
    readInt(j, "goldCashLimit", c.goldCashLimit, 1, kBig);
    readDouble(j, "tipsProbability", c.tipsProbability, 0, 1);
    readString(j, "tipsMessage", c.tipsMessage);

    // Pairs are compared after all keys are read, so a value set alone meets the other's default:
    // firstPacketMinCents of 60 by itself is refused against the default maximum of 50.
    if (c.firstPacketMinCents > c.firstPacketMaxCents)
        bad("firstPacketMinCents", "must not exceed firstPacketMaxCents");
    if (c.minPacketCents > c.maxPacketCents)
        bad("minPacketCents", "must not exceed maxPacketCents");
    if (c.bubbleGoldMin > c.bubbleGoldMax) bad("bubbleGoldMin", "must not exceed bubbleGoldMax");
    return c;
}

EconomyConfig EconomyConfig::fromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::invalid_argument("economy: cannot read " + file.string());
    // An empty file gives empty text, which fromJson refuses as not being a JSON object.
    std::ostringstream text;
    text << in.rdbuf();
    return fromJson(text.str());
}

// The result can be given back to fromJson. The JSON object sorts its keys, so the order of these
// assignments does not show in the output.
std::string EconomyConfig::toJson() const {
    json j = json::object();
    j["variant"] = variant;
    j["cashLimit"] = cashLimit;
    j["newPlayerCents"] = newPlayerCents;
    j["minGrantIntervalMs"] = minGrantIntervalMs;
    j["grantProbability"] = grantProbability;
    j["newPlayerGrantProbability"] = newPlayerGrantProbability;
    j["firstPacketMinCents"] = firstPacketMinCents;
    j["firstPacketMaxCents"] = firstPacketMaxCents;
    j["packetShare"] = packetShare;
    j["packetJitter"] = packetJitter;
    j["minPacketCents"] = minPacketCents;
    j["maxPacketCents"] = maxPacketCents;
    j["goldListLength"] = goldListLength;
    j["goldAmounts"] = goldAmounts;
    j["goldIntervalMs"] = goldIntervalMs;
    j["bubblesPerDay"] = bubblesPerDay;
    j["bubbleGoldMin"] = bubbleGoldMin;
    j["bubbleGoldMax"] = bubbleGoldMax;
    j["goldCashLimit"] = goldCashLimit;
    j["tipsProbability"] = tipsProbability;
    j["tipsMessage"] = tipsMessage;
    return j.dump(2);
}

}  // namespace brimo::devserver
