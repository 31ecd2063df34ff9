#pragma once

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

/// Faults switched on for tests, per path; safe to use from the server's worker threads.
class FaultSwitches {
  public:
    /// Replaces the fault of `fault.path`; a count of 0 switches the path's fault off.
    void set(const Fault& fault);
    /// The fault that applies to this request on `path`, counting it down.
    std::optional<Fault> take(std::string_view path);
    /// The faults still armed, by path.
    std::vector<Fault> active() const;

    static std::optional<FaultKind> kindFromName(std::string_view name);
    static const char* name(FaultKind kind);
    /// Parses the command-line form "PATH=KIND:COUNT[:DELAY_MS]"; throws std::invalid_argument.
    static Fault parse(std::string_view text);

  private:
    mutable std::mutex mutex_;
    std::map<std::string, Fault, std::less<>> faults_;
};

}  // namespace brimo::devserver
