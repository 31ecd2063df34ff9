/*
 * Maps Withdrawal records to rows of the withdrawals table and back. Each method prepares its
 * statement from the caller's transaction, binds its arguments as parameters and steps it. Both
 * queries share kSelect and readRow, which must agree on the column order.
 */
#include "devserver/WithdrawalStore.h"

namespace brimo::devserver {

namespace {

constexpr const char* kSelect =
    "SELECT uuid, player_id, kind, amount, created_ms, name_masked, account_masked, "
    "phone_masked FROM withdrawals ";

// Needs a current row, so step() must just have returned true. Columns count from 0 but parameters
// from 1: the uuid is column 0 here and ?1 in insert.
Withdrawal readRow(const Statement& row) {
    Withdrawal w;
    w.uuid = row.columnText(0);
    w.playerId = row.columnInt(1);
    w.kind = row.columnText(2);
    w.amount = row.columnInt(3);
    w.createdMs = row.columnInt(4);
    w.nameMasked = row.columnText(5);
    w.accountMasked = row.columnText(6);
    w.phoneMasked = row.columnText(7);
    return w;
}

}  // namespace

void WithdrawalStore::insert(const Withdrawal& w) {
    auto st = tx_.prepare(
        "INSERT INTO withdrawals (uuid, player_id, kind, amount, created_ms, name_masked, "
        "account_masked, phone_masked) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    st.bind(1, w.uuid)
        .bind(2, w.playerId)
        .bind(3, w.kind)
        .bind(4, w.amount)
        .bind(5, w.createdMs)
        .bind(6, w.nameMasked)
        .bind(7, w.accountMasked)
        .bind(8, w.phoneMasked);
    st.run();
}

std::optional<Withdrawal> WithdrawalStore::last(std::int64_t playerId, const std::string& kind) {
    // Orders of the same millisecond tie on created_ms; the higher rowid, normally the later
    // insert, then comes first.
    auto st = tx_.prepare(std::string(kSelect) +
                          "WHERE player_id = ?1 AND kind = ?2 "
                          "ORDER BY created_ms DESC, rowid DESC LIMIT 1");
    st.bind(1, playerId).bind(2, kind);
    if (!st.step()) return std::nullopt;
    return readRow(st);
}

std::vector<Withdrawal> WithdrawalStore::all(std::int64_t limit) {
    auto st = tx_.prepare(std::string(kSelect) + "ORDER BY created_ms DESC, rowid DESC LIMIT ?1");
    // SQLite takes a negative limit as no limit.
    st.bind(1, limit);
    std::vector<Withdrawal> out;
    while (st.step()) out.push_back(readRow(st));
    return out;
}

}  // namespace brimo::devserver
