#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devserver/Database.h"
#include "devserver/EconomyConfig.h"
#include "devserver/FaultSwitches.h"
#include "devserver/HttpReply.h"
#include "devserver/Traffic.h"

namespace brimo::devserver {

/// The studio console: its page, and the read-only JSON each of its views polls. Everything a
/// client sent reaches the page as JSON strings only, which the page writes as text.
/// Device identifiers appear masked, payout details as they were stored (masked).
class ConsoleApi {
  public:
    struct Settings {
        EconomyConfig economy;
        std::uint64_t seed = 0;
        bool clientClock = false;
        std::function<std::int64_t()> clock;
    };

    ConsoleApi(Database& db, Traffic& traffic, FaultSwitches& faults, Settings settings);

    /// GET /admin/, /admin/console.css, /admin/console.js. The page loads nothing else, and its
    /// security policy lets it run no script but its own and be framed by no other page.
    static HttpReply page();
    static HttpReply style();
    static HttpReply script();

    /// The newest players (at most 1000; the order of their ids needs no sort of the table) with
    /// their balances and counters.
    HttpReply players();
    /// One player and its timeline: reward exchanges, tracker events and logins, and error
    /// reports (the latest 500), merged by their times (a request's own clock under
    /// --client-clock); the exchanges keep the order they arrived in, and so do the reports.
    /// 404 for an unknown id.
    HttpReply player(std::int64_t id);
    /// Accepted orders and refused withdrawal requests, newest first.
    HttpReply withdrawals();
    /// The paths a fault can be set on, and every fault set with what it did so far.
    HttpReply faults();
    /// The economy in force and the counters of every route since the server started.
    HttpReply economy();

  private:
    Database& db_;
    Traffic& traffic_;
    FaultSwitches& faults_;
    Settings settings_;
    std::int64_t startedMs_;
};

}  // namespace brimo::devserver
