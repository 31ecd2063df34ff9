#include "devserver/DevServer.h"

#include <httplib.h>

#include <atomic>
#include <iostream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "devserver/AdminApi.h"
#include "devserver/Collector.h"
#include "devserver/ConfigDocuments.h"
#include "devserver/Database.h"
#include "devserver/Economy.h"
#include "devserver/RequestLog.h"
#include "devserver/RewardApi.h"

namespace brimo::devserver {

namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr std::size_t kMaxBody = 64 * 1024;

bool isLoopback(const std::string& addr) {
    return addr == "127.0.0.1" || addr == "::1" || addr == "::ffff:127.0.0.1";
}

// A base URL that ends in "/" gives "/api//cash/v2"; it means the same path.
std::string collapseSlashes(const std::string& path) {
    std::string out;
    for (const char c : path)
        if (c != '/' || out.empty() || out.back() != '/') out += c;
    return out;
}

void write(httplib::Response& res, const HttpReply& reply) {
    RequestLog::notePlayer(reply.playerId);
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType.c_str());
}

}  // namespace

struct DevServer::Impl {
    explicit Impl(DevServerOptions o) : options(std::move(o)) {
        if (!options.clock)
            options.clock = [] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                    .count();
            };
        if (!options.sleep) options.sleep = [](auto d) { std::this_thread::sleep_for(d); };
        if (!options.log)
            options.log = [](const std::string& line) {
                static std::mutex mutex;
                std::lock_guard lock(mutex);
                std::cerr << line << '\n';
            };
        for (const auto& f : options.faults) faults.set(f);
    }

    /// Answers the request with its armed fault; false when the request is to be served.
    bool applyFault(const httplib::Request& req, httplib::Response& res) {
        const auto fault = faults.take(collapseSlashes(req.path));
        if (!fault) return false;
        switch (fault->kind) {
            case FaultKind::Delay:
                options.sleep(std::chrono::milliseconds(fault->delayMs));
                return false;
            case FaultKind::Http500:
                write(res, HttpReply::text(500, "fault: http500\n"));
                return true;
            case FaultKind::Empty:
                write(res, HttpReply::json(""));
                return true;
            case FaultKind::Malformed:
                write(res, HttpReply::json("{\"id\":1,\"sumCash\":"));
                return true;
            case FaultKind::Tips:
                write(res, HttpReply::text(200, "TIPS:" + options.economy.tipsMessage));
                return true;
        }
        return false;
    }

    using Serve = std::function<HttpReply(const httplib::Request&)>;

    httplib::Server::Handler served(Serve serve) {
        return
            [this, serve = std::move(serve)](const httplib::Request& req, httplib::Response& res) {
                if (applyFault(req, res)) return;
                write(res, serve(req));
            };
    }

    httplib::Server::Handler admin(Serve serve) {
        return [serve = std::move(serve)](const httplib::Request& req, httplib::Response& res) {
            if (!isLoopback(req.remote_addr))
                return write(res, HttpReply::text(403, "loopback only\n"));
            write(res, serve(req));
        };
    }

    void routes() {
        for (const auto& path : RewardApi::paths())
            http.Post("/api/+" + path, served([this, path](const httplib::Request& req) {
                          return reward->handle(path, req.get_header_value("gamePackage"),
                                                req.get_header_value("deviceudid"), req.body);
                      }));

        http.Get(R"(/config/([^/]+)/GameConfig\.json)", served([this](const httplib::Request& req) {
                     const auto doc = config->find(req.matches[1].str());
                     if (!doc) return HttpReply::text(404, "no configuration document\n");
                     return HttpReply::json(*doc);
                 }));

        http.Post("/report/event", served([this](const httplib::Request& req) {
                      return collector->event(req.body);
                  }));
        http.Post("/report/login", served([this](const httplib::Request& req) {
                      return collector->login(req.body);
                  }));
        http.Post("/MusicError", served([this](const httplib::Request& req) {
                      return collector->error(req.body);
                  }));

        http.Get("/admin/players",
                 admin([this](const httplib::Request&) { return adminApi->players(); }));
        http.Get("/admin/withdrawals",
                 admin([this](const httplib::Request&) { return adminApi->withdrawals(); }));
        http.Get("/admin/events", admin([this](const httplib::Request& req) {
                     std::optional<std::string> kind;
                     if (req.has_param("kind")) kind = req.get_param_value("kind");
                     std::int64_t limit = 100;
                     if (req.has_param("limit"))
                         limit = std::atoll(req.get_param_value("limit").c_str());
                     return adminApi->events(kind, limit);
                 }));
        http.Get("/admin/faults",
                 admin([this](const httplib::Request&) { return adminApi->faults(); }));
        http.Post("/admin/fault", admin([this](const httplib::Request& req) {
                      return adminApi->setFault(req.body);
                  }));
    }

    DevServerOptions options;
    FaultSwitches faults;
    std::unique_ptr<Database> db;
    std::unique_ptr<Economy> economy;
    std::unique_ptr<RewardApi> reward;
    std::unique_ptr<ConfigDocuments> config;
    std::unique_ptr<Collector> collector;
    std::unique_ptr<AdminApi> adminApi;
    httplib::Server http;
    std::thread thread;
    std::atomic<bool> finished{false};
    bool started = false;
    int port = 0;
};

DevServer::DevServer(DevServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

DevServer::~DevServer() {
    stop();
}

void DevServer::start() {
    auto& m = *impl_;
    if (m.started) throw std::logic_error("a DevServer is started once");
    m.started = true;
    m.db = std::make_unique<Database>(m.options.dbPath);
    m.economy = std::make_unique<Economy>(m.options.economy, m.options.seed);
    m.reward = std::make_unique<RewardApi>(*m.db, *m.economy, m.options.clock);
    m.config = std::make_unique<ConfigDocuments>(m.options.configDir);
    m.collector = std::make_unique<Collector>(*m.db, m.options.clock);
    m.adminApi = std::make_unique<AdminApi>(*m.db, m.faults);

    m.http.set_payload_max_length(kMaxBody);
    m.http.set_logger([&m](const httplib::Request& req, const httplib::Response& res) {
        m.options.log(RequestLog::line(req.method, req.path, res.status));
    });
    m.http.set_exception_handler(
        [&m](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                m.options.log(std::string("internal error: ") + e.what());
            } catch (...) {
                m.options.log("internal error");
            }
            res.status = 500;
            res.set_content("internal error\n", "text/plain; charset=utf-8");
        });
    m.routes();

    if (m.options.port == 0)
        m.port = m.http.bind_to_any_port(kHost);
    else
        m.port = m.http.bind_to_port(kHost, m.options.port) ? m.options.port : -1;
    if (m.port <= 0)
        throw std::runtime_error("cannot listen on " + std::string(kHost) + ":" +
                                 std::to_string(m.options.port));

    m.thread = std::thread([&m] {
        m.http.listen_after_bind();
        m.finished = true;
    });
    // stop() only takes effect once the accept loop runs; waiting here keeps start/stop paired.
    while (!m.http.is_running() && !m.finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!m.http.is_running()) {
        m.thread.join();
        throw std::runtime_error("the server stopped at once");
    }
}

void DevServer::stop() {
    auto& m = *impl_;
    if (!m.thread.joinable()) return;
    m.http.stop();
    m.thread.join();
}

int DevServer::port() const {
    return impl_->port;
}

std::string DevServer::baseUrl() const {
    return "http://" + std::string(kHost) + ":" + std::to_string(impl_->port);
}

FaultSwitches& DevServer::faults() {
    return impl_->faults;
}

}  // namespace brimo::devserver
