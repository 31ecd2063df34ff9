#include "devserver/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace brimo::devserver {

namespace {

using Clock = std::chrono::steady_clock;

thread_local bool closeRequested = false;

std::string address(const sockaddr_storage& a, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    return text;
}

bool isSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

/// One connection's socket as the library's stream: buffered reads under the request's
/// deadline, complete writes under the write time-out, and a copy of each request's head.
class ConnectionStream final : public httplib::Stream {
  public:
    ConnectionStream(int sock, int wakeFd, const HttpLimits& limits)
        : sock_(sock), wakeFd_(wakeFd), limits_(limits) {}

    /// Waits for the next request; false when the connection stays idle too long or the
    /// server stops.
    bool awaitRequest() {
        if (pos_ < len_) return true;
        return wait(POLLIN, Clock::now() + limits_.keepAliveIdle, true) > 0;
    }

    void beginRequest() {
        deadline_ = Clock::now() + limits_.requestTimeout;
        head_.clear();
        lineStart_ = 0;
        inHead_ = true;
    }

    /// The request line and headers as received, CRLF line ends included.
    const std::string& head() const { return head_; }
    /// Whether the request did not arrive in time or its head grew too long: such a peer
    /// loses its connection, or it could hold a worker for ever with one broken request after
    /// another.
    bool failed() const { return failed_; }

    bool is_readable() const override {
        if (pos_ < len_ || wait(POLLIN, deadline_, inHead_) > 0) return true;
        failed_ = true;
        return false;
    }

    bool is_writable() const override {
        return wait(POLLOUT, Clock::now() + limits_.writeTimeout, false) > 0;
    }

    ssize_t read(char* ptr, size_t size) override {
        if (size == 0) return 0;
        if (pos_ == len_) {
            if (wait(POLLIN, deadline_, inHead_) <= 0) {
                failed_ = true;
                return -1;
            }
            ssize_t got;
            do {
                got = ::recv(sock_, buf_, sizeof buf_, 0);
            } while (got < 0 && errno == EINTR);
            if (got <= 0) return got < 0 ? -1 : 0;
            pos_ = 0;
            len_ = static_cast<std::size_t>(got);
        }
        const std::size_t n = std::min(size, len_ - pos_);
        std::memcpy(ptr, buf_ + pos_, n);
        pos_ += n;
        if (inHead_ && !keepHead(ptr, n)) {
            failed_ = true;
            return -1;
        }
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        std::size_t sent = 0;
        while (sent < size) {
            if (!is_writable()) return -1;
            const ssize_t n = ::send(sock_, ptr + sent, size - sent, MSG_NOSIGNAL);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) return -1;
            sent += static_cast<std::size_t>(n);
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage a{};
        socklen_t n = sizeof a;
        if (getpeername(sock_, reinterpret_cast<sockaddr*>(&a), &n) == 0) ip = address(a, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage a{};
        socklen_t n = sizeof a;
        if (getsockname(sock_, reinterpret_cast<sockaddr*>(&a), &n) == 0) ip = address(a, port);
    }

    socket_t socket() const override { return sock_; }

  private:
    // The library reads the head a byte at a time; it ends at the first empty line after the
    // request line, as the library's own reader sees it. False once the head is too long.
    bool keepHead(const char* p, std::size_t n) {
        for (std::size_t i = 0; i < n && inHead_; ++i) {
            head_ += p[i];
            if (p[i] != '\n') continue;
            if (lineStart_ > 0 && head_.size() - lineStart_ == 2 && head_[lineStart_] == '\r')
                inHead_ = false;
            lineStart_ = head_.size();
        }
        return head_.size() <= limits_.maxHead;
    }

    // 1 when ready, 0 on time-out (or, if `wakeable`, when the server stops), -1 on error.
    int wait(short events, Clock::time_point until, bool wakeable) const {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0) return 0;
            pollfd fds[2] = {{sock_, events, 0}, {wakeFd_, POLLIN, 0}};
            const int r = ::poll(fds, wakeable ? 2 : 1, static_cast<int>(left.count()));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return -1;
            if (r == 0) return 0;
            if (wakeable && fds[1].revents) return 0;
            return 1;
        }
    }

    int sock_;
    int wakeFd_;
    const HttpLimits& limits_;
    char buf_[16 * 1024];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    Clock::time_point deadline_ = Clock::now();
    std::string head_;
    std::size_t lineStart_ = 0;
    bool inHead_ = false;
    mutable bool failed_ = false;
};

// Header lines as the library splits them, but with the values left as sent.
std::vector<std::pair<std::string, std::string>> rawHeaders(const std::string& head) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t at = head.find('\n');  // skip the request line
    while (at != std::string::npos && at + 1 < head.size()) {
        const std::size_t begin = at + 1;
        at = head.find('\n', begin);
        if (at == std::string::npos || at == begin || head[at - 1] != '\r') continue;
        std::size_t end = at - 1;
        while (end > begin && isSpaceOrTab(head[end - 1])) --end;
        const auto colon = head.find(':', begin);
        if (colon == std::string::npos || colon >= end) continue;
        std::size_t value = colon + 1;
        while (value < end && isSpaceOrTab(head[value])) ++value;
        if (value < end)
            out.emplace_back(head.substr(begin, colon - begin), head.substr(value, end - value));
    }
    return out;
}

void restoreRawHeaders(httplib::Request& req, const std::string& head) {
    const auto raw = rawHeaders(head);
    for (const char* name : HttpServer::kRawHeaders) {
        req.headers.erase(name);
        for (const auto& [key, value] : raw)
            if (strcasecmp(key.c_str(), name) == 0) req.headers.emplace(key, value);
    }
}

}  // namespace

HttpServer::HttpServer(HttpLimits limits) : limits_(limits) {
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) throw std::runtime_error("eventfd: " + std::string(std::strerror(errno)));
    const auto workers = static_cast<std::size_t>(std::max(1, limits_.workers));
    new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    // Only SO_REUSEADDR: the library's default adds SO_REUSEPORT, which lets a second server
    // bind the same port and split the requests between two databases.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
}

HttpServer::~HttpServer() {
    close(wakeFd_);
}

int HttpServer::bindLoopback(int port) {
    constexpr const char* kHost = "127.0.0.1";
    int bound = -1;
    if (port == 0)
        bound = bind_to_any_port(kHost);
    else if (bind_to_port(kHost, port))
        bound = port;
    if (bound > 0) {
        // The library listens with a backlog of 5; listening again only raises it.
        ::listen(svr_sock_, std::max(1, limits_.backlog));
        return bound;
    }
    // The library does not say why; a plain bind on the same terms does.
    std::string why = "unknown error";
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe >= 0) {
        int yes = 1;
        setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            why = errno == EADDRINUSE ? "the port is already in use" : std::strerror(errno);
        ::close(probe);
    }
    throw std::runtime_error("cannot listen on " + std::string(kHost) + ":" +
                             std::to_string(port) + ": " + why);
}

void HttpServer::shutdown() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
    stop();
}

void HttpServer::closeConnectionAfterReply() {
    closeRequested = true;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    int yes = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    ConnectionStream strm(sock, wakeFd_, limits_);
    bool ok = false;
    for (std::size_t served = 0; served < limits_.keepAliveMax; ++served) {
        if (svr_sock_ == INVALID_SOCKET || !strm.awaitRequest()) break;
        strm.beginRequest();
        closeRequested = false;
        bool closed = false;
        ok = process_request(strm, served + 1 == limits_.keepAliveMax, closed,
                             [&strm](httplib::Request& req) { restoreRawHeaders(req, strm.head()); });
        if (!ok || closed || closeRequested || strm.failed()) break;
    }
    closeRequested = false;
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace brimo::devserver
