#include "tests/devserver/DevServerFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace brimo::devserver::test {

EconomyConfig DevServerFixture::generousEconomy() {
    EconomyConfig e;
    e.minGrantIntervalMs = 0;
    e.grantProbability = 1.0;
    e.newPlayerGrantProbability = 1.0;
    e.goldIntervalMs = 0;
    return e;
}

void DevServerFixture::TearDown() {
    // The callbacks use the mutex and the vectors, which are declared after server_ and so are
    // destroyed before it. Stopping here ends their use in time.
    stop();
}

void DevServerFixture::start(EconomyConfig economy, std::uint64_t seed) {
    stop();
    std::filesystem::create_directories(dir_ / "config");
    DevServerOptions o;
    o.port = 0;
    o.dbPath = dir_ / "data" / "devserver.db";
    o.configDir = dir_ / "config";
    o.economy = std::move(economy);
    o.seed = seed;
    o.faults = faultsAtStart_;
    o.http = httpLimits_;
    o.clientClock = clientClock_;
    o.clock = [this] { return now_.load(); };
    o.sleep = [this](std::chrono::milliseconds d) {
        std::lock_guard lock(mutex_);
        sleeps_.push_back(d.count());
    };
    if (!serverLog_)
        o.log = [this](const std::string& line) {
            std::lock_guard lock(mutex_);
            log_.push_back(line);
        };
    server_ = std::make_unique<DevServer>(std::move(o));
    server_->start();
}

void DevServerFixture::stop() {
    if (server_) server_->stop();
    server_.reset();
}

httplib::Result DevServerFixture::post(const std::string& path, const std::string& body,
                                       const std::string& device, const std::string& package) {
    httplib::Client cli("127.0.0.1", server_->port());
    httplib::Headers headers;
    // An empty package or device leaves its header out altogether, which lets a test send a
    // request without it.
    if (!package.empty()) headers.emplace("gamePackage", package);
    if (!device.empty()) headers.emplace("deviceudid", device);
    return cli.Post(path, headers, body, "application/json");
}

nlohmann::json DevServerFixture::call(const std::string& path, const nlohmann::json& body,
                                      const std::string& device) {
    auto res = post(path, body.dump(), device);
    EXPECT_TRUE(res) << path;
    // EXPECT does not end the function, so a failed connection returns a null value here before
    // the result is dereferenced.
    if (!res) return nullptr;
    EXPECT_EQ(res->status, 200) << path << ": " << res->body;
    // With exceptions off, bad JSON becomes a discarded value that fails the object check and is
    // reported with its text.
    auto j = nlohmann::json::parse(res->body, nullptr, false);
    EXPECT_TRUE(j.is_object()) << path << ": " << res->body;
    return j;
}

nlohmann::json DevServerFixture::login(const std::string& device, std::int64_t userId) {
    return call("/api/login/v2",
                {{"userID", userId},
                 {"device", "android"},
                 {"deviceidfa", "idfa-" + device},
                 {"appversion", "1.0.0"},
                 {"deviceudid", device},
                 {"gamePackage", kPackage},
                 {"realGamePackage", kPackage},
                 {"channelId", "default"},
                 {"IMEI", ""},
                 {"OAID", ""},
                 {"Android_id", "android-" + device}},
                device);
}

httplib::Result DevServerFixture::get(const std::string& path) {
    httplib::Client cli("127.0.0.1", server_->port());
    return cli.Get(path);
}

nlohmann::json DevServerFixture::admin(const std::string& path) {
    auto res = get(path);
    EXPECT_TRUE(res);
    if (!res) return nullptr;
    EXPECT_EQ(res->status, 200) << res->body;
    return nlohmann::json::parse(res->body, nullptr, false);
}

int DevServerFixture::connectRaw() {
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(server_->port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (sock < 0 || ::connect(sock, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (sock >= 0) ::close(sock);
        return -1;
    }
    return sock;
}

std::string DevServerFixture::raw(const std::string& bytes, bool halfClose, int waitMs) {
    const int sock = connectRaw();
    if (sock < 0) return {};
    std::string answer;
    char buf[16384];
    // Waits up to the timeout for the first bytes, then drains what is already there without
    // waiting. False means the peer closed or the read failed.
    const auto readAvailable = [&](int timeoutMs) {
        pollfd p{sock, POLLIN, 0};
        while (::poll(&p, 1, timeoutMs) > 0) {
            const auto n = ::recv(sock, buf, sizeof buf, 0);
            if (n <= 0) return false;
            answer.append(buf, static_cast<std::size_t>(n));
            timeoutMs = 0;
        }
        return true;
    };
    // Sent in pieces, reading meanwhile, so that a server that answers early is not blocked.
    for (std::size_t at = 0; at < bytes.size();) {
        pollfd p{sock, POLLOUT, 0};
        if (::poll(&p, 1, waitMs) <= 0) break;
        // MSG_NOSIGNAL turns a connection closed by the server into an error return; otherwise
        // SIGPIPE could end the whole test process.
        const auto n = ::send(sock, bytes.data() + at, std::min<std::size_t>(bytes.size() - at, 65536),
                              MSG_NOSIGNAL);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
        if (!readAvailable(0)) break;
    }
    // Only the sending direction is closed, so the server sees the end of input while its answer
    // can still arrive.
    if (halfClose) ::shutdown(sock, SHUT_WR);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{sock, POLLIN, 0};
        // Short waits bring the loop back to its deadline, so a silent server holds it for little
        // more than waitMs.
        if (::poll(&p, 1, 50) <= 0) continue;
        const auto n = ::recv(sock, buf, sizeof buf, 0);
        if (n <= 0) break;
        answer.append(buf, static_cast<std::size_t>(n));
    }
    ::close(sock);
    return answer;
}

int DevServerFixture::statusOf(const std::string& answer) {
    // The prefix takes nine characters and the code three, hence the minimum of 12: "HTTP/1.1 404
    // Not Found" gives 404.
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
    return std::atoi(answer.substr(9, 3).c_str());
}

std::vector<std::string> DevServerFixture::logLines() {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<std::int64_t> DevServerFixture::sleeps() {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

}  // namespace brimo::devserver::test
