/*
 * Compares the final balances in each session line, the game's against the server's, and describes
 * the sessions where they differ. Each line is parsed on its own, the game's figures are put into
 * words first, and the comparison then allows for money and gold that one side cannot know of yet.
 * Nothing is thrown for a malformed line; it is passed over.
 */
#include "economy/BalanceCheck.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace brimo::economy {

namespace {

using nlohmann::json;

// The sign is printed apart, because integer division drops it for small amounts: -5 cents gives 0
// yuan and 5 cents, shown as "-0.05".
std::string Yuan(long long cents) {
    char text[40];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", std::llabs(cents) / 100,
                  std::llabs(cents) % 100);
    return text;
}

// A missing key, or a value that is not an integer, counts as 0.
long long Whole(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<long long>() : 0;
}

}  // namespace

std::vector<std::string> BalanceMismatches(const std::vector<std::string>& lines,
                                           const std::string& label) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const json line = json::parse(lines[i], nullptr, false);
        // Text that does not parse yields a discarded value, which is no object, so it is skipped
        // here too.
        if (!line.is_object() || !line.contains("balances")) continue;
        const json& balances = line["balances"];
        const json game = balances.is_object() ? balances.value("game", json::object()) : json();
        const json server = balances.is_object() ? balances.value("server", json()) : json();
        const long long session = line.contains("session") && line["session"].is_number_integer()
                                      ? line["session"].get<long long>()
                                      : static_cast<long long>(i);
        std::string name = label + " session " + std::to_string(session);
        if (line.contains("seed") && line["seed"].is_number_integer())
            name += " (seed " + std::to_string(line["seed"].get<long long>()) + ")";
        const long long cents = Whole(game, "money_cents"), gold = Whole(game, "gold");
        const long long onItsWay = Whole(game, "money_on_its_way");
        const long long unreported = Whole(game, "gold_not_reported");
        std::string shown = "game " + Yuan(cents) + " yuan";
        if (onItsWay != 0) shown += " (" + Yuan(onItsWay) + " on its way)";
        shown += ", " + std::to_string(gold) + " gold";
        if (unreported != 0) shown += " (" + std::to_string(unreported) + " not reported yet)";
        if (!server.is_object()) {
            out.push_back(name + ": " + shown + "; the server's balances were not read");
            continue;
        }
        const long long serverCents = Whole(server, "money_cents");
        const long long serverGold = Whole(server, "gold");
        // With 170 gold in the game and 10 not reported, the server must hold exactly 160; money
        // on its way is added to the game's side instead.
        if (serverCents != cents + onItsWay || serverGold != gold - unreported)
            out.push_back(name + ": " + shown + "; server " + Yuan(serverCents) + " yuan, " +
                          std::to_string(serverGold) + " gold");
    }
    return out;
}

}  // namespace brimo::economy
