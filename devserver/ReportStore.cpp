/*
 * Writes reports as rows and reads them back by descending id, so a caller pages by passing the
 * last id it got as `beforeId`. The listing and the count repeat the same filter in their SQL, and
 * the two must change together. Both writes and reads belong to the transaction given at
 * construction, which this code never commits itself.
 */
#include "devserver/ReportStore.h"

namespace brimo::devserver {

void ReportStore::insert(const Report& r) {
    auto st = tx_.prepare(
        "INSERT INTO reports (kind, name, device, player_id, received_ms, body) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    st.bind(1, r.kind)
        .bind(2, r.name)
        .bind(3, r.device)
        .bind(4, r.playerId)
        .bind(5, r.receivedMs)
        .bind(6, r.body);
    st.run();
}

void ReportStore::each(const std::optional<std::string>& kind, std::int64_t limit,
                       std::int64_t beforeId, const std::function<bool(const Report&)>& visit) {
    // A null ?1 makes the kind test true for each row.
    auto st = tx_.prepare(
        "SELECT id, kind, name, device, player_id, received_ms, body FROM reports "
        "WHERE (?1 IS NULL OR kind = ?1) AND id < ?3 ORDER BY id DESC LIMIT ?2");
    if (kind)
        st.bind(1, *kind);
    else
        st.bindNull(1);
    st.bind(2, limit).bind(3, beforeId);
    // Reused for all rows, so `visit` must copy what it keeps.
    Report r;
    while (st.step()) {
        r.id = st.columnInt(0);
        r.kind = st.columnText(1);
        r.name = st.columnText(2);
        r.device = st.columnText(3);
        r.playerId = st.columnText(4);
        r.receivedMs = st.columnInt(5);
        r.body = st.columnText(6);
        if (!visit(r)) break;
    }
}

std::int64_t ReportStore::count(const std::optional<std::string>& kind, std::int64_t limit,
                                std::int64_t beforeId) {
    // The limit sits in the inner query; outside it would cap the single result row instead of the
    // rows counted.
    auto st = tx_.prepare(
        "SELECT COUNT(*) FROM (SELECT 1 FROM reports WHERE (?1 IS NULL OR kind = ?1) AND id < ?3 "
        "LIMIT ?2)");
    if (kind)
        st.bind(1, *kind);
    else
        st.bindNull(1);
    st.bind(2, limit).bind(3, beforeId);
    return st.step() ? st.columnInt(0) : 0;
}

}  // namespace brimo::devserver
