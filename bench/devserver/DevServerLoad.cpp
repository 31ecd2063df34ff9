// Load run of brimo-devserver: many loopback clients send a mix of reward requests for a
// bounded time, then requests/s, latency percentiles and failures are printed.
//
//   brimo_devserver_load [--clients 20,200] [--seconds 5] [--no-keep-alive] [--console]
//                        [--port N]

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devserver/DevServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
namespace dev = brimo::devserver;

// Each client thread writes only its own ClientResult, so the fields need no lock; run reads them
// after joining the threads.
struct ClientResult {
    std::vector<double> latenciesMs;
    int failures = 0;
};

// requests counts failed ones too, and the latencies are in milliseconds.
struct RunFigures {
    int clients = 0;
    std::size_t requests = 0;
    int failures = 0;
    double seconds = 0;
    double p50 = 0, p99 = 0, max = 0;
};

// Takes p as a fraction from 0 to 1 and rounds the rank down: with 200 samples, 0.99 * 199 =
// 197.01 picks index 197 of the sorted order. nth_element puts only that element in its sorted
// place, so v comes back reordered. An empty v gives 0.
double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

// One simulated device: logs in, then plays the reward exchanges a session produces.
void runClient(int port, int index, bool keepAlive, Clock::time_point start,
               Clock::time_point end, ClientResult& out) {
    httplib::Client cli("127.0.0.1", port);
    cli.set_keep_alive(keepAlive);
    cli.set_tcp_nodelay(true);  // as the game's HTTP client does
    cli.set_connection_timeout(5);
    cli.set_read_timeout(5);
    const std::string device = "bench-device-" + std::to_string(index);
    const httplib::Headers headers{{"gamePackage", "com.vexa.brimo"}, {"deviceudid", device}};
    std::int64_t id = 0;

    // The latency is stored before the answer is checked, so failed and timed-out requests weigh
    // on the percentiles, while JSON parsing stays outside the timing. An empty 200 body passes as
    // an empty object. With exceptions turned off, malformed JSON parses to a discarded value,
    // which is no object and so counts as a failure.
    const auto send = [&](const char* path, const json& body) -> std::optional<json> {
        const auto t0 = Clock::now();
        auto res = cli.Post(std::string("/api/") + path, headers, body.dump(), "application/json");
        out.latenciesMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!res || res->status != 200) {
            ++out.failures;
            return std::nullopt;
        }
        if (res->body.empty()) return json::object();
        auto j = json::parse(res->body, nullptr, false);
        if (!j.is_object()) {
            ++out.failures;
            return std::nullopt;
        }
        return j;
    };

    std::this_thread::sleep_until(start);
    // The deadline is looked at only between requests, so one sent just before end still runs to
    // its answer or timeout and is counted.
    for (int step = 0; Clock::now() < end; ++step) {
        // Eight steps make a cycle: one login, two ad looks, two cash requests and one each of the
        // other three. Step 8 gives 0 again, so a long run logs in repeatedly.
        switch (step % 8) {
            case 0:
                // A failed login keeps the previous id, 0 at first, and the following steps are
                // sent with it all the same.
                if (auto r = send("login/v2", {{"userID", id},
                                                {"device", "android"},
                                                {"appversion", "1.0.0"},
                                                {"deviceudid", device},
                                                {"gamePackage", "com.vexa.brimo"},
                                                {"channelId", "default"}}))
                    id = r->value("id", std::int64_t{0});
                break;
            case 1:
            case 4:
                send("look/ad/v2", {{"userID", id}, {"currentPassedID", -1}});
                break;
            case 2:
            case 5:
                send("cash/v2", {{"userID", id}});
                break;
            case 3:
                send("gold/list", {{"userID", id}, {"currentGold", 0}, {"useCount", 5}});
                break;
            case 6:
                send("bubble/receive", {{"userID", id}});
                break;
            case 7:
                send("cash/record/v2", {{"userID", id}});
                break;
        }
    }
}

// Every view of the studio console at once, each polled once a second as the page polls the
// one on screen: an upper bound of what open consoles ask of the server.
void pollConsole(int port, Clock::time_point end, std::atomic<int>& failures) {
    httplib::Client cli("127.0.0.1", port);
    cli.set_keep_alive(true);
    const char* views[] = {"/admin/console/players", "/admin/console/players/100001",
                           "/admin/console/withdrawals", "/admin/console/faults",
                           "/admin/console/economy"};
    // next moves on by a fixed second, so the time the polls take doesn't stretch the interval.
    // After a round longer than a second, sleep_until returns at once until the schedule is caught
    // up.
    for (auto next = Clock::now(); next < end; next += std::chrono::seconds(1)) {
        std::this_thread::sleep_until(next);
        for (const char* view : views) {
            auto res = cli.Get(view);
            // A 404 counts as an answer here; no response or another status is a failure.
            if (!res || (res->status != 200 && res->status != 404)) ++failures;
        }
    }
}

RunFigures run(int clients, double seconds, bool keepAlive, bool console, int port) {
    // The process id and client count keep concurrent programs apart, but a count listed twice
    // gives the same path, so the folder is emptied first.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("brimo-devserver-load-" + std::to_string(::getpid()) + "-" +
                      std::to_string(clients));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    dev::DevServerOptions o;
    o.port = port;
    o.dbPath = dir / "devserver.db";
    o.configDir = dir;
    o.seed = 1;
    o.log = [](const std::string&) {};
    // The server runs inside this process, so it shares the CPU with the client threads that
    // measure it.
    dev::DevServer server(std::move(o));
    server.start();

    // Sized once before the threads start: they hold references to the elements, which a
    // reallocation would leave dangling.
    std::vector<ClientResult> results(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    // The 200 ms lead lets threads be created before the common start, so early ones don't measure
    // a half-loaded server.
    const auto start = Clock::now() + std::chrono::milliseconds(200);
    const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(seconds));
    for (int i = 0; i < clients; ++i)
        threads.emplace_back(runClient, server.port(), i, keepAlive, start, end,
                             std::ref(results[static_cast<std::size_t>(i)]));
    std::atomic<int> consoleFailures{0};
    if (console)
        threads.emplace_back(pollConsole, server.port(), end, std::ref(consoleFailures));
    for (auto& t : threads) t.join();
    if (consoleFailures > 0)
        std::cerr << "brimo_devserver_load: " << consoleFailures << " console polls failed\n";
    // Measured after the joins, so requests that outlast end are covered: a 5 s run whose last
    // answer comes 0.3 s late divides by 5.3.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // The server stops before its folder, which holds the database, is removed.
    server.stop();
    std::filesystem::remove_all(dir);

    RunFigures f;
    f.clients = clients;
    f.seconds = elapsed;
    std::vector<double> all;
    for (auto& r : results) {
        all.insert(all.end(), r.latenciesMs.begin(), r.latenciesMs.end());
        f.failures += r.failures;
    }
    f.requests = all.size();
    f.p50 = percentile(all, 0.50);
    f.p99 = percentile(all, 0.99);
    f.max = all.empty() ? 0 : *std::max_element(all.begin(), all.end());
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> clientCounts{20, 200};
    double seconds = 5;
    bool keepAlive = true;
    bool console = false;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--clients" && i + 1 < argc) {
            clientCounts.clear();
            std::stringstream list(argv[++i]);
            // atoi gives 0 for text that is no number, which the clamp raises to 1: "20,x,5000"
            // becomes 20, 1 and 1000 clients.
            for (std::string n; std::getline(list, n, ',');)
                clientCounts.push_back(std::clamp(std::atoi(n.c_str()), 1, 1000));
        } else if (a == "--seconds" && i + 1 < argc) {
            seconds = std::clamp(std::atof(argv[++i]), 0.5, 60.0);
        } else if (a == "--no-keep-alive") {
            keepAlive = false;
        } else if (a == "--console") {
            console = true;
        } else if (a == "--port" && i + 1 < argc) {
            port = std::clamp(std::atoi(argv[++i]), 0, 65535);
        } else {
            // An option that lacks its value at the end of the line also lands here.
            std::cerr << "usage: brimo_devserver_load [--clients 20,200] [--seconds 5] "
                         "[--no-keep-alive] [--console] [--port N]\n";
            return 2;
        }
    }
    std::printf("%8s %10s %10s %9s %9s %9s %9s\n", "clients", "requests", "req/s", "p50 ms",
                "p99 ms", "max ms", "failures");
    for (const int clients : clientCounts) {
        const auto f = run(clients, seconds, keepAlive, console, port);
        std::printf("%8d %10zu %10.0f %9.2f %9.2f %9.1f %9d\n", f.clients, f.requests,
                    static_cast<double>(f.requests) / f.seconds, f.p50, f.p99, f.max,
                    f.failures);
        // Shows each row as its run ends, even when the output is piped.
        std::fflush(stdout);
    }
    return 0;
}
