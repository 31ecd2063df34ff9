/*
 * Builds the replies of the studio console: three static assets compiled into the program, and
 * JSON views assembled afresh on each call. Stored data is read inside Database::run, which blocks
 * until its job is done, so the lambdas can fill locals by reference and the reply is built
 * afterwards. Recent exchanges, refused withdrawals and route figures come from Traffic instead,
 * and the fault history from FaultSwitches. The row helpers turn one record into one JSON object,
 * and dump() serializes the finished document. Two views join both sources: player() merges by
 * time, withdrawals() appends and then sorts.
 */
#include "devserver/ConsoleApi.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "devserver/ConsoleFiles.h"
#include "devserver/PersonalData.h"
#include "devserver/PlayerStore.h"
#include "devserver/RequestFields.h"
#include "devserver/RewardApi.h"
#include "devserver/WithdrawalStore.h"

namespace brimo::devserver {

namespace {

using nlohmann::json;

constexpr std::int64_t kMaxPlayers = 1000;
// Applied twice in player(): to the report query and the exchange lookup, and again to the merged
// list.
constexpr std::size_t kMaxTimeline = 500;
constexpr std::int64_t kMaxOrders = 1000;
constexpr std::size_t kMaxRefused = 200;
// Counted in bytes, not characters.
constexpr std::size_t kMaxErrorText = 4000;

// The library's default handler throws on invalid UTF-8, so a single bad client string would fail
// the whole view.
std::string dump(const json& j) {
    // Client texts that are no UTF-8 are shown with replacement characters, never refused.
    return j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

// With nosniff the browser goes by the declared type, so a wrong one would stop the style sheet or
// script from loading. The policy allows no inline script or style, which is why both must be
// served as files of their own. no-cache lets the browser keep a copy but makes it ask again
// before using it.
HttpReply file(std::string_view body, const char* type) {
    HttpReply r{200, std::string(body), type, 0, {}, {}};
    r.headers = {{"Content-Security-Policy",
                  "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
                  "img-src 'self' data:; base-uri 'none'; form-action 'none'; "
                  "frame-ancestors 'none'"},
                 {"X-Content-Type-Options", "nosniff"},
                 {"X-Frame-Options", "DENY"},
                 {"Referrer-Policy", "no-referrer"},
                 {"Cache-Control", "no-cache"}};
    return r;
}

// For display only: 1234 cents become 12.34. Sums stay in whole cents, as a double cannot hold
// every hundredth exactly.
double yuan(std::int64_t cents) {
    return static_cast<double>(cents) / 100.0;
}

struct WithdrawalCounts {
    std::int64_t money = 0;
    std::int64_t gold = 0;
};

// GROUP BY yields no row for a kind without orders, so the zero defaults of the struct stand for
// it. The stored kind "cash" is counted as money.
WithdrawalCounts withdrawalCounts(Database::Transaction& tx, std::int64_t playerId) {
    auto st = tx.prepare(
        "SELECT kind, COUNT(*) FROM withdrawals WHERE player_id = ?1 GROUP BY kind");
    st.bind(1, playerId);
    WithdrawalCounts c;
    while (st.step()) (st.columnText(0) == "cash" ? c.money : c.gold) = st.columnInt(1);
    return c;
}

// The device is masked here, so callers pass the player with its full identifier. A player with 4
// packets opened who holds another shows 5 granted.
json playerRow(const Player& p, const WithdrawalCounts& w) {
    return {{"id", p.id},
            {"device", PersonalData::maskIdentifier(p.device)},
            {"gamePackage", p.gamePackage},
            {"appVersion", p.appVersion},
            {"channel", p.channel},
            {"money", yuan(p.cents)},
            {"cents", p.cents},
            {"gold", p.gold},
            // A packet is granted only while none is held, and opening takes the held one.
            {"packetsGranted", p.packetsOpened + (p.hasRedPacket ? 1 : 0)},
            {"packetsOpened", p.packetsOpened},
            {"holdsPacket", p.hasRedPacket},
            {"bubblesLeft", p.bubblesLeft},
            {"moneyWithdrawals", w.money},
            {"goldWithdrawals", w.gold},
            {"createdMs", p.createdMs},
            {"lastSeenMs", p.seenMs}};
}

// Latency is kept in microseconds and shown in milliseconds, so 1500 becomes 1.5. The fault key is
// left out when no fault applied, so the page must treat it as optional.
json exchangeRow(const ServedExchange& x) {
    json row = {{"kind", "reward"},
                {"seq", x.seq},
                {"atMs", x.atMs},
                {"path", x.path},
                {"status", x.status},
                {"latencyMs", static_cast<double>(x.latencyUs) / 1000.0},
                {"asked", x.asked},
                {"answered", x.answered()}};
    if (!x.fault.empty()) row["fault"] = x.fault;
    return row;
}

// A stored report as the timeline shows it: the event's own parameters, the login's fields,
// the error's text.
json reportRow(std::int64_t id, const std::string& kind, const std::string& name,
               const std::string& device, std::int64_t atMs, const std::string& body) {
    json row = {{"kind", kind}, {"id", id}, {"atMs", atMs}, {"name", name}, {"device", device}};
    if (kind == "error") {
        // The cut may fall inside a multi-byte character; dump() then replaces the broken bytes.
        row["text"] = body.size() > kMaxErrorText ? body.substr(0, kMaxErrorText) + "..." : body;
        return row;
    }
    // The depth is checked before parsing, so deeply nested client text never reaches the parser.
    // Such text leaves a null value, and invalid JSON a discarded one, as exceptions are turned
    // off; neither is an object, so both are shown as raw text below.
    json parsed = RequestFields::withinDepth(body, RequestFields::kMaxDepth)
                      ? json::parse(body, nullptr, false)
                      : json();
    if (!parsed.is_object()) {
        row["text"] = body;
        return row;
    }
    // An event without extendParams gets an empty object, so params is present either way. Other
    // kinds show the whole parsed body.
    if (kind == "event") {
        row["params"] = parsed.contains("extendParams") ? parsed["extendParams"] : json::object();
        return row;
    }
    row["params"] = parsed;
    return row;
}

// The full request paths offered for faults. RewardApi lists its paths without the "/api/" prefix,
// which is added here; the rest are written out in full.
std::vector<std::string> faultPaths() {
    std::vector<std::string> out;
    for (const auto& p : RewardApi::paths()) out.push_back("/api/" + p);
    for (const char* p : {"/config/cn/GameConfig.json", "/config/en/GameConfig.json",
                          "/report/event", "/report/login", "/MusicError"})
        out.emplace_back(p);
    return out;
}

}  // namespace

// The settings parameter is moved from, so the clock is read through settings_. That relies on
// settings_ being declared before startedMs_ in the class, since members are initialized in
// declaration order.
ConsoleApi::ConsoleApi(Database& db, Traffic& traffic, FaultSwitches& faults, Settings settings)
    : db_(db),
      traffic_(traffic),
      faults_(faults),
      settings_(std::move(settings)),
      startedMs_(settings_.clock ? settings_.clock() : 0) {}

HttpReply ConsoleApi::page() {
    return file(console_files::kHtml, "text/html; charset=utf-8");
}

HttpReply ConsoleApi::style() {
    return file(console_files::kCss, "text/css; charset=utf-8");
}

HttpReply ConsoleApi::script() {
    return file(console_files::kJs, "text/javascript; charset=utf-8");
}

HttpReply ConsoleApi::players() {
    json rows = json::array();
    // Counts the whole table, so it can exceed the number of rows sent when the list is cut at
    // kMaxPlayers. Both queries run in one job and so see the same state.
    std::int64_t total = 0;
    db_.run([&](Database::Transaction& tx) {
        auto count = tx.prepare("SELECT COUNT(*) FROM players");
        if (count.step()) total = count.columnInt(0);
        auto st = tx.prepare(
            "SELECT id, device, game_package, app_version, channel, cents, gold, has_red_packet, "
            "packets_opened, bubbles_left, created_ms, seen_ms, "
            "(SELECT COUNT(*) FROM withdrawals w WHERE w.player_id = p.id AND w.kind = 'cash'), "
            "(SELECT COUNT(*) FROM withdrawals w WHERE w.player_id = p.id AND w.kind = 'gold') "
            "FROM players p ORDER BY id DESC LIMIT ?1");
        st.bind(1, kMaxPlayers);
        while (st.step()) {
            // The column numbers follow the SELECT list and must change with it. Fields that are
            // not selected keep their defaults.
            Player p;
            p.id = st.columnInt(0);
            p.device = st.columnText(1);
            p.gamePackage = st.columnText(2);
            p.appVersion = st.columnText(3);
            p.channel = st.columnText(4);
            p.cents = st.columnInt(5);
            p.gold = st.columnInt(6);
            p.hasRedPacket = st.columnInt(7) != 0;
            p.packetsOpened = st.columnInt(8);
            p.bubblesLeft = static_cast<int>(st.columnInt(9));
            p.createdMs = st.columnInt(10);
            p.seenMs = st.columnInt(11);
            // Columns 12 and 13 are the two subquery counts, in the order of the fields of
            // WithdrawalCounts: money, then gold.
            rows.push_back(playerRow(p, {st.columnInt(12), st.columnInt(13)}));
        }
    });
    return HttpReply::json(dump({{"total", total}, {"players", rows}}));
}

HttpReply ConsoleApi::player(std::int64_t id) {
    std::optional<Player> found;
    WithdrawalCounts counts;
    json reports = json::array();  // newest first
    db_.run([&](Database::Transaction& tx) {
        found = PlayerStore(tx).findById(id);
        // Leaves the job early with found empty; the 404 is made outside, once run() has returned.
        if (!found) return;
        counts = withdrawalCounts(tx, id);
        // Reports name their player by the tracker's "playerId"; error reports carry only the
        // (masked) device of the tracker, which the player's own events name.
        auto st = tx.prepare(
            "SELECT id, kind, name, device, received_ms, body FROM reports "
            "WHERE player_id = ?1 OR (player_id = '' AND device <> '' AND device IN "
            "(SELECT device FROM reports WHERE player_id = ?1 AND device <> '')) "
            "ORDER BY id DESC LIMIT ?2");
        // The id is bound as text because reports.player_id is a TEXT column. DESC with the limit
        // keeps the latest reports, not the first ones.
        st.bind(1, std::to_string(id)).bind(2, static_cast<std::int64_t>(kMaxTimeline));
        while (st.step())
            reports.push_back(reportRow(st.columnInt(0), st.columnText(1), st.columnText(2),
                                        st.columnText(3), st.columnInt(4), st.columnText(5)));
    });
    if (!found) return HttpReply::text(404, "no such player\n");

    // Looked up with the full device identifier, not the masked one that the reply shows.
    const auto exchanges = traffic_.exchangesOf(id, found->device, kMaxTimeline);
    // Both lists are in arrival order; merged by time, an exchange goes first within one
    // millisecond.
    json timeline = json::array();
    auto x = exchanges.begin();
    // The reports were read newest first, so walking them backwards gives the oldest first, like
    // the exchanges.
    auto r = reports.rbegin();
    while (x != exchanges.end() || r != reports.rend()) {
        // The order of the tests keeps either end from being dereferenced: with the reports used
        // up, the loop condition guarantees an exchange. Exchanges at 10 and 30 with reports at 10
        // and 20 come out as exchange 10, report 10, report 20, exchange 30.
        if (r == reports.rend() ||
            (x != exchanges.end() && (*x)->atMs <= (*r)["atMs"].get<std::int64_t>()))
            timeline.push_back(exchangeRow(**x++));
        else
            timeline.push_back(*r++);
    }
    // The oldest entries are at the front and go first: 500 reports and 200 exchanges make 700, of
    // which the first 200 are dropped.
    if (timeline.size() > kMaxTimeline)
        timeline.erase(timeline.begin(),
                       timeline.begin() + static_cast<std::ptrdiff_t>(timeline.size() - kMaxTimeline));
    return HttpReply::json(
        dump({{"player", playerRow(*found, counts)}, {"timeline", std::move(timeline)}}));
}

HttpReply ConsoleApi::withdrawals() {
    std::vector<Withdrawal> orders;
    db_.run([&](Database::Transaction& tx) { orders = WithdrawalStore(tx).all(kMaxOrders); });
    json rows = json::array();
    for (const auto& w : orders) {
        // The table's kind "cash" is called "money" towards the page. The amount is in cents for
        // that kind and in gold otherwise, hence the two keys below.
        json row = {{"state", "accepted"},     {"uuid", w.uuid},
                    {"playerId", w.playerId},  {"kind", w.kind == "cash" ? "money" : "gold"},
                    {"atMs", w.createdMs},     {"realName", w.nameMasked},
                    {"account", w.accountMasked}, {"phoneNumber", w.phoneMasked}};
        if (w.kind == "cash")
            row["money"] = yuan(w.amount);
        else
            row["gold"] = w.amount;
        rows.push_back(std::move(row));
    }
    for (const auto& x : traffic_.refusedWithdrawals(kMaxRefused)) {
        // The path alone tells the kind here; any other refused path counts as gold.
        const bool money = x->path == "/api/cash/trigger/v2";
        json row = {{"state", "refused"},       {"playerId", x->playerId},
                    {"kind", money ? "money" : "gold"}, {"atMs", x->atMs},
                    {"status", x->status}};
        // The amount is passed on as the client sent it, without conversion from cents, and is
        // left out if the request had none. A gold row shows the configured limit instead of a
        // value from the request.
        if (money && x->asked.contains("cashNum")) row["money"] = x->asked["cashNum"];
        if (!money) row["gold"] = settings_.economy.goldCashLimit;
        // The reason is the TIP of an object answer, else the answer itself if it is a string,
        // else empty.
        const auto answered = x->answered();
        if (answered.is_object() && answered.contains("TIP"))
            row["reason"] = answered["TIP"];
        else
            row["reason"] = answered.is_string() ? answered : json("");
        if (!x->fault.empty()) row["fault"] = x->fault;
        rows.push_back(std::move(row));
    }
    // Needed because refused rows were appended after the accepted ones. Being stable, it keeps
    // accepted before refused within one millisecond. Every row must carry atMs, as reading a
    // missing key of a const object is undefined.
    std::stable_sort(rows.begin(), rows.end(), [](const json& a, const json& b) {
        return a["atMs"].get<std::int64_t>() > b["atMs"].get<std::int64_t>();
    });
    return HttpReply::json(dump({{"withdrawals", rows}}));
}

HttpReply ConsoleApi::faults() {
    json history = json::array();
    for (const auto& r : faults_.history()) {
        // Only an armed fault has firings left: one set for 3 that fired once shows 2, while in
        // any other state it shows 0 whatever the count.
        json row = {{"path", r.fault.path},
                    {"kind", FaultSwitches::name(r.fault.kind)},
                    {"count", r.fault.count},
                    {"fired", r.fired},
                    {"left", r.state == FaultRecord::State::Armed ? r.fault.count - r.fired : 0},
                    {"state", FaultSwitches::name(r.state)},
                    {"setMs", r.setMs},
                    {"lastFiredMs", r.lastFiredMs}};
        if (r.fault.kind == FaultKind::Delay) row["delayMs"] = r.fault.delayMs;
        history.push_back(std::move(row));
    }
    return HttpReply::json(dump({{"paths", faultPaths()},
                                 {"kinds", {"http500", "delay", "empty", "malformed", "tips"}},
                                 {"history", history}}));
}

HttpReply ConsoleApi::economy() {
    json routes = json::array();
    for (const auto& f : traffic_.figures())
        routes.push_back({{"route", f.route},
                          {"requests", f.requests},
                          {"ok", f.ok},
                          {"clientErrors", f.clientErrors},
                          {"serverErrors", f.serverErrors},
                          {"faults", f.faults},
                          {"p50Ms", f.p50Ms},
                          {"p99Ms", f.p99Ms},
                          {"maxMs", f.maxMs}});
    // The economy's JSON text is parsed again so that it nests as an object rather than as a
    // quoted string. startedMs and nowMs come from the same clock, so the page can subtract them;
    // without a clock both are 0.
    return HttpReply::json(dump({{"economy", json::parse(settings_.economy.toJson())},
                                 {"seed", settings_.seed},
                                 {"clientClock", settings_.clientClock},
                                 {"startedMs", startedMs_},
                                 {"nowMs", settings_.clock ? settings_.clock() : 0},
                                 {"routes", routes}}));
}

}  // namespace brimo::devserver
