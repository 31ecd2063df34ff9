#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace brimo::devserver {

/// How many connections the server holds and serves at once and how long it waits for each.
struct HttpLimits {
    /// Worker threads; each serves one request at a time, from its first byte read by the
    /// handler to its answer's last byte written.
    int workers = 256;
    /// Connections the system queues before the server accepts them.
    int backlog = 1024;
    /// Open connections at most, and never more than the process's descriptor limit leaves
    /// after a reserve for the database and the log. A connection past it closes an idle one
    /// (waiting for its next request), else the one whose request has been arriving longest;
    /// when every open connection is being served or queued for a worker, it is answered 503.
    int maxConnections = 4096;
    /// Whole requests waiting for a worker at most; one more is answered 503 at once.
    int maxQueued = 256;
    /// How long an open connection may wait for its next request. The Keep-Alive header's
    /// timeout= says it in whole seconds, rounded down.
    std::chrono::milliseconds keepAliveIdle{5000};
    /// The whole request (line, headers and body) must have arrived this long after its first
    /// byte, however slowly it trickles in.
    std::chrono::milliseconds requestTimeout{10000};
    /// Longest wait for the peer to take a part of an answer.
    std::chrono::milliseconds writeTimeout{5000};
    /// Requests served on one connection before it is closed; the Keep-Alive header's max=.
    std::size_t keepAliveMax = 100;
    /// Longest request line plus headers, in bytes.
    std::size_t maxHead = 64 * 1024;
};

/// The HTTP server with its connection handling replaced. One thread holds every connection
/// that is not being served: it accepts them, gathers each request until it is whole (its
/// head, and a body of up to the payload limit) and only then hands it to a worker, so a
/// client that sends slowly, or not at all, holds a descriptor but never a worker. Every
/// connection runs under the limits above, the listening port belongs to this process alone,
/// and the headers named in `kRawHeaders` reach the handlers exactly as sent (the library
/// percent-decodes header values, which would make "dev%2D1" and "dev-1" the same device).
class HttpServer : public httplib::Server {
  public:
    explicit HttpServer(HttpLimits limits);
    ~HttpServer() override;
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// Binds 127.0.0.1:`port` (0 picks a free one) and answers the bound port. Throws
    /// std::runtime_error with a message for the user, e.g. when the port is in use.
    int bindLoopback(int port);
    /// Starts accepting and serving on threads of its own; once, after `bindLoopback`.
    void start();
    /// Stops accepting, closes the connections that wait for a request and lets the requests
    /// already whole or in progress finish. Returns once every thread has ended.
    void shutdown();

    /// Closes the connection of the request being handled on this thread after its answer
    /// (used when a body was left unread, so that its rest is never taken for a request).
    static void closeConnectionAfterReply();

    static constexpr const char* kRawHeaders[] = {"deviceudid", "gamePackage",  "Host",
                                                  "Origin",     "Content-Type", "X-Brimo-Clock"};

  private:
    // The library's own serving loop, and what reports on it, would bypass all of the above.
    using httplib::Server::is_running;
    using httplib::Server::listen;
    using httplib::Server::listen_after_bind;
    using httplib::Server::stop;

    struct Connection;
    using Clock = std::chrono::steady_clock;
    using Place = std::list<Connection*>;

    void watch();
    void work();
    void serve(Connection& c);
    bool acceptAll();
    bool gather(Connection& c);
    bool whole(Connection& c) const;
    void receive(Connection& c);
    void moveTo(Connection& c, int state, Place& list, Clock::time_point since);
    void queue(Connection& c);
    bool mayLinger() const;
    void account(Connection& c);
    bool evictOne();
    void close(Connection& c);
    void refuse(int fd);
    void rearm(Connection& c);
    void closeExpired(Clock::time_point now);
    void nudgeIfSooner(Clock::time_point deadline);
    Clock::time_point nextDeadline() const;

    HttpLimits limits_;
    int wakeFd_ = -1;
    int nudgeFd_ = -1;
    int pollFd_ = -1;
    int spareFd_ = -1;
    std::size_t capacity_ = 0;
    std::size_t bufferCap_ = 0;
    std::size_t held_ = 0;  ///< bytes of requests that are still arriving

    std::mutex mutex_;
    std::condition_variable queued_;
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> open_;
    std::uint64_t nextId_ = 0;  // set past the ids of the server's own descriptors
    Place idle_, arriving_, ready_, serving_;
    Clock::time_point wakeAt_ = Clock::time_point::max();
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> waiting_{0};  ///< whole requests queued for a worker
    std::atomic<int> idleWorkers_{0};
    bool started_ = false;
    std::thread watcher_;
    std::vector<std::thread> workers_;
};

}  // namespace brimo::devserver
