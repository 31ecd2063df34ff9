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

thread_local Traffic::Tap* current = nullptr;

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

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

json answeredFields(const httplib::Response& res) {
    if (res.get_header_value("Content-Type").rfind("application/json", 0) == 0 &&
        !res.body.empty() && RequestFields::withinDepth(res.body, RequestFields::kMaxDepth)) {
        auto j = json::parse(res.body, nullptr, false);
        if (j.is_object()) return j;
    }
    if (res.body.size() <= kMaxReplyText) return res.body;
    std::string clipped = res.body.substr(0, kMaxReplyText);
    // Never cut a UTF-8 sequence: drop continuation bytes and the lead byte they follow.
    while (!clipped.empty() && (static_cast<unsigned char>(clipped.back()) & 0xC0) == 0x80)
        clipped.pop_back();
    if (!clipped.empty() && static_cast<unsigned char>(clipped.back()) >= 0xC0) clipped.pop_back();
    return clipped + "...";
}

bool isRefusedWithdrawal(const ServedExchange& x) {
    if (x.path != "/api/cash/trigger/v2" && x.path != "/api/gold/cash") return false;
    if (!x.answered.is_object()) return true;
    const auto accepted = x.answered.find("isCash");
    return accepted == x.answered.end() || !accepted->is_boolean() || !accepted->get<bool>();
}

}  // namespace

Traffic::Traffic(std::size_t keep) : keep_(std::max<std::size_t>(keep, 1)) {}

std::string Traffic::routeName(std::string_view pattern) {
    std::string name(pattern);
    replaceAll(name, "([^/]+)", "<lang>");
    replaceAll(name, "(\\d{1,18})", "<id>");
    replaceAll(name, "/+", "/");
    replaceAll(name, "\\.", ".");
    return name;
}

std::size_t Traffic::bucketOf(std::int64_t us) {
    if (us < kSubBuckets) return static_cast<std::size_t>(std::max<std::int64_t>(us, 0));
    const auto u = static_cast<std::uint64_t>(us);
    const int e = std::bit_width(u) - 1;  // 2^e <= us < 2^(e+1), e >= 4
    const auto sub = static_cast<std::size_t>((u >> (e - 4)) - kSubBuckets);
    return std::min(kBuckets - 1,
                    static_cast<std::size_t>(kSubBuckets + (e - 4) * kSubBuckets) + sub);
}

double Traffic::bucketMiddleMs(std::size_t bucket) {
    if (bucket < kSubBuckets) return static_cast<double>(bucket) / 1000.0;
    const auto shift = static_cast<int>((bucket - kSubBuckets) / kSubBuckets);
    const auto sub = (bucket - kSubBuckets) % kSubBuckets;
    const double low = std::ldexp(static_cast<double>(kSubBuckets + sub), shift);
    const double width = std::ldexp(1.0, shift);
    return (low + width / 2.0) / 1000.0;
}

double Traffic::percentileMs(const Route& r, double p) {
    if (r.requests == 0) return 0;
    // The smallest value with at least p of the requests at or below it.
    const auto rank = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::ceil(p * static_cast<double>(r.requests))));
    std::int64_t seen = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
        seen += r.buckets[b];
        if (seen >= rank)
            return std::min(bucketMiddleMs(b), static_cast<double>(r.maxUs) / 1000.0);
    }
    return static_cast<double>(r.maxUs) / 1000.0;
}

void Traffic::count(const std::string& route, int status, std::int64_t latencyUs, bool fault) {
    const auto bucket = bucketOf(latencyUs);
    std::lock_guard lock(mutex_);
    auto it = routes_.find(route);
    if (it == routes_.end()) it = routes_.emplace(route, Route{}).first;
    auto& r = it->second;
    ++r.requests;
    if (status >= 200 && status < 300) ++r.ok;
    if (status >= 400 && status < 500) ++r.clientErrors;
    if (status >= 500) ++r.serverErrors;
    if (fault) ++r.faults;
    r.maxUs = std::max(r.maxUs, latencyUs);
    ++r.buckets[bucket];
}

void Traffic::keep(ServedExchange x) {
    std::lock_guard lock(mutex_);
    x.seq = nextSeq_++;
    ring_.push_back(std::make_shared<const ServedExchange>(std::move(x)));
    if (ring_.size() > keep_) ring_.pop_front();
}

std::vector<RouteFigures> Traffic::figures() const {
    std::lock_guard lock(mutex_);
    std::vector<RouteFigures> out;
    for (const auto& [name, r] : routes_)
        out.push_back({name, r.requests, r.ok, r.clientErrors, r.serverErrors, r.faults,
                       percentileMs(r, 0.50), percentileMs(r, 0.99),
                       static_cast<double>(r.maxUs) / 1000.0});
    return out;
}

std::vector<Traffic::Kept> Traffic::exchangesOf(std::int64_t playerId, std::string_view device,
                                                std::size_t limit) const {
    std::vector<Kept> out;
    std::lock_guard lock(mutex_);
    for (auto it = ring_.rbegin(); it != ring_.rend() && out.size() < limit; ++it)
        if ((*it)->playerId == playerId || ((*it)->playerId == 0 && (*it)->device == device))
            out.push_back(*it);
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<Traffic::Kept> Traffic::refusedWithdrawals(std::size_t limit) const {
    std::vector<Kept> out;
    std::lock_guard lock(mutex_);
    for (auto it = ring_.rbegin(); it != ring_.rend() && out.size() < limit; ++it)
        if (isRefusedWithdrawal(**it)) out.push_back(*it);
    return out;
}

Traffic::Tap::Tap(Traffic& traffic, const std::string& route, const httplib::Response& res)
    : traffic_(traffic),
      route_(route),
      res_(res),
      start_(std::chrono::steady_clock::now()),
      outer_(current) {
    current = this;
}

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
        exchange_->answered = answeredFields(res_);
        traffic_.keep(std::move(*exchange_));
    } catch (const std::exception&) {
        // Out of memory at worst: the request was answered, only its figures are lost.
    }
}

void Traffic::Tap::exchange(std::string_view device, std::string_view body, std::int64_t atMs) {
    ServedExchange x;
    x.atMs = atMs;
    x.path = route_;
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
