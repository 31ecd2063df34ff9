// The development server against the limits it sets itself, each case with the server in a
// child process of its own so that its descriptors, memory and files are its own:
//
//   slow    N connections send half a request and trickle on; a fresh request's latency
//   wal     C clients write for S seconds; the write-ahead log's peak size, and its size once
//           the load has stopped
//   events  1 000 error reports of 64 KiB, read by four clients at once; the server's peak
//           resident memory
//
//   brimo_devserver_limits [--case slow|wal|events|all] [--slow 1500] [--clients 200]
//                          [--seconds 90] [--server-files N]
//
// --server-files sets the server's descriptor limit (default: the same as this program's).
//
// Prints figures, asserts nothing.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "devserver/DevServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
namespace fs = std::filesystem;
namespace dev = brimo::devserver;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

/// A brimo-devserver in a forked child on a fresh database; stopped with SIGTERM.
class ServerProcess {
  public:
    explicit ServerProcess(const std::string& name, long files = 0) {
        dir_ = fs::temp_directory_path() /
               ("brimo-devserver-limits-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        int fds[2];
        if (::pipe(fds) != 0) std::abort();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            sigset_t stop;
            sigemptyset(&stop);
            sigaddset(&stop, SIGTERM);
            pthread_sigmask(SIG_BLOCK, &stop, nullptr);
            rlimit nofile{};
            if (files > 0 && getrlimit(RLIMIT_NOFILE, &nofile) == 0) {
                nofile.rlim_cur = static_cast<rlim_t>(files);
                setrlimit(RLIMIT_NOFILE, &nofile);
            }
            dev::DevServerOptions o;
            o.port = 0;
            o.dbPath = dir_ / "devserver.db";
            o.configDir = dir_;
            o.seed = 1;
            o.log = [](const std::string&) {};
            dev::DevServer server(std::move(o));
            server.start();
            const int port = server.port();
            [[maybe_unused]] auto n = ::write(fds[1], &port, sizeof port);
            ::close(fds[1]);
            int signal = 0;
            sigwait(&stop, &signal);
            server.stop();
            std::_Exit(0);
        }
        ::close(fds[1]);
        if (::read(fds[0], &port_, sizeof port_) != sizeof port_) std::abort();
        ::close(fds[0]);
    }
    ~ServerProcess() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        fs::remove_all(dir_);
    }
    int port() const { return port_; }
    const fs::path& dir() const { return dir_; }

    /// A line of /proc/<pid>/status in kB (VmRSS, VmHWM).
    long statusKb(const std::string& key) const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
        return -1;
    }
    /// Starts the peak-memory figure afresh from the present size.
    void resetPeak() const {
        std::ofstream("/proc/" + std::to_string(pid_) + "/clear_refs") << "5";
    }
    long descriptors() const {
        long n = 0;
        std::error_code ec;
        for ([[maybe_unused]] const auto& e :
             fs::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", ec))
            ++n;
        return n;
    }
    long descriptorLimit() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/limits");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("Max open files", 0) == 0) return std::atol(line.c_str() + 26);
        return -1;
    }

  private:
    fs::path dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

int connectTo(int port) {
    const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (sock >= 0 && ::connect(sock, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return sock;
    if (sock >= 0) ::close(sock);
    return -1;
}

const httplib::Headers kReward{{"gamePackage", "com.vexa.brimo"}, {"deviceudid", "bench-fresh"}};

void slowCase(int count, long files) {
    ServerProcess server("slow", files);
    std::vector<int> socks;
    for (int i = 0; i < count; ++i) {
        const int s = connectTo(server.port());
        if (s < 0) break;
        socks.push_back(s);
        const std::string half = "POST /api/login/v2 HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        ::send(s, half.data(), half.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        for (int line = 0; !stop; ++line) {
            const std::string h = "X-Slow-" + std::to_string(line) + ": 1\r\n";
            for (const int s : socks) ::send(s, h.data(), h.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            for (int i = 0; i < 50 && !stop; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long fds = server.descriptors();
    std::vector<double> latencies;
    int failures = 0;
    for (int i = 0; i < 5; ++i) {
        httplib::Client cli("127.0.0.1", server.port());
        cli.set_connection_timeout(120);
        cli.set_read_timeout(120);
        const auto t0 = Clock::now();
        auto res = cli.Post("/api/login/v2", kReward, R"({"userID":0})", "application/json");
        latencies.push_back(msSince(t0));
        if (!res || res->status != 200) ++failures;
    }
    stop = true;
    trickle.join();
    for (const int s : socks) ::close(s);
    std::printf("slow: %zu slow connections; five fresh requests one after another:",
                socks.size());
    for (const double ms : latencies) std::printf(" %.1f", ms);
    std::printf(" ms, %d not answered 200; server descriptors %ld (limit %ld)\n", failures,
                fds, server.descriptorLimit());
}

// A device's reward session plus one event every eight requests.
void writer(int port, int index, Clock::time_point end, std::atomic<long>& requests,
            std::atomic<long>& failures) {
    httplib::Client cli("127.0.0.1", port);
    cli.set_keep_alive(true);
    cli.set_tcp_nodelay(true);
    cli.set_read_timeout(10);
    const std::string device = "bench-writer-" + std::to_string(index);
    const httplib::Headers headers{{"gamePackage", "com.vexa.brimo"}, {"deviceudid", device}};
    const auto post = [&](const std::string& path, const json& body) {
        auto res = cli.Post(path, headers, body.dump(), "application/json");
        ++requests;
        if (!res || res->status != 200) ++failures;
    };
    for (int step = 0; Clock::now() < end; ++step) {
        switch (step % 8) {
            case 0: post("/api/login/v2", {{"userID", 0}, {"deviceudid", device}}); break;
            case 1: post("/api/look/ad/v2", {{"userID", 0}, {"currentPassedID", -1}}); break;
            case 2: post("/api/cash/v2", {{"userID", 0}}); break;
            case 3: post("/api/gold/list", {{"userID", 0}, {"useCount", 5}}); break;
            case 4: post("/api/bubble/receive", {{"userID", 0}}); break;
            case 5: post("/report/event", {{"eventName", "bench"}, {"playerId", device}}); break;
            default: post("/api/look/ad/v2", {{"userID", 0}, {"currentPassedID", -1}}); break;
        }
    }
}

std::uintmax_t sizeOr0(const fs::path& p) {
    std::error_code ec;
    const auto n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

void walCase(int clients, double seconds) {
    ServerProcess server("wal");
    const auto wal = server.dir() / "devserver.db-wal";
    std::atomic<long> requests{0}, failures{0};
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back(writer, server.port(), i, end, std::ref(requests),
                             std::ref(failures));
    std::uintmax_t peak = 0;
    while (Clock::now() < end) {
        peak = std::max(peak, sizeOr0(wal));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (auto& t : threads) t.join();
    const auto stopped = Clock::now();
    std::uintmax_t after = sizeOr0(wal);
    while (after > 0 && msSince(stopped) < 10000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        after = sizeOr0(wal);
    }
    std::printf("wal: %d clients for %.0f s, %ld requests (%ld failed); log peak %.1f MB, "
                "%.0f bytes %.1f s after the load (database %.1f MB)\n",
                clients, seconds, requests.load(), failures.load(),
                static_cast<double>(peak) / 1e6, static_cast<double>(after),
                msSince(stopped) / 1000.0,
                static_cast<double>(sizeOr0(server.dir() / "devserver.db")) / 1e6);
}

// An error report in its long frame: 2 zero bytes, the frame's length, the text, 2 zero bytes.
std::string errorFrame(const std::string& text) {
    std::string out(6, '\0');
    out += text;
    out += std::string(2, '\0');
    const auto n = static_cast<std::uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(2 + i)] = static_cast<char>(n >> (24 - 8 * i));
    return out;
}

void eventsCase() {
    ServerProcess server("events");
    {
        // Control bytes are what a JSON answer escapes most.
        std::string text = "ErrorCondition: bench\n";
        while (text.size() < 64 * 1024 - 16) text += static_cast<char>(1 + text.size() % 8);
        const auto frame = errorFrame(text);
        httplib::Client cli("127.0.0.1", server.port());
        for (int i = 0; i < 1000; ++i) cli.Post("/MusicError", frame, "application/octet-stream");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long before = server.statusKb("VmRSS");
    server.resetPeak();
    std::vector<std::size_t> bytes(4);
    std::vector<double> ms(4);
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < 4; ++i)
        readers.emplace_back([&, i] {
            httplib::Client cli("127.0.0.1", server.port());
            cli.set_read_timeout(300);
            const auto t0 = Clock::now();
            auto res = cli.Get("/admin/events?kind=error&limit=1000");
            ms[i] = msSince(t0);
            bytes[i] = res ? res->body.size() : 0;
        });
    for (auto& t : readers) t.join();
    std::printf("events: 4 readers of 1 000 error reports of 64 KiB; answer %.1f MB in %.0f ms "
                "each; server resident %.1f MB before, peak %.1f MB\n",
                static_cast<double>(bytes[0]) / 1e6, *std::max_element(ms.begin(), ms.end()),
                static_cast<double>(before) / 1024.0,
                static_cast<double>(server.statusKb("VmHWM")) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    std::string which = "all";
    int slow = 1500, clients = 200;
    double seconds = 90;
    long files = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--case") which = argv[i + 1];
        else if (a == "--slow") slow = std::clamp(std::atoi(argv[i + 1]), 1, 20000);
        else if (a == "--clients") clients = std::clamp(std::atoi(argv[i + 1]), 1, 2000);
        else if (a == "--seconds") seconds = std::clamp(std::atof(argv[i + 1]), 1.0, 600.0);
        else if (a == "--server-files") files = std::clamp(std::atol(argv[i + 1]), 64L, 1L << 20);
    }
    // The slow connections are this process's descriptors too.
    rlimit nofile{};
    if (getrlimit(RLIMIT_NOFILE, &nofile) == 0) {
        nofile.rlim_cur = nofile.rlim_max;
        setrlimit(RLIMIT_NOFILE, &nofile);
    }
    std::signal(SIGPIPE, SIG_IGN);
    if (which == "slow" || which == "all") slowCase(slow, files);
    if (which == "wal" || which == "all") walCase(clients, seconds);
    if (which == "events" || which == "all") eventsCase();
    return 0;
}
