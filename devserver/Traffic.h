#pragma once

#include <httplib.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimo::devserver {

/// How one reward request was answered, as a player's timeline shows it. Never holds payout
/// details: of the request only the numeric fields named in `Traffic::kAskedFields` are kept.
struct ServedExchange {
    std::uint64_t seq = 0;  ///< arrival order among the kept exchanges, from 1
    std::int64_t atMs = 0;  ///< the request's "now" (its client clock when the server reads it)
    std::string path;       ///< "/api/cash/v2"
    int status = 0;
    std::int64_t latencyUs = 0;
    /// The player the server acted for; 0 when the answer came before one was known (a fault,
    /// a refused request, a "TIPS" draw).
    std::int64_t playerId = 0;
    std::string device;  ///< the "deviceudid" header, at most 256 bytes of it
    nlohmann::json asked = nlohmann::json::object();
    /// The reply as sent (the server's own text, which holds no payout details), at most
    /// `Traffic::kMaxReply` bytes of it; read back through `answered()`.
    std::string reply;
    bool replyIsJson = false;
    std::string fault;  ///< the kind of fault that answered or delayed it; empty for none

    /// The reply object; a string when the reply was no JSON object (empty, "TIPS:...", text).
    /// Parsed when asked for, so that serving a request never pays for it.
    nlohmann::json answered() const;
};

/// Latency of the requests on one route since the server started.
struct RouteFigures {
    std::string route;
    std::int64_t requests = 0;
    std::int64_t ok = 0;            ///< 2xx
    std::int64_t clientErrors = 0;  ///< 4xx
    std::int64_t serverErrors = 0;  ///< 5xx
    std::int64_t faults = 0;        ///< answered or delayed by a fault switch
    double p50Ms = 0, p99Ms = 0, maxMs = 0;
};

/// What the server answered since it started: per-route counters with latency percentiles,
/// and the latest reward exchanges for the players' timelines. Memory stays bounded: a
/// fixed histogram per route (routes are the registered patterns, not request paths) and a
/// ring of `keep` exchanges. Safe to use from the worker threads.
class Traffic {
  public:
    static constexpr std::size_t kDefaultKeep = 5000;
    static constexpr std::size_t kMaxReply = 4096;
    /// Request fields the timeline shows: amounts and ids, never names, accounts or phones.
    static constexpr const char* kAskedFields[] = {"userID",   "currentPassedID", "cashNum",
                                                   "useCount", "currentGold",     "cashId"};

    explicit Traffic(std::size_t keep = kDefaultKeep);

    /// Kept exchanges are shared, so that a reader never copies one while holding the lock.
    using Kept = std::shared_ptr<const ServedExchange>;
    class Route;

    /// The route name of a registered pattern: "/api/+cash/v2" is "/api/cash/v2",
    /// "/config/([^/]+)/GameConfig\.json" is "/config/<lang>/GameConfig.json", a number's
    /// group "<id>".
    static std::string routeName(std::string_view pattern);

    /// The counters of a route, made at its registration: counting a request takes no lock.
    Route& route(const std::string& name);
    void count(Route& route, int status, std::int64_t latencyUs, bool fault);
    /// Keeps `x` (its `seq` is assigned here), dropping the oldest beyond the ring's size.
    void keep(ServedExchange x);

    /// Every route served at least once, by name.
    std::vector<RouteFigures> figures() const;
    /// The exchanges of player `playerId`, oldest first, at most the latest `limit`: those the
    /// server acted for it, and those answered before a player was known whose "deviceudid"
    /// was `device`.
    std::vector<Kept> exchangesOf(std::int64_t playerId, std::string_view device,
                                  std::size_t limit) const;
    /// Withdrawal requests the server refused (or that a fault answered), newest first, among
    /// the latest `4 * limit` withdrawal requests kept.
    std::vector<Kept> refusedWithdrawals(std::size_t limit) const;

    /// Times the request being handled on this thread from construction to destruction, then
    /// counts it; with `exchange()` called it is also kept for the timelines.
    class Tap {
      public:
        Tap(Traffic& traffic, Route& route, const httplib::Response& res);
        ~Tap();
        Tap(const Tap&) = delete;
        Tap& operator=(const Tap&) = delete;

        /// Marks the request as a reward exchange of `device` sent with `body` at `atMs`.
        void exchange(std::string_view device, std::string_view body, std::int64_t atMs);

      private:
        friend class Traffic;
        Traffic& traffic_;
        Route& route_;
        const httplib::Response& res_;
        std::chrono::steady_clock::time_point start_;
        std::optional<ServedExchange> exchange_;
        std::int64_t playerId_ = 0;
        std::string fault_;
        Tap* outer_;
    };
    /// The player the answer of this thread's request acted for (ignored outside a Tap).
    static void notePlayer(std::int64_t playerId);
    /// The fault that answered or delayed this thread's request.
    static void noteFault(const char* kind);

  private:
    static std::size_t bucketOf(std::int64_t us);
    static double bucketMiddleMs(std::size_t bucket);
    static double percentileMs(const Route& r, double p);
    /// The latest kept exchanges that `match`, newest first, at most `limit`.
    template <typename Match>
    std::vector<Kept> latest(std::size_t limit, Match match) const;

    mutable std::mutex routesMutex_;
    std::map<std::string, std::unique_ptr<Route>, std::less<>> routes_;
    mutable std::mutex ringMutex_;
    std::vector<Kept> ring_;  ///< exchange number n in slot n % size
    std::uint64_t nextSeq_ = 1;
};

class Traffic::Route {
  public:
    explicit Route(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

  private:
    friend class Traffic;
    // Log-linear buckets: 16 per power of two of microseconds, so a percentile is read to
    // within about 3 % whatever its size.
    static constexpr int kSubBuckets = 16;
    static constexpr std::size_t kBuckets = 16 + 40 * kSubBuckets;
    std::string name_;
    std::atomic<std::int64_t> requests_{0}, ok_{0}, clientErrors_{0}, serverErrors_{0},
        faults_{0}, maxUs_{0};
    std::array<std::atomic<std::uint32_t>, kBuckets> buckets_{};
};

}  // namespace brimo::devserver
