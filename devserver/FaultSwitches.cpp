/*
 * Keeps at most one live fault per path and a bounded history of what became of each. Setting a
 * fault retires the path's earlier one; each request then takes a copy and counts the live one
 * down until it is used up. The live map decides what applies, while the history only reports, and
 * one mutex keeps the two in step. The command-line parser builds a fault without arming it.
 */
#include "devserver/FaultSwitches.h"

#include <charconv>
#include <stdexcept>

namespace brimo::devserver {

namespace {

constexpr int kMaxDelayMs = 60000;

// The whole text must be a number: from_chars stops at the first foreign character, so "5x" fails
// on `ptr != end`, and empty text fails on `ec`.
int parseNumber(std::string_view text, int max, const char* what) {
    int value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < 0 || value > max)
        throw std::invalid_argument(std::string("fault: bad ") + what + " \"" + std::string(text) +
                                    "\"");
    return value;
}

}  // namespace

// The clock is later called with the mutex held, so it must not call back into this object.
void FaultSwitches::setClock(std::function<std::int64_t()> clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

// The caller must hold the mutex, and use the pointer only while holding it. At most one record
// per path is armed, because set() retires the old one before adding another.
FaultRecord* FaultSwitches::armedRecord(std::string_view path) {
    for (auto it = history_.rbegin(); it != history_.rend(); ++it)
        if (it->state == FaultRecord::State::Armed && it->fault.path == path) return &*it;
    return nullptr;
}

void FaultSwitches::set(const Fault& fault) {
    std::lock_guard lock(mutex_);
    // This must come before the new record is added, or the search would find that one instead.
    if (auto* old = armedRecord(fault.path))
        old->state = fault.count <= 0 ? FaultRecord::State::SwitchedOff
                                      : FaultRecord::State::Replaced;
    if (fault.count <= 0) {
        faults_.erase(fault.path);
        return;
    }
    faults_[fault.path] = fault;
    // The record keeps its own copy of the fault, so its count stays as set while the one in the
    // map runs down.
    history_.push_back({fault, FaultRecord::State::Armed, 0, clock_ ? clock_() : 0, 0});
    if (history_.size() > kHistory) history_.pop_front();
}

std::optional<Fault> FaultSwitches::take(std::string_view path) {
    std::lock_guard lock(mutex_);
    const auto it = faults_.find(path);
    if (it == faults_.end()) return std::nullopt;
    Fault fault = it->second;
    // The copy above still has the count from before this request. With a count of 2, the first
    // call leaves 1 and the second reaches 0 and removes the fault, yet both return it.
    const bool usedUp = --it->second.count <= 0;
    if (usedUp) faults_.erase(it);
    // The record may have been forgotten behind a long history; the fault still applies.
    if (auto* record = armedRecord(path)) {
        ++record->fired;
        record->lastFiredMs = clock_ ? clock_() : 0;
        if (usedUp) record->state = FaultRecord::State::UsedUp;
    }
    return fault;
}

std::vector<Fault> FaultSwitches::active() const {
    std::lock_guard lock(mutex_);
    std::vector<Fault> out;
    // These counts are what is left, unlike those in history().
    for (const auto& [path, fault] : faults_) out.push_back(fault);
    return out;
}

std::vector<FaultRecord> FaultSwitches::history() const {
    std::lock_guard lock(mutex_);
    return {history_.rbegin(), history_.rend()};
}

std::optional<FaultKind> FaultSwitches::kindFromName(std::string_view name) {
    if (name == "delay") return FaultKind::Delay;
    if (name == "http500") return FaultKind::Http500;
    if (name == "empty") return FaultKind::Empty;
    if (name == "malformed") return FaultKind::Malformed;
    if (name == "tips") return FaultKind::Tips;
    return std::nullopt;
}

const char* FaultSwitches::name(FaultKind kind) {
    switch (kind) {
        case FaultKind::Delay:
            return "delay";
        case FaultKind::Http500:
            return "http500";
        case FaultKind::Empty:
            return "empty";
        case FaultKind::Malformed:
            return "malformed";
        case FaultKind::Tips:
            return "tips";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

const char* FaultSwitches::name(FaultRecord::State state) {
    switch (state) {
        case FaultRecord::State::Armed:
            return "armed";
        case FaultRecord::State::UsedUp:
            return "used up";
        case FaultRecord::State::Replaced:
            return "replaced";
        case FaultRecord::State::SwitchedOff:
            return "switched off";
    }
    return "?";
}

Fault FaultSwitches::parse(std::string_view text) {
    // The last '=' splits the text, so the path may contain one itself: "/a?x=1=delay:2:500" gives
    // path "/a?x=1", kind delay, count 2 and 500 ms.
    const auto eq = text.rfind('=');
    if (eq == std::string_view::npos || eq == 0 || text.front() != '/')
        throw std::invalid_argument("fault: expected PATH=KIND:COUNT[:DELAY_MS], got \"" +
                                    std::string(text) + "\"");
    Fault fault;
    fault.path = std::string(text.substr(0, eq));
    std::string_view rest = text.substr(eq + 1);

    const auto colon = rest.find(':');
    if (colon == std::string_view::npos)
        throw std::invalid_argument("fault: missing COUNT in \"" + std::string(text) + "\"");
    const auto kind = kindFromName(rest.substr(0, colon));
    if (!kind)
        throw std::invalid_argument("fault: unknown kind \"" + std::string(rest.substr(0, colon)) +
                                    "\" (delay, http500, empty, malformed, tips)");
    fault.kind = *kind;
    rest = rest.substr(colon + 1);

    const auto colon2 = rest.find(':');
    // Without a second colon, `colon2` is npos and substr takes all the rest as the count, leaving
    // delayMs at its default. A count of 0 passes, and set() reads it as switching the path off.
    fault.count = parseNumber(rest.substr(0, colon2), 1'000'000, "count");
    if (colon2 != std::string_view::npos)
        fault.delayMs = parseNumber(rest.substr(colon2 + 1), kMaxDelayMs, "delay");
    return fault;
}

}  // namespace brimo::devserver
