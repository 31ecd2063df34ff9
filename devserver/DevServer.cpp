/*
 * Wires the HTTP front end to the objects that do the work: start() builds them, registers their
 * routes, and binds and starts the port last. A request first meets the pre-routing handler, which
 * settles its method and Host. On a named path it then passes the gate, the client clock and an
 * armed fault before a service is called; a POST has its body read ahead of these. Services answer
 * with an HttpReply, which write() turns into the library's response. Handlers share one Impl, so
 * the destructor stops serving before Impl goes away.
 */
#include "devserver/DevServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <stdexcept>
#include <thread>

#include "devserver/AdminApi.h"
#include "devserver/Collector.h"
#include "devserver/ConfigDocuments.h"
#include "devserver/ConsoleApi.h"
#include "devserver/Database.h"
#include "devserver/Economy.h"
#include "devserver/HttpServer.h"
#include "devserver/LogSink.h"
#include "devserver/RequestGate.h"
#include "devserver/RequestLog.h"
#include "devserver/RewardApi.h"
#include "devserver/Traffic.h"

#ifndef BRIMO_VERSION
#define BRIMO_VERSION "unknown"
#endif

namespace brimo::devserver {

namespace {

// Bytes kept of one body, and also the payload limit given to the library in start(). Exactly
// 65536 bytes pass; one more gives 413.
constexpr std::size_t kMaxBody = 64 * 1024;
// Past the limit a body is still read (and dropped) up to this much more, so that the peer
// gets its 413 on a sound connection; a longer one has its connection closed instead.
constexpr std::size_t kMaxDiscard = 1024 * 1024;

bool isLoopback(const std::string& addr) {
    return addr == "127.0.0.1" || addr == "::1" || addr == "::ffff:127.0.0.1";
}

// A base URL that ends in "/" gives "/api//cash/v2"; it means the same path.
std::string collapseSlashes(const std::string& path) {
    std::string out;
    // A slash is dropped when the last character kept is one as well, so "/api///cash/v2" gives
    // "/api/cash/v2" and a leading slash survives.
    for (const char c : path)
        if (c != '/' || out.empty() || out.back() != '/') out += c;
    return out;
}

// Every reply built as an HttpReply leaves through here, which is also where its player is noted
// for the request log and the traffic view.
void write(httplib::Response& res, const HttpReply& reply) {
    RequestLog::notePlayer(reply.playerId);
    Traffic::notePlayer(reply.playerId);
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    res.status = reply.status;
    if (!reply.stream) return res.set_content(reply.body, reply.contentType.c_str());
    // The library calls this again and again after write() has returned, when `reply` may be gone,
    // so the closure owns a copy of the stream function.
    res.set_chunked_content_provider(
        reply.contentType, [next = reply.stream](std::size_t, httplib::DataSink& sink) {
            const auto piece = next();
            // An empty piece is the end mark, so a stream must not yield one while it still has
            // data to come.
            if (piece.empty()) {
                sink.done();
                return true;
            }
            // False, when the peer can no longer be written to, makes the library give up the
            // reply.
            return sink.write(piece.data(), piece.size());
        });
}

// The whole value: the library's own accessor stops at a zero byte.
std::string header(const httplib::Request& req, const char* name) {
    // A missing header and an empty one look alike here, and a repeated one yields just one of its
    // values. That is why Origin, Host, gamePackage, deviceudid and X-Brimo-Clock are counted
    // separately.
    const auto it = req.headers.find(name);
    return it == req.headers.end() ? std::string() : it->second;
}

/// Who may use a path: anyone on the machine, anyone but a web page, or a developer.
enum class Gate { Open, Report, Admin };

// Empty means the request may go on. The checks are cumulative: Report adds the Origin test to
// Open, and Admin adds peer address, Host and, for a POST, the content type. The first one that
// fails picks the reply.
std::optional<HttpReply> refusal(Gate gate, const httplib::Request& req, bool withBody) {
    if (gate == Gate::Open) return std::nullopt;
    if (gate == Gate::Admin && !isLoopback(req.remote_addr))
        return HttpReply::text(403, "loopback only\n");
    // With two Origin headers the test below would see only one of them, so the pair is refused
    // outright.
    if (req.get_header_value_count("Origin") > 1 ||
        RequestGate::isForeignOrigin(header(req, "Origin")))
        return HttpReply::text(403, "requests from web pages are refused\n");
    if (gate == Gate::Report) return std::nullopt;
    if (!RequestGate::isLoopbackHost(header(req, "Host")))
        return HttpReply::text(403, "admin requests need a loopback Host\n");
    // A web form cannot send this type, and a script on another site needs a preflight OPTIONS for
    // it, which gets a 405 here.
    if (withBody && !RequestGate::isJsonContentType(header(req, "Content-Type")))
        return HttpReply::text(415, "admin requests need Content-Type: application/json\n");
    return std::nullopt;
}

/// A request body read whatever its framing (length, chunks, none, compressed), within the
/// limit counted after decompression. `status` is 200 when it was read whole.
struct Body {
    // Left empty unless `status` is 200, so a cut-off body is not mistaken for a whole one.
    std::string text;
    int status = 200;
};

// Reads through the library's reader and turns each failure into a status. Whenever bytes may be
// left unread the connection is closed after the reply, since they would otherwise be taken for
// the start of the next request.
Body readBody(const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader& reader) {
    Body body;
    if (req.is_multipart_form_data()) {  // no path takes forms
        body.status = 415;
        HttpServer::closeConnectionAfterReply();
        return body;
    }
    std::size_t seen = 0;
    const bool whole = reader([&](const char* data, std::size_t n) {
        // Counts dropped bytes too. A body of 70000 bytes passes 65536, so its later pieces are
        // dropped but it is read to its end and gets 413 on an open connection. Past 1114112 bytes
        // the false returned here ends the reading.
        seen += n;
        if (seen <= kMaxBody) body.text.append(data, n);
        return seen <= kMaxBody + kMaxDiscard;
    });
    // The library may have set 413 itself from the payload limit. This test comes before `whole`,
    // because a body over the limit can have been read to its end.
    if (seen > kMaxBody || res.status == 413)
        body.status = 413;
    else if (!whole)
        body.status = res.status >= 400 ? res.status : 400;
    if (!whole) HttpServer::closeConnectionAfterReply();
    if (body.status != 200) body.text.clear();
    return body;
}

// Takes a status other than 200 from readBody(). 413 and 415 have texts of their own; any other
// status is passed on with a general one.
HttpReply bodyRefusal(int status) {
    if (status == 413) return HttpReply::text(413, "body over 64 KiB\n");
    if (status == 415) return HttpReply::text(415, "unsupported body encoding or type\n");
    return HttpReply::text(status, "body could not be read\n");
}

/// The request's own time under --client-clock: Unix milliseconds in 1 to 16 digits.
struct ClientClock {
    // Empty together with `malformed` false means the header was not sent, which is no error.
    std::optional<std::int64_t> nowMs;
    bool malformed = false;
};

ClientClock clientClock(const httplib::Request& req) {
    constexpr const char* kHeader = "X-Brimo-Clock";
    ClientClock c;
    const auto count = req.get_header_value_count(kHeader);
    if (count == 0) return c;
    const std::string value = header(req, kHeader);
    // Checking digits first matters because stoll would accept a sign, leading blanks or trailing
    // text. Sixteen digits reach at most 9999999999999999, well within 64 bits, so the conversion
    // below cannot throw.
    if (count > 1 || value.empty() || value.size() > 16 ||
        value.find_first_not_of("0123456789") != std::string::npos) {
        c.malformed = true;
        return c;
    }
    c.nowMs = std::stoll(value);
    return c;
}

// Judges by headers alone, before anything is read. Any Content-Length other than the exact text
// "0" counts as a body; a wrong yes costs only the connection.
bool hasBody(const httplib::Request& req) {
    return req.has_header("Transfer-Encoding") ||
           (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
}

}  // namespace

// The handlers keep `this` and references into it, so an Impl must stay at one address; DevServer
// holds it by pointer for its whole life.
struct DevServer::Impl {
    explicit Impl(DevServerOptions o) : options(std::move(o)), http(options.http) {
        // Empty functions are replaced here once, so later code calls clock, sleep and log without
        // testing them.
        if (!options.clock)
            options.clock = [] {
                return std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                    .count();
            };
        if (!options.sleep) options.sleep = [](auto d) { std::this_thread::sleep_for(d); };
        // A std::function must be copyable, so the sink is held by a shared pointer and copies of
        // the function write to the same one.
        if (!options.log)
            options.log = [sink = std::make_shared<LogSink>()](const std::string& line) {
                sink->write(line);
            };
        // The clock goes in before the first fault is armed.
        faults.setClock(options.clock);
        for (const auto& f : options.faults) faults.set(f);
    }

    /// Answers the request with its armed fault; false when the request is to be served.
    bool applyFault(const httplib::Request& req, httplib::Response& res) {
        // Slashes are collapsed because the reward routes accept several after /api, while a fault
        // is looked up under one spelling of the path.
        const auto fault = faults.take(collapseSlashes(req.path));
        if (!fault) return false;
        Traffic::noteFault(FaultSwitches::name(fault->kind));
        switch (fault->kind) {
            // Returns false after the wait, so the request is then served as usual, only late. The
            // sleep occupies the thread that handles the request.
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
                // Valid JSON up to a missing value and brace, so a parser fails at the end of the
                // text.
                write(res, HttpReply::json("{\"id\":1,\"sumCash\":"));
                return true;
            case FaultKind::Tips:
                write(res, HttpReply::text(200, "TIPS:" + options.economy.tipsMessage));
                return true;
        }
        return false;
    }

    /// `now` is the request's client clock, empty for the server's own.
    using Now = std::optional<std::int64_t>;
    using Serve = std::function<HttpReply(const httplib::Request&)>;
    using ServeBody =
        std::function<HttpReply(const httplib::Request&, const std::string& body, Now now)>;

    /// Empty when the request may go on; else the 400 of a malformed client clock.
    std::optional<HttpReply> readClock(const httplib::Request& req, Now& now) const {
        // With the option off the header is not even looked at, so a malformed one gets no 400 and
        // `now` stays empty.
        if (!options.clientClock) return std::nullopt;
        const auto c = clientClock(req);
        if (c.malformed)
            return HttpReply::text(400, "X-Brimo-Clock must be 1 to 16 decimal digits, once\n");
        now = c.nowMs;
        return std::nullopt;
    }

    /// Faults apply to every path but the admin ones. No GET reads the time.
    void get(const std::string& pattern, Gate gate, Serve serve) {
        // The traffic route is looked up once, at registration, and its address is kept in the
        // handler, so it must stay put while the server runs.
        http.Get(pattern, [this, gate, route = &traffic.route(Traffic::routeName(pattern)),
                           serve = std::move(serve)](const httplib::Request& req,
                                                     httplib::Response& res) {
            // Made before the checks, so that refusals and faults happen within its scope as well
            // as served requests.
            Traffic::Tap tap(traffic, *route, res);
            if (auto no = refusal(gate, req, false)) return write(res, *no);
            // Filled only so that a malformed clock gets its 400; the value goes no further.
            Now now;
            if (auto no = readClock(req, now)) return write(res, *no);
            // Comes after the refusals, so a request that was turned away does not take a fault
            // meant for a valid one.
            if (gate != Gate::Admin && applyFault(req, res)) return;
            write(res, serve(req));
        });
    }

    // Reads the body before any check may answer, so that a refusal does not leave it unread on
    // the connection. The clock is read early as well, since the traffic entry needs it, but its
    // error is held back until the gate has spoken.
    void post(const std::string& pattern, Gate gate, ServeBody serve) {
        http.Post(pattern, [this, gate, route = &traffic.route(Traffic::routeName(pattern)),
                            serve = std::move(serve)](const httplib::Request& req,
                                                      httplib::Response& res,
                                                      const httplib::ContentReader& reader) {
            Traffic::Tap tap(traffic, *route, res);
            const auto body = readBody(req, res, reader);
            Now now;
            const auto badClock = readClock(req, now);
            // Refused ones too, so that a player's timeline shows every request of its device.
            if (route->name().rfind("/api/", 0) == 0)
                tap.exchange(header(req, "deviceudid"), body.text, now ? *now : options.clock());
            // The order decides which error is seen: an oversized body from a web page gets 413,
            // not 403, and a bad clock is reported only to a request the gate lets through.
            if (body.status != 200) return write(res, bodyRefusal(body.status));
            if (auto no = refusal(gate, req, true)) return write(res, *no);
            if (badClock) return write(res, *badClock);
            if (gate != Gate::Admin && applyFault(req, res)) return;
            write(res, serve(req, body.text, now));
        });
    }

    void routes() {
        for (const auto& path : RewardApi::paths())
            post("/api/+" + path, Gate::Open,
                 [this, path](const httplib::Request& req, const std::string& body, Now now) {
                     // header() would silently pick one of two values, and the request could be
                     // booked on the wrong player.
                     if (req.get_header_value_count("gamePackage") > 1 ||
                         req.get_header_value_count("deviceudid") > 1)
                         return HttpReply::text(400, "gamePackage or deviceudid sent twice\n");
                     return reward->handle(path, header(req, "gamePackage"),
                                           header(req, "deviceudid"), body, now);
                 });

        // Who answers on this port: scripts that start the game check it is this server.
        get("/version", Gate::Open, [](const httplib::Request&) {
            return HttpReply::json(
                nlohmann::json{{"name", "brimo-devserver"}, {"version", BRIMO_VERSION}}.dump());
        });

        get(R"(/config/([^/]+)/GameConfig\.json)", Gate::Open, [this](const httplib::Request& req) {
            const auto doc = config->find(req.matches[1].str());
            if (!doc) return HttpReply::text(404, "no configuration document\n");
            return HttpReply::json(*doc);
        });

        // An empty `now` leaves the time to the collector, which is given the server's clock in
        // start().
        post("/report/event", Gate::Report,
             [this](const httplib::Request&, const std::string& body, Now now) {
                 return collector->event(body, now);
             });
        post("/report/login", Gate::Report,
             [this](const httplib::Request&, const std::string& body, Now now) {
                 return collector->login(body, now);
             });
        post("/MusicError", Gate::Report,
             [this](const httplib::Request&, const std::string& body, Now now) {
                 return collector->error(body, now);
             });

        get("/admin/players", Gate::Admin, [this](const httplib::Request& req) {
            std::optional<std::int64_t> id;  // ?id=N: that player alone
            if (req.has_param("id")) id = std::atoll(req.get_param_value("id").c_str());
            return adminApi->players(id);
        });
        get("/admin/withdrawals", Gate::Admin,
            [this](const httplib::Request&) { return adminApi->withdrawals(); });
        get("/admin/events", Gate::Admin, [this](const httplib::Request& req) {
            std::optional<std::string> kind;
            if (req.has_param("kind")) kind = req.get_param_value("kind");
            std::int64_t limit = 100;
            if (req.has_param("limit")) limit = std::atoll(req.get_param_value("limit").c_str());
            // The largest 64-bit value stands for no bound when ?before is absent.
            std::int64_t before = std::numeric_limits<std::int64_t>::max();
            if (req.has_param("before")) before = std::atoll(req.get_param_value("before").c_str());
            return adminApi->events(kind, limit, before);
        });
        get("/admin/faults", Gate::Admin,
            [this](const httplib::Request&) { return adminApi->faults(); });
        // Admin paths skip applyFault(), so an armed fault cannot block the request that changes
        // the faults. The client clock is not passed on.
        post("/admin/fault", Gate::Admin,
             [this](const httplib::Request&, const std::string& body, Now) {
                 return adminApi->setFault(body);
             });

        // The studio console: its page and the views it polls.
        get("/admin/", Gate::Admin, [](const httplib::Request&) { return ConsoleApi::page(); });
        get("/admin", Gate::Admin, [](const httplib::Request&) {
            auto moved = HttpReply::text(308, "the console is at /admin/\n");
            // The final slash matters to a browser: a relative link resolves under /admin/ from
            // there, but against / from /admin.
            moved.headers = {{"Location", "/admin/"}};
            return moved;
        });
        get("/admin/console.css", Gate::Admin,
            [](const httplib::Request&) { return ConsoleApi::style(); });
        get("/admin/console.js", Gate::Admin,
            [](const httplib::Request&) { return ConsoleApi::script(); });
        get("/admin/console/players", Gate::Admin,
            [this](const httplib::Request&) { return console->players(); });
        get(R"(/admin/console/players/(\d{1,18}))", Gate::Admin,
            [this](const httplib::Request& req) {
                // The pattern admits at most 18 digits, which fit in 64 bits, so stoll cannot
                // throw. A longer number does not match the route at all.
                return console->player(std::stoll(req.matches[1].str()));
            });
        get("/admin/console/withdrawals", Gate::Admin,
            [this](const httplib::Request&) { return console->withdrawals(); });
        get("/admin/console/faults", Gate::Admin,
            [this](const httplib::Request&) { return console->faults(); });
        get("/admin/console/economy", Gate::Admin,
            [this](const httplib::Request&) { return console->economy(); });

        // Any other POST is read within the same limit before its 404, never whole.
        http.Post(".*", [](const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& reader) {
            // The library takes the first pattern that matches, so this catch-all has to be
            // registered after the named POST routes or it would hide them.
            const auto body = readBody(req, res, reader);
            write(res, body.status != 200 ? bodyRefusal(body.status)
                                          : HttpReply::text(404, "no such path\n"));
        });
        // Before any body is read: other methods would have theirs read whole.
        http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
            // Which one the gates would read is anybody's guess.
            if (req.get_header_value_count("Host") > 1) {
                // The body, if there is one, has not been read at this point, so the connection
                // cannot carry another request.
                HttpServer::closeConnectionAfterReply();
                write(res, HttpReply::text(400, "Host sent twice\n"));
                return httplib::Server::HandlerResponse::Handled;
            }
            if (req.method == "GET" || req.method == "HEAD") {
                // The GET handlers do not read a body, so one that was sent anyway must not be
                // parsed as the next request. The request itself is still served.
                if (hasBody(req)) HttpServer::closeConnectionAfterReply();
                return httplib::Server::HandlerResponse::Unhandled;
            }
            // Both kinds of POST handler read through readBody(), which keeps the limit.
            if (req.method == "POST") return httplib::Server::HandlerResponse::Unhandled;
            HttpServer::closeConnectionAfterReply();
            write(res, HttpReply::text(405, "method not allowed\n"));
            return httplib::Server::HandlerResponse::Handled;
        });
    }

    DevServerOptions options;
    FaultSwitches faults;
    // The services from here on are null until start(); the handlers use them unchecked.
    std::unique_ptr<Database> db;
    std::unique_ptr<Economy> economy;
    std::unique_ptr<RewardApi> reward;
    std::unique_ptr<ConfigDocuments> config;
    std::unique_ptr<Collector> collector;
    std::unique_ptr<AdminApi> adminApi;
    Traffic traffic;
    std::unique_ptr<ConsoleApi> console;
    // Declared after the services and the traffic record, so it is destroyed before the objects
    // its handlers point to.
    HttpServer http;
    bool started = false;
    int port = 0;
};

DevServer::DevServer(DevServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

DevServer::~DevServer() {
    // Runs before impl_ is released, so requests in progress finish while the services still
    // exist. It is also reached when start() was never called or threw.
    stop();
}

void DevServer::start() {
    auto& m = *impl_;
    if (m.started) throw std::logic_error("a DevServer is started once");
    // Set before anything that can fail and never reset, so a start that threw cannot be repeated
    // on the same object.
    m.started = true;
    // Comes first because the reward, collector, admin and console objects are all handed this
    // database. The economy likewise precedes the reward object.
    m.db = std::make_unique<Database>(m.options.dbPath);
    m.economy = std::make_unique<Economy>(m.options.economy, m.options.seed);
    m.reward = std::make_unique<RewardApi>(*m.db, *m.economy, m.options.clock);
    m.config = std::make_unique<ConfigDocuments>(m.options.configDir);
    m.collector = std::make_unique<Collector>(*m.db, m.options.clock);
    m.adminApi = std::make_unique<AdminApi>(*m.db, m.faults);
    m.console = std::make_unique<ConsoleApi>(
        *m.db, m.traffic, m.faults,
        ConsoleApi::Settings{m.options.economy, m.options.seed, m.options.clientClock,
                             m.options.clock});

    m.http.set_payload_max_length(kMaxBody);
    m.http.set_logger([&m](const httplib::Request& req, const httplib::Response& res) {
        m.options.log(RequestLog::line(req.method, req.path, res.status));
    });
    // Receives what a handler throws, including errors that Database::run passes on to its caller.
    // The details go to the log; the client sees only a fixed text.
    m.http.set_exception_handler(
        [&m](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            try {
                // Throwing it again is the way to learn the type behind an exception_ptr; both
                // catches keep it from leaving the handler.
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

    // With port 0 the system's choice is known only after binding, so it is stored before the
    // first request can arrive.
    m.port = m.http.bindLoopback(m.options.port);
    m.http.start();
}

void DevServer::stop() {
    impl_->http.shutdown();
}

int DevServer::port() const {
    // Zero until start() has bound; stop() does not clear it.
    return impl_->port;
}

std::string DevServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

FaultSwitches& DevServer::faults() {
    // The very object the handlers consult, so a change takes effect on a running server. It
    // exists from construction, so faults can be armed before start().
    return impl_->faults;
}

}  // namespace brimo::devserver
