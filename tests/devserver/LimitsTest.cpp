// The server under more than it serves at once: connections past its pool, the journal after
// sustained writes, long answers of the admin view, a log that cannot be written for a while.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/devserver/DevServerFixture.h"

namespace brimo::devserver::test {
namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

const std::string kGet = "GET /admin/faults HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
// A request the server takes to a worker and that keeps it, waiting for its body, until the
// test sends it: a served connection.
const std::string kHeld =
    "POST /report/event HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\n"
    "Content-Length: 17\r\n\r\n";
const std::string kHeldBody = R"({"eventName":"e"})";

/// One raw connection of the test's own.
class Peer {
  public:
    explicit Peer(int fd) : fd_(fd) {}
    ~Peer() {
        if (fd_ >= 0) ::close(fd_);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    void send(const std::string& bytes) {
        ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    /// What arrived until `end` was seen, the server closed, or `waitMs` passed.
    std::string readUntil(const std::string& end, int waitMs = 10000) {
        const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
        while (got_.find(end) == std::string::npos && !closed_ && Clock::now() < until) pull(50);
        return got_;
    }
    /// Whether the server closed the connection within `waitMs`.
    bool closedWithin(int waitMs) {
        const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
        while (!closed_ && Clock::now() < until) pull(50);
        return closed_;
    }
    /// Whether an answer's status line has arrived by now.
    bool answered() {
        pull(0);
        return got_.find("\r\n") != std::string::npos;
    }
    /// The status of the last answer begun; 0 before any.
    int status() const {
        const auto at = got_.rfind("HTTP/1.1 ");
        return at == std::string::npos ? 0 : std::atoi(got_.c_str() + at + 9);
    }

  private:
    void pull(int waitMs) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0) return;
        char buf[4096];
        const auto n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) got_.append(buf, static_cast<std::size_t>(n));
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) closed_ = true;
    }

    int fd_;
    std::string got_;
    bool closed_ = false;
};

class LimitsTest : public DevServerFixture {
  protected:
    void SetUp() override {
        // Nothing here may run out of time by itself on a slow machine.
        httpLimits_.requestTimeout = std::chrono::seconds(60);
        httpLimits_.keepAliveIdle = std::chrono::seconds(60);
    }
    std::unique_ptr<Peer> peer() { return std::make_unique<Peer>(connectRaw()); }
    /// A connection whose request a worker holds until `finish`.
    std::unique_ptr<Peer> held() {
        auto p = peer();
        p->send(kHeld);
        EXPECT_NE(p->readUntil("100 Continue\r\n\r\n").find("100 Continue"), std::string::npos);
        return p;
    }
    static void finish(Peer& p) {
        p.send(kHeldBody);
        p.readUntil("ok");
    }
    std::filesystem::path wal() const { return dir_ / "data" / "devserver.db-wal"; }
};

TEST_F(LimitsTest, PastItsConnectionsTheServerDropsIdleOnesFirstAndAnswers503) {
    httpLimits_.workers = 1;
    httpLimits_.maxQueued = 1;
    httpLimits_.maxConnections = 3;
    start();
    auto idle1 = peer(), idle2 = peer();
    for (auto* p : {idle1.get(), idle2.get()}) {
        p->send(kGet);
        p->readUntil("]\n");
        ASSERT_EQ(p->status(), 200);
    }
    auto served = held();

    // Each newcomer takes an idle one's place, the one idle longest first.
    auto first = peer();
    first->send(kGet);
    EXPECT_TRUE(idle1->closedWithin(10000));
    EXPECT_FALSE(idle2->closedWithin(0));
    auto second = peer();
    second->send(kGet);
    EXPECT_TRUE(idle2->closedWithin(10000));

    // One of them waits for the busy worker, the other finds the queue full: 503 at once.
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!first->answered() && !second->answered() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Peer& refused = first->answered() ? *first : *second;
    Peer& waiting = first->answered() ? *second : *first;
    EXPECT_EQ(refused.status(), 503);
    EXPECT_TRUE(refused.closedWithin(10000));
    EXPECT_FALSE(waiting.answered());

    // The served connection was never given up.
    finish(*served);
    EXPECT_EQ(served->status(), 200);
    waiting.readUntil("]\n");
    EXPECT_EQ(waiting.status(), 200);
}

TEST_F(LimitsTest, WhenEveryConnectionIsServedANewcomerIsAnswered503) {
    httpLimits_.workers = 2;
    httpLimits_.maxConnections = 2;
    start();
    auto a = held(), b = held();
    auto newcomer = peer();
    newcomer->send(kGet);
    newcomer->readUntil("\r\n");
    EXPECT_EQ(newcomer->status(), 503);
    finish(*a);
    finish(*b);
    EXPECT_EQ(a->status(), 200);
    EXPECT_EQ(b->status(), 200);
    EXPECT_TRUE(get("/admin/faults"));
}

struct KeepAliveCase {
    std::chrono::milliseconds idle;
    std::size_t max;
    int requests;  // sent at once on one connection
    const char* header;
    int answered;
};

TEST_F(LimitsTest, TheKeepAliveHeaderSaysWhatTheServerEnforces) {
    const KeepAliveCase cases[] = {
        {std::chrono::milliseconds(5000), 100, 4, "timeout=5, max=100", 4},
        {std::chrono::milliseconds(2500), 3, 5, "timeout=2, max=3", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        httpLimits_.keepAliveIdle = c.idle;
        httpLimits_.keepAliveMax = c.max;
        start();
        std::string requests;
        for (int i = 0; i < c.requests; ++i) requests += kGet;
        const auto answer = raw(requests);
        int answers = 0;
        for (auto at = answer.find("HTTP/1.1 200"); at != std::string::npos;
             at = answer.find("HTTP/1.1 200", at + 1))
            ++answers;
        EXPECT_EQ(answers, c.answered);
        EXPECT_NE(answer.find(std::string("Keep-Alive: ") + c.header), std::string::npos)
            << answer.substr(0, 300);
        if (static_cast<std::size_t>(c.answered) == c.max)
            EXPECT_NE(answer.find("Connection: close"), std::string::npos);
    }
}

TEST_F(LimitsTest, TheJournalIsEmptiedOnceTheLoadStops) {
    start();
    std::vector<std::thread> clients;
    for (int t = 0; t < 4; ++t)
        clients.emplace_back([this, t] {
            httplib::Client cli("127.0.0.1", server_->port());
            cli.set_keep_alive(true);
            cli.set_tcp_nodelay(true);
            for (int i = 0; i < 100; ++i)
                cli.Post("/report/event", json{{"eventName", "load"}, {"playerId", std::to_string(t)}}.dump(),
                         "application/json");
        });
    for (auto& c : clients) c.join();
    EXPECT_EQ(admin("/admin/events?kind=event&limit=1000").size(), 400u);
    std::error_code ec;
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (std::filesystem::file_size(wal(), ec) > 0 && !ec && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(std::filesystem::file_size(wal(), ec), 0u);
}

// An error report as the client frames it: short ones end in four zero bytes, long ones carry
// their length.
std::string errorFrame(const std::string& text) {
    if (text.size() < 32 * 1024) return text + std::string(4, '\0');
    std::string out(6, '\0');
    out += text + std::string(2, '\0');
    const auto n = static_cast<std::uint32_t>(out.size());
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(2 + i)] = static_cast<char>((n >> (24 - 8 * i)) & 0xFF);
    return out;
}

std::string fromBase64(const std::string& in) {
    std::string out;
    std::uint32_t bits = 0;
    int have = 0;
    for (const char c : in) {
        const auto at = std::string_view(
                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
                            .find(c);
        if (at == std::string_view::npos) break;
        bits = (bits << 6) | static_cast<std::uint32_t>(at);
        if ((have += 6) >= 8) out += static_cast<char>((bits >> (have -= 8)) & 0xFF);
    }
    return out;
}

TEST_F(LimitsTest, TheEventsViewIsCutAtItsSizeAndSaysWhereToGoOn) {
    start();
    // Control bytes, which JSON would spell in six bytes each, come back in base64.
    std::string binary = "ErrorCondition: binary\n";
    while (binary.size() < 60 * 1024) binary += static_cast<char>(1 + binary.size() % 9);
    const int reports = 150;  // about 12 MB in base64
    for (int i = 0; i < reports; ++i) ASSERT_EQ(post("/MusicError", errorFrame(binary))->status, 200);

    std::vector<std::int64_t> ids;
    std::string query = "/admin/events?kind=error&limit=1000";
    for (int page = 0; page < 3 && !query.empty(); ++page) {
        auto res = get(query);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        EXPECT_LT(res->body.size(), 8u * 1024 * 1024 + 100 * 1024);
        const auto rows = json::parse(res->body, nullptr, false);
        ASSERT_TRUE(rows.is_array() && !rows.empty()) << res->body.substr(0, 200);
        query.clear();
        for (const auto& row : rows) {
            if (row.contains("cut")) {
                EXPECT_EQ(row["cut"]["rows"], reports - static_cast<int>(ids.size()));
                query = "/admin/events?kind=error&limit=1000&before=" +
                        std::to_string(row["cut"]["before"].get<std::int64_t>());
                continue;
            }
            EXPECT_FALSE(row.contains("body"));
            EXPECT_EQ(fromBase64(row.value("bodyBase64", "")), binary);
            ids.push_back(row["id"]);
        }
    }
    // Every report once, newest first, over the pages.
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(reports));
    EXPECT_TRUE(std::is_sorted(ids.rbegin(), ids.rend()));
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());

    // A report that is mostly text stays text, a stray control byte or not.
    const std::string text = "ErrorCondition: text\nline \x01 two\n";
    ASSERT_EQ(post("/MusicError", errorFrame(text))->status, 200);
    const auto newest = admin("/admin/events?kind=error&limit=1");
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_EQ(newest[0]["body"], text);
}

/// Standard error pointed at another file for the test's lifetime.
class StandardErrorTo {
  public:
    explicit StandardErrorTo(const char* path) : saved_(::dup(2)) { to(path); }
    ~StandardErrorTo() {
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    void to(const char* path) {
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }

  private:
    int saved_;
};

TEST_F(LimitsTest, TheLogGoesOnAfterAFailedWriteAndSaysOnceWhatWasLost) {
    serverLog_ = true;
    start();
    const auto file = dir_ / "server.log";
    httplib::Client cli("127.0.0.1", server_->port());
    cli.set_keep_alive(true);
    // On one connection a request's line is written before the next request is read.
    const auto ask = [&](const std::string& path) { EXPECT_TRUE(cli.Get(path)) << path; };
    {
        StandardErrorTo err("/dev/full");
        for (const char* path : {"/lost/1", "/lost/2", "/lost/3", "/either"}) ask(path);
        err.to(file.c_str());
        for (const char* path : {"/kept/1", "/kept/2", "/settled"}) ask(path);
    }
    server_->stop();
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("brimo-devserver: [34] log lines lost \\(.+\\)")))
        << lines[0];
    for (const char* kept : {"GET /kept/1 404 player=-", "GET /kept/2 404 player=-"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), kept), lines.end()) << kept;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("lost") != std::string::npos &&
                                                              l.find("GET") == std::string::npos; }),
              1);
}

}  // namespace
}  // namespace brimo::devserver::test
