/*
 * Measures requests and remembers the latest reward exchanges. A Tap lives as long as the handling
 * of one request; code deeper in the call reaches it through a thread-local pointer to note the
 * player or a fault. Its destructor adds the request to the route's atomic counters and, if it was
 * marked as an exchange, moves the record into the ring. Readers load the counters while requests
 * go on, or walk the ring backwards under its mutex and share the records found. No function here
 * holds the route and ring mutexes together.
 */
#include "devserver/Traffic.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "devserver/RequestFields.h"

namespace brimo::devserver {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxDevice = 256;
constexpr std::size_t kMaxReplyText = 200;
// Enough for these figures: each counter stands alone, and no other data is published through it.
constexpr auto kRelaxed = std::memory_order_relaxed;

// The innermost Tap on this thread, or null outside a request.
thread_local Traffic::Tap* current = nullptr;

// The search resumes behind the inserted text, so a replacement that contains `from` cannot loop.
// `from` must not be empty.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// Copies a listed field only if it holds a number, so text sent under one of these names is not
// kept.
json askedFields(std::string_view body) {
    json out = json::object();
    try {
        const auto j = RequestFields::parseObject(body);
        for (const char* key : Traffic::kAskedFields) {
            const auto it = j.find(key);
            if (it != j.end() && it->is_number()) out[key] = *it;
        }
    } catch (const std::exception&) {
        // A body the server refused shows no amounts; its status tells why.
    }
    return out;
}

// The result can be three bytes longer than `max`, for the dots. A multi-byte character at the cut
// is dropped even if it was complete.
std::string clipped(std::string_view text, std::size_t max) {
    if (text.size() <= max) return std::string(text);
    std::string clipped(text.substr(0, max));
    // Never cut a UTF-8 sequence: drop continuation bytes and the lead byte they follow.
    while (!clipped.empty() && (static_cast<unsigned char>(clipped.back()) & 0xC0) == 0x80)
        clipped.pop_back();
    if (!clipped.empty() && static_cast<unsigned char>(clipped.back()) >= 0xC0) clipped.pop_back();
    return clipped + "...";
}

// Anything but an explicit true in "isCash" counts as refused, including a reply that is no JSON
// object, such as a fault's text.
bool isRefusedWithdrawal(const ServedExchange& x) {
    if (x.path != "/api/cash/trigger/v2" && x.path != "/api/gold/cash") return false;
    const auto answered = x.answered();
    if (!answered.is_object()) return true;
    const auto accepted = answered.find("isCash");
    return accepted == answered.end() || !accepted->is_boolean() || !accepted->get<bool>();
}

// A failed exchange reloads `seen`, so the loop ends once this value is stored or another thread
// has stored one at least as large.
void raiseTo(std::atomic<std::int64_t>& max, std::int64_t value) {
    auto seen = max.load(kRelaxed);
    while (seen < value && !max.compare_exchange_weak(seen, value, kRelaxed)) {
    }
}

}  // namespace

json ServedExchange::answered() const {
    // Depth is checked before the recursive structure is built. A reply cut at `kMaxReply` usually
    // no longer parses; the parser then returns a discarded value instead of throwing, and the
    // text is shown.
    if (replyIsJson && !reply.empty() && RequestFields::withinDepth(reply, RequestFields::kMaxDepth)) {
        auto j = json::parse(reply, nullptr, false);
        if (j.is_object()) return j;
    }
    return clipped(reply, kMaxReplyText);
}

// At least one slot, because `keep` takes the sequence number modulo the ring's size.
Traffic::Traffic(std::size_t keep) : ring_(std::max<std::size_t>(keep, 1)) {}

std::string Traffic::routeName(std::string_view pattern) {
    std::string name(pattern);
    replaceAll(name, "([^/]+)", "<lang>");
    replaceAll(name, "(\\d{1,18})", "<id>");
    replaceAll(name, "/+", "/");
    replaceAll(name, "\\.", ".");
    return name;
}

// Below 16 each microsecond has its own bucket; above, each power of two is split into 16. For 100
// us, e is 6, 100 >> 2 is 25 and sub is 9, giving bucket 16 + 32 + 9 = 57, which covers 100 to 103
// us. Times beyond the range share the last bucket.
std::size_t Traffic::bucketOf(std::int64_t us) {
    if (us < Route::kSubBuckets) return static_cast<std::size_t>(std::max<std::int64_t>(us, 0));
    const auto u = static_cast<std::uint64_t>(us);
    const int e = std::bit_width(u) - 1;  // 2^e <= us < 2^(e+1), e >= 4
    const auto sub = static_cast<std::size_t>((u >> (e - 4)) - Route::kSubBuckets);
    return std::min(Route::kBuckets - 1,
                    static_cast<std::size_t>(Route::kSubBuckets + (e - 4) * Route::kSubBuckets) + sub);
}

// Inverse of `bucketOf`: bucket 57 gives shift 2 and sub 9, so low is 25 * 4 = 100, width is 4 and
// the result is 0.102 ms.
double Traffic::bucketMiddleMs(std::size_t bucket) {
    if (bucket < Route::kSubBuckets) return static_cast<double>(bucket) / 1000.0;
    const auto shift = static_cast<int>((bucket - Route::kSubBuckets) / Route::kSubBuckets);
    const auto sub = (bucket - Route::kSubBuckets) % Route::kSubBuckets;
    const double low = std::ldexp(static_cast<double>(Route::kSubBuckets + sub), shift);
    const double width = std::ldexp(1.0, shift);
    return (low + width / 2.0) / 1000.0;
}

double Traffic::percentileMs(const Route& r, double p) {
    // Read while requests are counted: the buckets' own total is the one to rank within.
    std::array<std::uint32_t, Route::kBuckets> buckets;
    std::int64_t total = 0;
    for (std::size_t b = 0; b < Route::kBuckets; ++b)
        total += buckets[b] = r.buckets_[b].load(kRelaxed);
    const double maxMs = static_cast<double>(r.maxUs_.load(kRelaxed)) / 1000.0;
    if (total == 0) return 0;
    // The smallest value with at least p of the requests at or below it.
    const auto rank = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::ceil(p * static_cast<double>(total))));
    std::int64_t seen = 0;
    for (std::size_t b = 0; b < Route::kBuckets; ++b) {
        seen += buckets[b];
        // The middle of a bucket can lie above the slowest request in it, so the result is capped
        // at the maximum.
        if (seen >= rank) return std::min(bucketMiddleMs(b), maxMs);
    }
    return maxMs;
}

// Routes are held by pointer and never removed, so the reference stays valid as long as this
// Traffic. Asking again for a name returns the same counters.
Traffic::Route& Traffic::route(const std::string& name) {
    std::lock_guard lock(routesMutex_);
    auto& slot = routes_[name];
    if (!slot) slot = std::make_unique<Route>(name);
    return *slot;
}

// A status outside 2xx, 4xx and 5xx, such as a redirect, shows up only in the total and the
// latency.
void Traffic::count(Route& r, int status, std::int64_t latencyUs, bool fault) {
    r.requests_.fetch_add(1, kRelaxed);
    if (status >= 200 && status < 300) r.ok_.fetch_add(1, kRelaxed);
    if (status >= 400 && status < 500) r.clientErrors_.fetch_add(1, kRelaxed);
    if (status >= 500) r.serverErrors_.fetch_add(1, kRelaxed);
    if (fault) r.faults_.fetch_add(1, kRelaxed);
    raiseTo(r.maxUs_, latencyUs);
    r.buckets_[bucketOf(latencyUs)].fetch_add(1, kRelaxed);
}

void Traffic::keep(ServedExchange x) {
    // Allocated before the lock is taken, to keep the locked part short.
    auto kept = std::make_shared<ServedExchange>(std::move(x));
    Kept dropped;
    {
        std::lock_guard lock(ringMutex_);
        kept->seq = nextSeq_++;
        dropped = std::exchange(ring_[kept->seq % ring_.size()], std::move(kept));
    }
    // `dropped` is freed here, outside the lock.
}

std::vector<RouteFigures> Traffic::figures() const {
    std::lock_guard lock(routesMutex_);
    std::vector<RouteFigures> out;
    for (const auto& [name, r] : routes_) {
        const auto requests = r->requests_.load(kRelaxed);
        if (requests == 0) continue;
        out.push_back({name, requests, r->ok_.load(kRelaxed), r->clientErrors_.load(kRelaxed),
                       r->serverErrors_.load(kRelaxed), r->faults_.load(kRelaxed),
                       percentileMs(*r, 0.50), percentileMs(*r, 0.99),
                       static_cast<double>(r->maxUs_.load(kRelaxed)) / 1000.0});
    }
    return out;
}

template <typename Match>
std::vector<Traffic::Kept> Traffic::latest(std::size_t limit, Match match) const {
    std::vector<Kept> out;
    std::lock_guard lock(ringMutex_);
    const auto size = ring_.size();
    // Stops at the oldest number not yet overwritten. With 5000 slots and `nextSeq_` at 5002 it
    // runs from 5001 down to 2, as 5001 took the slot of 1. The slots visited are therefore
    // filled. `match` runs under the lock and should stay cheap.
    for (std::uint64_t seq = nextSeq_ - 1; seq > 0 && nextSeq_ - seq <= size && out.size() < limit;
         --seq) {
        const auto& x = ring_[seq % size];
        if (match(*x)) out.push_back(x);
    }
    return out;
}

std::vector<Traffic::Kept> Traffic::exchangesOf(std::int64_t playerId, std::string_view device,
                                                std::size_t limit) const {
    auto out = latest(limit, [&](const ServedExchange& x) {
        return x.playerId == playerId || (x.playerId == 0 && x.device == device);
    });
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<Traffic::Kept> Traffic::refusedWithdrawals(std::size_t limit) const {
    // Only withdrawal requests are parsed, outside the lock.
    auto candidates = latest(limit * 4, [](const ServedExchange& x) {
        return x.path == "/api/cash/trigger/v2" || x.path == "/api/gold/cash";
    });
    std::vector<Kept> out;
    for (auto& x : candidates)
        if (out.size() < limit && isRefusedWithdrawal(*x)) out.push_back(std::move(x));
    return out;
}

// Keeps a reference to `res`, which must outlive the Tap. Taps on one thread must end in reverse
// order of creation, since each restores the one before it.
Traffic::Tap::Tap(Traffic& traffic, Route& route, const httplib::Response& res)
    : traffic_(traffic),
      route_(route),
      res_(res),
      start_(std::chrono::steady_clock::now()),
      outer_(current) {
    current = this;
}

// The response is read only now, when the handler has set its final status and body. Exceptions
// are caught because one leaving a destructor would end the process.
Traffic::Tap::~Tap() {
    current = outer_;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start_)
                        .count();
    try {
        // A handler that threw has no status yet; the server answers it with 500.
        const int status = res_.status > 0 ? res_.status : 500;
        traffic_.count(route_, status, us, !fault_.empty());
        if (!exchange_) return;
        exchange_->status = status;
        exchange_->latencyUs = us;
        exchange_->playerId = playerId_;
        exchange_->fault = fault_;
        exchange_->reply = res_.body.substr(0, kMaxReply);
        exchange_->replyIsJson =
            res_.get_header_value("Content-Type").rfind("application/json", 0) == 0;
        traffic_.keep(std::move(*exchange_));
    } catch (const std::exception&) {
        // Out of memory at worst: the request was answered, only its figures are lost.
    }
}

// Records the request's side only; the destructor adds the status, latency, player and reply. A
// second call replaces the first.
void Traffic::Tap::exchange(std::string_view device, std::string_view body, std::int64_t atMs) {
    ServedExchange x;
    x.atMs = atMs;
    x.path = route_.name();
    x.device = std::string(device.substr(0, kMaxDevice));
    x.asked = askedFields(body);
    exchange_ = std::move(x);
}

void Traffic::notePlayer(std::int64_t playerId) {
    if (current) current->playerId_ = playerId;
}

void Traffic::noteFault(const char* kind) {
    if (current) current->fault_ = kind;
}

}  // namespace brimo::devserver
