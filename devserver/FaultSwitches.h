#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimo::devserver {

/// How a switched fault answers a request.
enum class FaultKind {
    Delay,      ///< wait `delayMs`, then answer normally
    Http500,    ///< HTTP 500, nothing processed
    Empty,      ///< HTTP 200 with an empty body, nothing processed
    Malformed,  ///< HTTP 200 with a body that is no JSON, nothing processed
    Tips,       ///< a "TIPS" reply, nothing processed
};

/// One fault for the next `count` requests on `path` (the request path, e.g. "/api/cash/v2").
struct Fault {
    std::string path;
    FaultKind kind = FaultKind::Http500;
    int count = 1;
    int delayMs = 1000;
};

/// What became of one fault once it was set.
struct FaultRecord {
    enum class State { Armed, UsedUp, Replaced, SwitchedOff };
    Fault fault;  ///< as it was set
    State state = State::Armed;
    int fired = 0;  ///< requests it answered or delayed so far
    std::int64_t setMs = 0;
    std::int64_t lastFiredMs = 0;  ///< 0 while it never fired
};

/// Faults switched on for tests, per path; safe to use from the server's worker threads.
class FaultSwitches {
  public:
    /// How many records `history()` keeps; older ones are forgotten first.
    static constexpr std::size_t kHistory = 200;

    /// Unix milliseconds for the records' times; they read 0 without one.
    void setClock(std::function<std::int64_t()> clock);
    /// Replaces the fault of `fault.path`; a count of 0 switches the path's fault off.
    void set(const Fault& fault);
    /// The fault that applies to this request on `path`, counting it down.
    std::optional<Fault> take(std::string_view path);
    /// The faults still armed, by path.
    std::vector<Fault> active() const;
    /// Every fault set, newest first, with what it did so far.
    std::vector<FaultRecord> history() const;

    static std::optional<FaultKind> kindFromName(std::string_view name);
    static const char* name(FaultKind kind);
    static const char* name(FaultRecord::State state);
    /// Parses the command-line form "PATH=KIND:COUNT[:DELAY_MS]"; throws std::invalid_argument.
    static Fault parse(std::string_view text);

  private:
    FaultRecord* armedRecord(std::string_view path);

    mutable std::mutex mutex_;
    std::map<std::string, Fault, std::less<>> faults_;
    std::deque<FaultRecord> history_;  ///< oldest first
    std::function<std::int64_t()> clock_;
};

}  // namespace brimo::devserver
