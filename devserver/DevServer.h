#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devserver/EconomyConfig.h"
#include "devserver/FaultSwitches.h"
#include "devserver/HttpServer.h"

namespace brimo::devserver {

/// Everything a server is started with; the command line fills it, tests build it directly.
struct DevServerOptions {
    /// Port on 127.0.0.1; 0 lets the system pick a free one (read it back with `port()`).
    int port = 8730;
    std::filesystem::path dbPath;
    std::filesystem::path configDir;
    EconomyConfig economy;
    std::uint64_t seed = 0;
    /// Armed at start, as with --fault.
    std::vector<Fault> faults;
    /// Unix milliseconds; the system clock when empty. Tests pass a clock they move.
    std::function<std::int64_t()> clock;
    /// A request's "X-Brimo-Clock" header (Unix milliseconds) is its "now" instead of `clock`,
    /// so that a simulated client sets the time of every rule; ignored when false.
    bool clientClock = false;
    /// How a delay fault waits; a real sleep when empty.
    std::function<void(std::chrono::milliseconds)> sleep;
    /// Receives one line per request; standard error when empty.
    std::function<void(const std::string&)> log;
    /// Workers, queue and time-outs of the connections.
    HttpLimits http;
};

/// The local development server: reward server, remote-configuration server and event/error
/// collector on one loopback port. Serves on its own threads between `start()` and `stop()`.
///
/// Paths: POST /api/<reward path> (the eight reward exchanges), GET /config/<lang>/GameConfig.json,
/// POST /report/event, /report/login, /MusicError, and the loopback-only /admin/ views with
/// the studio console at /admin/.
class DevServer {
  public:
    explicit DevServer(DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    /// Opens the database, binds the port and starts serving; throws std::runtime_error when
    /// either fails (a port in use by any other program included). Returns once requests are being accepted. A server is started once; a
    /// restart on the same database is a new DevServer.
    void start();
    /// Stops serving and waits for requests in progress. Safe to call twice.
    void stop();

    /// The bound port (valid after `start()`).
    int port() const;
    /// "http://127.0.0.1:<port>".
    std::string baseUrl() const;
    /// The run-time fault switches (the same ones POST /admin/fault sets).
    FaultSwitches& faults();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace brimo::devserver
