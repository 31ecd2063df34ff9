#include "devserver/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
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
/// deadline (the bytes gathered before the connection reached a worker come first), complete
/// writes under the write time-out, and a copy of each request's head.
class ConnectionStream final : public httplib::Stream {
  public:
    ConnectionStream(int sock, int wakeFd, const HttpLimits& limits, std::string received)
        : sock_(sock), wakeFd_(wakeFd), limits_(limits), in_(std::move(received)) {}

    void beginRequest(Clock::time_point deadline) {
        deadline_ = deadline;
        head_.clear();
        lineStart_ = 0;
        inHead_ = true;
    }

    /// The bytes received and not read yet: the beginning of the next request, if any.
    std::string takeUnread() {
        std::string rest = in_.substr(pos_);
        in_.clear();
        pos_ = 0;
        return rest;
    }
    void putBack(std::string bytes) {
        in_ = std::move(bytes);
        pos_ = 0;
    }

    /// The request line and headers as received, CRLF line ends included.
    const std::string& head() const { return head_; }
    /// Whether the request did not arrive in time or its head grew too long: such a peer
    /// loses its connection, or it could hold a worker for ever with one broken request after
    /// another.
    bool failed() const { return failed_; }

    bool is_readable() const override {
        if (pos_ < in_.size() || wait(POLLIN, deadline_, inHead_) > 0) return true;
        failed_ = true;
        return false;
    }

    bool is_writable() const override {
        return wait(POLLOUT, Clock::now() + limits_.writeTimeout, false) > 0;
    }

    ssize_t read(char* ptr, size_t size) override {
        if (size == 0) return 0;
        while (pos_ == in_.size()) {
            if (wait(POLLIN, deadline_, inHead_) <= 0) {
                failed_ = true;
                return -1;
            }
            char buf[16 * 1024];
            const ssize_t got = ::recv(sock_, buf, sizeof buf, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (got <= 0) return got < 0 ? -1 : 0;
            in_.assign(buf, static_cast<std::size_t>(got));
            pos_ = 0;
        }
        const std::size_t n = std::min(size, in_.size() - pos_);
        std::memcpy(ptr, in_.data() + pos_, n);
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
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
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
    std::string in_;
    std::size_t pos_ = 0;
    Clock::time_point deadline_ = Clock::now();
    std::string head_;
    std::size_t lineStart_ = 0;
    bool inHead_ = false;
    mutable bool failed_ = false;
};

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Header lines as the library splits them, but with the values left as sent.
template <class Visit>
void eachHeader(std::string_view head, const Visit& visit) {
    std::size_t at = head.find('\n');  // skip the request line
    while (at != std::string_view::npos && at + 1 < head.size()) {
        const std::size_t begin = at + 1;
        at = head.find('\n', begin);
        if (at == std::string_view::npos || at == begin || head[at - 1] != '\r') continue;
        std::size_t end = at - 1;
        while (end > begin && isSpaceOrTab(head[end - 1])) --end;
        const auto colon = head.find(':', begin);
        if (colon == std::string_view::npos || colon >= end) continue;
        std::size_t value = colon + 1;
        while (value < end && isSpaceOrTab(head[value])) ++value;
        if (value < end) visit(head.substr(begin, colon - begin), head.substr(value, end - value));
    }
}

void restoreRawHeaders(httplib::Request& req, const std::string& head) {
    for (const char* name : HttpServer::kRawHeaders) req.headers.erase(name);
    eachHeader(head, [&](std::string_view key, std::string_view value) {
        for (const char* name : HttpServer::kRawHeaders)
            if (sameText(key, name)) req.headers.emplace(std::string(key), std::string(value));
    });
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// How far the bytes received on a connection make a request that the library can read
/// without waiting for the peer. Advanced as bytes arrive, so that a request sent a byte at a
/// time is not read anew each time.
}  // namespace

struct RequestScan {
    enum class Phase { Head, Length, ToEnd, ChunkSize, ChunkEnd, Trailer, Whole };
    Phase phase = Phase::Head;
    std::size_t at = 0;  ///< start of the first line not read yet
    std::size_t headEnd = 0;
    std::size_t chunkEnd = 0;  ///< Length: where the body ends; ChunkEnd: where the data ends

    /// True once the request is whole, or it is the library's to judge: a head too long, a
    /// framing this scan does not follow, a body past `maxBody` (refused unread) or the
    /// peer's end of sending.
    bool ready(const std::string& in, std::size_t maxHead, std::size_t maxBody, bool ended) {
        if (ended || phase == Phase::Whole) return done();
        for (;;) {
            const auto nl = in.find('\n', phase == Phase::ChunkEnd ? std::max(at, chunkEnd) : at);
            switch (phase) {
                case Phase::Head: {
                    if (nl == std::string::npos) return in.size() > maxHead && done();
                    const auto line = at;
                    at = nl + 1;
                    if (line > 0 && nl - line == 1 && in[line] == '\r') {
                        headEnd = at;
                        if (!bodyFollows(in, maxBody)) return done();
                    } else if (at > maxHead) {
                        return done();
                    }
                    break;
                }
                case Phase::Length:
                    return in.size() >= chunkEnd && done();
                case Phase::ToEnd:
                    return in.size() > headEnd + maxBody && done();
                case Phase::ChunkSize: {
                    if (in.size() - headEnd > maxBody + 16 * 1024) return done();
                    if (nl == std::string::npos) return false;
                    std::size_t size = 0, digits = 0;
                    for (int d; at + digits < nl && (d = hexDigit(in[at + digits])) >= 0; ++digits)
                        size = size * 16 + static_cast<std::size_t>(d);
                    if (digits == 0 || digits > 8 || size > maxBody) return done();
                    at = nl + 1;
                    if (size == 0) {
                        phase = Phase::Trailer;
                    } else {
                        chunkEnd = at + size;
                        phase = Phase::ChunkEnd;
                    }
                    break;
                }
                case Phase::ChunkEnd:
                    if (nl == std::string::npos) return false;
                    at = nl + 1;
                    phase = Phase::ChunkSize;
                    break;
                case Phase::Trailer:
                    return nl != std::string::npos && done();
                case Phase::Whole:
                    return done();
            }
        }
    }

  private:
    // Once whole, always whole: the scan is asked again as more bytes arrive.
    bool done() {
        phase = Phase::Whole;
        return true;
    }

    // Only POST bodies are read by the server; any other method is answered from its head.
    bool bodyFollows(const std::string& in, std::size_t maxBody) {
        if (in.compare(0, 5, "POST ") != 0) return false;
        int lengths = 0, encodings = 0;
        bool expects = false;
        std::string_view length, encoding;
        eachHeader(std::string_view(in).substr(0, headEnd), [&](std::string_view name,
                                                               std::string_view value) {
            if (sameText(name, "Expect")) {
                expects = true;
            } else if (sameText(name, "Content-Length")) {
                ++lengths;
                length = value;
            } else if (sameText(name, "Transfer-Encoding")) {
                ++encodings;
                encoding = value;
            }
        });
        if (expects) return false;  // the body waits for the library's 100 Continue
        if (lengths + encodings > 1) return false;
        at = headEnd;
        if (encodings == 1) {
            phase = Phase::ChunkSize;
            return sameText(encoding, "chunked");
        }
        if (lengths == 0) {
            phase = Phase::ToEnd;  // the body ends where the connection does
            return true;
        }
        if (length.empty() || length.size() > 9 ||
            length.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        phase = Phase::Length;
        chunkEnd = headEnd + std::stoul(std::string(length));
        return chunkEnd - headEnd <= maxBody;
    }
};

namespace {

constexpr char k503[] =
    "HTTP/1.1 503 Service Unavailable\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "Content-Length: 16\r\n"
    "Retry-After: 1\r\n"
    "Connection: close\r\n"
    "\r\n"
    "server too busy\n";

// Descriptors kept free of connections: the database, its journal, the checkpointer, the
// log, configuration documents being read, and the spare one for refusals.
constexpr std::size_t kReservedDescriptors = 64;

// Bytes that all connections waiting for the rest of a request may hold together.
constexpr std::size_t kMostHeld = 64 * 1024 * 1024;

// How long a worker waits for the next request on the connection it has just answered.
constexpr auto kLinger = std::chrono::milliseconds(50);

enum : std::uint64_t { kListenId = 0, kWakeId = 1, kNudgeId = 2, kFirstConnectionId = 3 };
enum State : int { kIdle, kArriving, kReady, kServing };

}  // namespace

struct HttpServer::Connection {
    int fd = -1;
    std::uint64_t id = 0;
    int state = kIdle;
    Place* list = nullptr;
    Place::iterator place;
    Clock::time_point since;  ///< idle since, request begun, or queued at: as its list orders
    Clock::time_point began;  ///< the first byte of the request now arriving or served
    std::string in;
    RequestScan scan;
    bool ended = false;
    std::size_t served = 0;
    std::size_t held = 0;  ///< bytes of `in` counted in the server's total while it waits
};

HttpServer::HttpServer(HttpLimits limits) : limits_(limits), nextId_(kFirstConnectionId) {
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    nudgeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    pollFd_ = epoll_create1(EPOLL_CLOEXEC);
    if (wakeFd_ < 0 || nudgeFd_ < 0 || pollFd_ < 0)
        throw std::runtime_error("eventfd: " + std::string(std::strerror(errno)));
    // Only SO_REUSEADDR: the library's default adds SO_REUSEPORT, which lets a second server
    // bind the same port and split the requests between two databases.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // The library writes these into its Keep-Alive header; they are what the server enforces.
    set_keep_alive_max_count(limits_.keepAliveMax);
    set_keep_alive_timeout(static_cast<time_t>(limits_.keepAliveIdle.count() / 1000));
}

HttpServer::~HttpServer() {
    shutdown();
    if (svr_sock_ != INVALID_SOCKET) ::close(svr_sock_.exchange(INVALID_SOCKET));
    for (const int fd : {wakeFd_, nudgeFd_, pollFd_, spareFd_})
        if (fd >= 0) ::close(fd);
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

void HttpServer::closeConnectionAfterReply() {
    closeRequested = true;
}

void HttpServer::start() {
    if (started_) throw std::logic_error("an HttpServer is started once");
    started_ = true;
    rlimit files{};
    const std::size_t limit = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY
                                  ? static_cast<std::size_t>(files.rlim_cur)
                                  : SIZE_MAX;
    capacity_ = std::min<std::size_t>(static_cast<std::size_t>(std::max(1, limits_.maxConnections)),
                                      limit > 2 * kReservedDescriptors ? limit - kReservedDescriptors
                                                                       : kReservedDescriptors);
    bufferCap_ = limits_.maxHead + std::min<std::size_t>(payload_max_length_, 1024 * 1024) + 16 * 1024;
    spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int flags = fcntl(svr_sock_, F_GETFL);
    fcntl(svr_sock_, F_SETFL, flags | O_NONBLOCK);
    const std::pair<int, std::uint64_t> watched[] = {
        {svr_sock_, kListenId}, {wakeFd_, kWakeId}, {nudgeFd_, kNudgeId}};
    for (const auto& [fd, id] : watched) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.u64 = id;
        if (epoll_ctl(pollFd_, EPOLL_CTL_ADD, fd, &e) != 0)
            throw std::runtime_error("epoll: " + std::string(std::strerror(errno)));
    }
    for (int i = 0; i < std::max(1, limits_.workers); ++i) workers_.emplace_back([this] { work(); });
    watcher_ = std::thread([this] { watch(); });
}

void HttpServer::shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
    if (watcher_.joinable()) watcher_.join();
    queued_.notify_all();
    for (auto& w : workers_) w.join();
    workers_.clear();
    std::lock_guard lock(mutex_);
    while (!open_.empty()) close(*open_.begin()->second);
}

void HttpServer::watch() {
    epoll_event events[256];
    for (;;) {
        int timeout = -1;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            wakeAt_ = nextDeadline();
            if (wakeAt_ != Clock::time_point::max()) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(wakeAt_ - Clock::now());
                timeout = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 60'000));
            }
        }
        const int n = epoll_wait(pollFd_, events, 256, timeout);
        if (n < 0 && errno != EINTR) break;
        bool stalled = false;
        for (int i = 0; i < n; ++i) {
            const auto id = events[i].data.u64;
            if (id == kListenId) {
                std::lock_guard lock(mutex_);
                stalled = !acceptAll() || stalled;
            } else if (id == kNudgeId) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto r = ::read(nudgeFd_, &count, sizeof count);
            } else if (id != kWakeId) {
                Connection* c = nullptr;
                {
                    std::lock_guard lock(mutex_);
                    const auto it = open_.find(id);
                    if (it != open_.end() && it->second->state <= kArriving) c = it->second.get();
                }
                // Only this thread changes a connection that no worker holds.
                if (c) receive(*c);
            }
        }
        {
            std::lock_guard lock(mutex_);
            closeExpired(Clock::now());
        }
        // Out of descriptors with nothing to give up: wait for some to be freed.
        if (stalled) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The listening socket goes first, so that nobody connects to a server that will not
    // answer; what waits for a request is closed, what is queued or served is finished.
    std::lock_guard lock(mutex_);
    epoll_ctl(pollFd_, EPOLL_CTL_DEL, svr_sock_, nullptr);
    if (svr_sock_ != INVALID_SOCKET) ::close(svr_sock_.exchange(INVALID_SOCKET));
    while (!idle_.empty()) close(*idle_.front());
    while (!arriving_.empty()) close(*arriving_.front());
}

bool HttpServer::acceptAll() {
    for (int i = 0; i < 256; ++i) {
        const int fd = ::accept4(svr_sock_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno != EMFILE && errno != ENFILE) return true;
            if (evictOne()) continue;
            // The spare descriptor lets the newcomer hear that the server is full.
            if (spareFd_ < 0) return false;
            ::close(spareFd_);
            const int refused = ::accept4(svr_sock_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (refused >= 0) refuse(refused);
            spareFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (refused < 0) return true;
            continue;
        }
        if (open_.size() >= capacity_ && !evictOne()) {
            refuse(fd);
            continue;
        }
        int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto owned = std::make_unique<Connection>();
        auto& c = *owned;
        c.fd = fd;
        c.id = nextId_++;
        c.began = Clock::now();
        open_.emplace(c.id, std::move(owned));
        moveTo(c, kIdle, idle_, c.began);
        epoll_event e{};
        e.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
        e.data.u64 = c.id;
        if (epoll_ctl(pollFd_, EPOLL_CTL_ADD, fd, &e) != 0) close(c);
    }
    return true;
}

bool HttpServer::gather(Connection& c) {
    char buf[16 * 1024];
    while (c.in.size() < bufferCap_ && !c.ended) {
        const ssize_t n =
            ::recv(c.fd, buf, std::min(sizeof buf, bufferCap_ - c.in.size()), MSG_DONTWAIT);
        if (n > 0) {
            if (c.in.empty()) c.began = Clock::now();
            c.in.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0) {
            c.ended = true;
        } else if (errno != EINTR) {
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
    }
    return true;
}

bool HttpServer::whole(Connection& c) const {
    return !c.in.empty() &&
           (c.in.size() >= bufferCap_ ||
            c.scan.ready(c.in, limits_.maxHead, bufferCap_ - limits_.maxHead, c.ended));
}

void HttpServer::receive(Connection& c) {
    const bool intact = gather(c);
    const bool ready = intact && whole(c);
    std::lock_guard lock(mutex_);
    if (!intact || (c.ended && c.in.empty())) return close(c);
    if (c.state == kIdle && !c.in.empty()) moveTo(c, kArriving, arriving_, c.began);
    account(c);
    // The bytes of requests still arriving are bounded in all: past the bound the longest
    // arriving ones go, and then this request goes to a worker as it is.
    while (held_ > kMostHeld && !arriving_.empty() && arriving_.front() != &c)
        close(*arriving_.front());
    if (ready || held_ > kMostHeld) return queue(c);
    rearm(c);
}

void HttpServer::account(Connection& c) {
    const std::size_t now = c.state == kIdle || c.state == kArriving ? c.in.size() : 0;
    held_ = held_ - c.held + now;
    c.held = now;
}

void HttpServer::queue(Connection& c) {
    if (ready_.size() >= static_cast<std::size_t>(std::max(1, limits_.maxQueued))) {
        const int fd = c.fd;
        c.fd = -1;
        close(c);
        refuse(fd);
        return;
    }
    moveTo(c, kReady, ready_, Clock::now());
    ++waiting_;
    queued_.notify_one();
}

void HttpServer::work() {
    for (;;) {
        Connection* c = nullptr;
        {
            std::unique_lock lock(mutex_);
            ++idleWorkers_;
            queued_.wait(lock, [&] { return stopping_ || !ready_.empty(); });
            --idleWorkers_;
            if (ready_.empty()) return;
            c = ready_.front();
            moveTo(*c, kServing, serving_, Clock::now());
            --waiting_;
        }
        serve(*c);
    }
}

void HttpServer::serve(Connection& c) {
    ConnectionStream strm(c.fd, wakeFd_, limits_, std::move(c.in));
    c.in.clear();
    for (;;) {
        strm.beginRequest(c.began + limits_.requestTimeout);
        closeRequested = false;
        bool closed = false;
        const bool last = c.served + 1 >= limits_.keepAliveMax;
        const bool ok = process_request(strm, last, closed, [&strm](httplib::Request& req) {
            restoreRawHeaders(req, strm.head());
        });
        ++c.served;
        const bool keep = ok && !closed && !closeRequested && !strm.failed() && !last;
        closeRequested = false;
        bool intact = keep && !stopping_;
        if (intact) {
            c.in = strm.takeUnread();
            c.scan = {};
            c.began = Clock::now();
            // A client that sends its next request soon keeps its worker while the pool has
            // workers to spare: handing the connection over and back costs more than the request.
            const auto until = c.began + kLinger;
            while (intact && !c.ended && !whole(c) && mayLinger()) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
                if (left.count() <= 0) break;
                pollfd p{c.fd, POLLIN, 0};
                const int r = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 5)));
                if (r < 0) break;
                if (r > 0) intact = gather(c);
            }
            if (intact && !stopping_ && whole(c)) {
                strm.putBack(std::move(c.in));
                c.in.clear();
                continue;
            }
        }
        std::lock_guard lock(mutex_);
        if (!intact || (c.ended && c.in.empty()) || stopping_) return close(c);
        if (c.in.empty())
            moveTo(c, kIdle, idle_, c.began);
        else
            moveTo(c, kArriving, arriving_, c.began);
        nudgeIfSooner(c.began + (c.in.empty() ? limits_.keepAliveIdle : limits_.requestTimeout));
        rearm(c);
        return;
    }
}

bool HttpServer::mayLinger() const {
    // An eighth of the pool stays free for the connections the watcher hands over; a request
    // queued meanwhile is theirs.
    return idleWorkers_ > std::max(1, limits_.workers / 8);
}

void HttpServer::moveTo(Connection& c, int state, Place& list, Clock::time_point since) {
    if (c.list)
        list.splice(list.end(), *c.list, c.place);  // the same node: no allocation
    else
        c.place = list.insert(list.end(), &c);
    c.state = state;
    c.list = &list;
    c.since = since;
    account(c);
}

bool HttpServer::evictOne() {
    if (!idle_.empty()) {
        close(*idle_.front());
        return true;
    }
    if (!arriving_.empty()) {
        close(*arriving_.front());
        return true;
    }
    return false;
}

void HttpServer::close(Connection& c) {
    held_ -= c.held;
    if (c.list) c.list->erase(c.place);
    if (c.fd >= 0) {
        ::shutdown(c.fd, SHUT_RDWR);
        ::close(c.fd);
    }
    open_.erase(c.id);
}

void HttpServer::refuse(int fd) {
    // What the peer sent is read first: closing on unread bytes would reset the connection
    // and could take the answer with it.
    char sink[4096];
    for (int i = 0; i < 16 && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
    }
    [[maybe_unused]] const auto n = ::send(fd, k503, sizeof k503 - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

void HttpServer::rearm(Connection& c) {
    epoll_event e{};
    e.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
    e.data.u64 = c.id;
    if (epoll_ctl(pollFd_, EPOLL_CTL_MOD, c.fd, &e) != 0) close(c);
}

void HttpServer::closeExpired(Clock::time_point now) {
    while (!idle_.empty() && idle_.front()->since + limits_.keepAliveIdle <= now)
        close(*idle_.front());
    while (!arriving_.empty() && arriving_.front()->since + limits_.requestTimeout <= now)
        close(*arriving_.front());
}

HttpServer::Clock::time_point HttpServer::nextDeadline() const {
    auto next = Clock::time_point::max();
    if (!idle_.empty()) next = idle_.front()->since + limits_.keepAliveIdle;
    if (!arriving_.empty()) next = std::min(next, arriving_.front()->since + limits_.requestTimeout);
    return next;
}

void HttpServer::nudgeIfSooner(Clock::time_point deadline) {
    if (deadline >= wakeAt_) return;
    wakeAt_ = deadline;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(nudgeFd_, &one, sizeof one);
}

}  // namespace brimo::devserver
