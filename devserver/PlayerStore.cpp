/*
 * Maps players between table rows and Player values inside the caller's transaction. resolve()
 * finds the row for a request or creates it, then updates only the copy it returns; those updates
 * reach the table through a later save(). The reads share one column list and one row decoder,
 * while save() has its own parameter numbering, so a new column has to be added in each of these
 * places.
 */
#include "devserver/PlayerStore.h"

#include <nlohmann/json.hpp>

namespace brimo::devserver {

namespace {

// readRow() reads by position, so this order must match its indexes; a column inserted in the
// middle shifts all later ones.
constexpr const char* kColumns =
    "id, device, game_package, app_version, channel, cents, gold, has_red_packet, "
    "last_grant_ms, packets_opened, bubble_day, bubbles_left, gold_list, created_ms, seen_ms, "
    "gold_list_ms, gold_next_ms";

Player readRow(const Statement& row) {
    Player p;
    p.id = row.columnInt(0);
    p.device = row.columnText(1);
    p.gamePackage = row.columnText(2);
    p.appVersion = row.columnText(3);
    p.channel = row.columnText(4);
    p.cents = row.columnInt(5);
    p.gold = row.columnInt(6);
    p.hasRedPacket = row.columnInt(7) != 0;
    p.lastGrantMs = row.columnInt(8);
    p.packetsOpened = row.columnInt(9);
    p.bubbleDay = row.columnInt(10);
    p.bubblesLeft = static_cast<int>(row.columnInt(11));
    // The column is only ever written by save(); a damaged value costs the player one list.
    const auto list = nlohmann::json::parse(row.columnText(12), nullptr, false);
    // A parse failure gives a discarded value, which is no array, so the list stays empty;
    // elements that are no integers are dropped one by one.
    if (list.is_array())
        for (const auto& v : list)
            if (v.is_number_integer()) p.goldList.push_back(v.get<std::int64_t>());
    p.createdMs = row.columnInt(13);
    p.seenMs = row.columnInt(14);
    p.goldListMs = row.columnInt(15);
    p.goldNextMs = row.columnInt(16);
    return p;
}

std::optional<Player> one(Statement& st) {
    if (!st.step()) return std::nullopt;
    return readRow(st);
}

}  // namespace

std::optional<Player> PlayerStore::findById(std::int64_t id) {
    auto st = tx_.prepare(std::string("SELECT ") + kColumns + " FROM players WHERE id = ?1");
    st.bind(1, id);
    return one(st);
}

std::optional<Player> PlayerStore::findByDevice(std::string_view device) {
    auto st = tx_.prepare(std::string("SELECT ") + kColumns + " FROM players WHERE device = ?1");
    st.bind(1, device);
    return one(st);
}

// The new id is one past the highest, but at least kFirstId: an empty table gives 100001, a
// highest id of 100007 gives 100008. Columns not named here are filled by the table, so the row is
// read back instead of being built from the arguments.
Player PlayerStore::create(std::string_view device, std::string_view gamePackage,
                           std::int64_t nowMs) {
    auto st = tx_.prepare(
        "INSERT INTO players (id, device, game_package, created_ms, seen_ms) "
        "VALUES ((SELECT MAX(COALESCE(MAX(id) + 1, ?1), ?1) FROM players), ?2, ?3, ?4, ?4)");
    st.bind(1, kFirstId).bind(2, device).bind(3, gamePackage).bind(4, nowMs);
    st.run();
    return *findByDevice(device);
}

Player PlayerStore::resolve(std::int64_t userId, std::string_view device,
                            std::string_view gamePackage, std::int64_t nowMs) {
    std::optional<Player> found;
    if (userId > 0) {
        found = findById(userId);
        if (found && found->device != device) found.reset();
    }
    // A userId of zero or less, an unknown id and another device's id all fall back to the
    // device's own player.
    if (!found) found = findByDevice(device);
    Player player = found ? *found : create(device, gamePackage, nowMs);
    player.gamePackage = std::string(gamePackage);
    player.seenMs = nowMs;
    return player;
}

// Leaves device and created_ms alone, so they keep what create() wrote. An id without a row
// matches nothing, and the update then changes no row.
void PlayerStore::save(const Player& p) {
    auto st = tx_.prepare(
        "UPDATE players SET game_package = ?2, app_version = ?3, channel = ?4, cents = ?5, "
        "gold = ?6, has_red_packet = ?7, last_grant_ms = ?8, packets_opened = ?9, "
        "bubble_day = ?10, bubbles_left = ?11, gold_list = ?12, seen_ms = ?13, gold_list_ms = ?14, "
        "gold_next_ms = ?15 WHERE id = ?1");
    st.bind(1, p.id)
        .bind(2, p.gamePackage)
        .bind(3, p.appVersion)
        .bind(4, p.channel)
        .bind(5, p.cents)
        .bind(6, p.gold)
        .bind(7, std::int64_t{p.hasRedPacket ? 1 : 0})
        .bind(8, p.lastGrantMs)
        .bind(9, p.packetsOpened)
        .bind(10, p.bubbleDay)
        .bind(11, std::int64_t{p.bubblesLeft})
        .bind(12, nlohmann::json(p.goldList).dump())
        .bind(13, p.seenMs)
        .bind(14, p.goldListMs)
        .bind(15, p.goldNextMs);
    st.run();
}

std::vector<Player> PlayerStore::all() {
    auto st = tx_.prepare(std::string("SELECT ") + kColumns + " FROM players ORDER BY id");
    std::vector<Player> players;
    while (st.step()) players.push_back(readRow(st));
    return players;
}

}  // namespace brimo::devserver
