#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>

namespace brimo::devserver {

/// How many connections the server serves at once and how long it waits for each.
struct HttpLimits {
    /// Worker threads; each serves one connection at a time.
    int workers = 256;
    /// Connections the system queues before the server accepts them.
    int backlog = 1024;
    /// How long an open connection may wait for its next request.
    std::chrono::milliseconds keepAliveIdle{5000};
    /// The whole request (line, headers and body) must have arrived this long after its first
    /// byte, however slowly it trickles in.
    std::chrono::milliseconds requestTimeout{10000};
    /// Longest wait for the peer to take a part of an answer.
    std::chrono::milliseconds writeTimeout{5000};
    /// Requests served on one connection before it is closed.
    std::size_t keepAliveMax = 100;
    /// Longest request line plus headers, in bytes.
    std::size_t maxHead = 64 * 1024;
};

/// The HTTP server with its connection handling replaced: every connection runs under the
/// limits above, the listening port belongs to this process alone, and the headers named in
/// `kRawHeaders` reach the handlers exactly as sent (the library percent-decodes header values,
/// which would make "dev%2D1" and "dev-1" the same device).
class HttpServer : public httplib::Server {
  public:
    explicit HttpServer(HttpLimits limits);
    ~HttpServer() override;
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// Binds 127.0.0.1:`port` (0 picks a free one) and answers the bound port. Throws
    /// std::runtime_error with a message for the user, e.g. when the port is in use.
    int bindLoopback(int port);
    /// Stops accepting, wakes idle connections and lets requests in progress finish.
    void shutdown();

    /// Closes the connection of the request being handled on this thread after its answer
    /// (used when a body was left unread, so that its rest is never taken for a request).
    static void closeConnectionAfterReply();

    static constexpr const char* kRawHeaders[] = {"deviceudid", "gamePackage", "Host", "Origin",
                                                  "Content-Type"};

  protected:
    bool process_and_close_socket(socket_t sock) override;

  private:
    HttpLimits limits_;
    int wakeFd_ = -1;
};

}  // namespace brimo::devserver
