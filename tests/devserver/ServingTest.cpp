// How the server holds its port and its connections.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/devserver/DevServerFixture.h"

// POSIX leaves this declaration to the program. It hands the test's environment on to the program
// that is spawned.
extern char** environ;

namespace brimo::devserver::test {
namespace {

using Clock = std::chrono::steady_clock;

/// Connections that send a request head one header line at a time, slowly, for as long as the
/// server keeps them open.
class SlowClients {
  public:
    // Connections that fail are closed and not counted, so a test checks count() before it relies
    // on them.
    SlowClients(int port, int count, std::chrono::milliseconds every) {
        for (int i = 0; i < count; ++i) {
            const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<std::uint16_t>(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(sock, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
                socks_.push_back(sock);
            else
                ::close(sock);
        }
        // Started once `socks_` is complete. The vector does not change after that, so both
        // threads can read it without a lock.
        trickle_ = std::thread([this, every] {
            // The blank line that would end the head is never sent, so the request stays
            // unfinished.
            send("POST /api/login/v2 HTTP/1.1\r\n");
            for (int line = 0; !stop_; ++line) {
                // Sleeps in steps of 10 ms, so that the destructor does not wait out a whole
                // interval.
                for (int waited = 0; waited < every.count() && !stop_; waited += 10)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                send("X-Slow-" + std::to_string(line) + ": 1\r\n");
            }
        });
    }
    ~SlowClients() {
        stop_ = true;
        // Joined before the sockets are closed. Otherwise the thread could write to a descriptor
        // that already belongs to something else.
        trickle_.join();
        for (const int s : socks_) ::close(s);
    }
    std::size_t count() const { return socks_.size(); }
    /// How many of them the server has closed (after whatever it answered).
    int closedByServer() const {
        int closed = 0;
        char buf[4096];
        for (const int s : socks_) {
            ssize_t n;
            // Reads away any answer first, because the end of the stream shows only behind it.
            // After that, 0 means closed and EAGAIN means open but silent. A closed socket keeps
            // reporting its end, so repeated calls count it again.
            while ((n = ::recv(s, buf, sizeof buf, MSG_DONTWAIT)) > 0) {
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) ++closed;
        }
        return closed;
    }

  private:
    void send(const std::string& text) {
        // Writing to a connection the server has closed would raise SIGPIPE and end the test
        // process; MSG_NOSIGNAL prevents that. Failed sends are ignored, as being cut off is
        // expected.
        for (const int s : socks_) ::send(s, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    std::vector<int> socks_;
    std::atomic<bool> stop_{false};
    std::thread trickle_;
};

class ServingTest : public DevServerFixture {
  protected:
    /// A reward request that must be answered within `limit`, or it fails.
    bool answeredWithin(std::chrono::seconds limit, const std::string& device) {
        // A new client each time, so the request needs a new connection and cannot ride on one
        // that is already being served.
        httplib::Client cli("127.0.0.1", server_->port());
        cli.set_connection_timeout(limit);
        cli.set_read_timeout(limit);
        cli.set_write_timeout(limit);
        auto res = cli.Post("/api/login/v2",
                            {{"gamePackage", kPackage}, {"deviceudid", device}},
                            R"({"userID":0})", "application/json");
        return res && res->status == 200;
    }
};

TEST_F(ServingTest, SlowClientsLeaveNormalRequestsAnswered) {
    // Many more slow connections than workers, and more than the server keeps open: the
    // oldest are closed to make room, and none of them holds a worker.
    httpLimits_.workers = 4;
    httpLimits_.maxConnections = 64;
    httpLimits_.requestTimeout = std::chrono::seconds(60);
    start();
    SlowClients slow(server_->port(), 200, std::chrono::milliseconds(100));
    ASSERT_EQ(slow.count(), 200u);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(answeredWithin(std::chrono::seconds(5), "device-" + std::to_string(i)));
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (slow.closedByServer() < 200 - 64 && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(slow.closedByServer(), 200 - 64);
}

TEST_F(ServingTest, ARequestThatTricklesInIsCutOffAtItsTimeOut) {
    // Set before start(), so that the server comes up with these limits.
    httpLimits_.workers = 2;
    httpLimits_.requestTimeout = std::chrono::milliseconds(300);
    start();
    // Every worker is taken by a slow client until the time-out frees it.
    SlowClients slow(server_->port(), 4, std::chrono::milliseconds(100));
    ASSERT_EQ(slow.count(), 4u);
    // Four slow clients on two workers mean about two rounds of 300 ms before this request gets
    // its turn, far less than 5 s.
    EXPECT_TRUE(answeredWithin(std::chrono::seconds(5), "device-A"));
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (slow.closedByServer() < 4 && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(slow.closedByServer(), 4);
}

/// Runs brimo-devserver with `args`; answers its exit status and what it wrote to standard
/// error. A program still running after 10 s is stopped and counts as status -1.
std::pair<int, std::string> runProgram(const std::vector<std::string>& args,
                                       const std::filesystem::path& errFile) {
    std::vector<std::string> all{BRIMO_DEVSERVER_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `all`, which must not change or go away before the
    // program is started.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // A file rather than a pipe: a pipe that nobody reads could fill up and block the program.
    posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // posix_spawn returns its error number, and then there is no child to wait for.
    if (spawned != 0) throw std::runtime_error("cannot start " + all[0]);
    int status = 0;
    const auto until = Clock::now() + std::chrono::seconds(10);
    // With WNOHANG the result is 0 as long as the program runs. The call that sees it end also
    // collects its status.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > until) {
            kill(pid, SIGKILL);
            // Waits for the killed program too, so that no zombie stays behind.
            waitpid(pid, &status, 0);
            return {-1, ""};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(errFile);
    std::stringstream err;
    err << in.rdbuf();
    // A program ended by a signal has no exit status and also counts as -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err.str()};
}

TEST_F(ServingTest, APortInUseIsAClearErrorAndNoSecondServer) {
    start();
    const auto port = std::to_string(server_->port());

    DevServerOptions o;
    o.port = server_->port();
    // A database of its own, so that the port is all the two servers have in common.
    o.dbPath = dir_ / "other" / "devserver.db";
    o.configDir = dir_ / "config";
    DevServer second(std::move(o));
    try {
        second.start();
        // FAIL() records the failure and returns from the test; it does not throw, so the handler
        // below does not see it.
        FAIL() << "a second server started on port " << port;
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("already in use"), std::string::npos) << e.what();
    }

    // The same clash through the real program, which must turn the error into exit status 1 and a
    // message naming the address.
    const auto [status, err] = runProgram(
        {"--port", port, "--db", (dir_ / "other" / "program.db").string(), "--seed", "1"},
        dir_ / "stderr.txt");
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("127.0.0.1:" + port), std::string::npos) << err;
    EXPECT_NE(err.find("already in use"), std::string::npos) << err;
    // The first server still answers every request.
    EXPECT_TRUE(answeredWithin(std::chrono::seconds(5), "device-A"));
}

}  // namespace
}  // namespace brimo::devserver::test
