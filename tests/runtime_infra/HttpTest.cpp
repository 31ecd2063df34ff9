/*
 * Exercises the HTTP client over real loopback sockets: delivery by polling, headers and bodies on
 * the wire, redirects, time-outs, network state, cancelling, shutdown and certificate checks. The
 * fixture pairs one client with one peer server that runs on its own thread. An asynchronous
 * request is carried out in the background and its completion waits until the test polls, which is
 * when the callback runs; the blocking form returns the answer directly. Tests watch the counters
 * of peer and client to learn how far a transfer has come before they release, cancel or shut
 * down. Settings that hold for all clients are undone by the test that made them.
 */
#include "runtime/net/Http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/thread/ThreadPool.h"
#include "tests/runtime_infra/TestCertificate.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using rt::Http;
using rt::HttpRequest;
using rt::HttpResponse;

// Waits for a condition that the peer or the client worker makes true; the limit only keeps a
// broken build from hanging.
bool Until(const std::function<bool()>& condition, const std::function<void()>& step = {}) {
    auto limit = std::chrono::steady_clock::now() + 10s;
    // Checked before each step, so a condition that already holds runs no step: once Exchange()
    // has its answer, it does not poll again.
    while (!condition()) {
        if (step) step();
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A loopback HTTP peer on an ephemeral port.
class Peer {
  public:
    // Takes the server from outside so that the certificate test can pass a TLS server and get the
    // same routes.
    explicit Peer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : server_(std::move(server)) {
        auto& s = *server_;
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Reply", "a");
            // Two fields of one name, so the client has to join them; the first test expects
            // "one=1, two=2".
            res.headers.emplace("Set-Cookie", "one=1");
            res.headers.emplace("Set-Cookie", "two=2");
            res.set_content("hello", "text/plain");
        });
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // The "=" in front keeps an empty value apart from a missing header: the first comes
            // back as "=", the second as no field at all.
            for (const char* name : {"gamePackage", "deviceudid"})
                if (req.has_header(name))
                    res.set_header(std::string("X-Got-") + name, "=" + req.get_header_value(name));
            res.set_content(req.body, "application/octet-stream");
        });
        s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status " + std::string(req.matches[1]), "text/plain");
        });
        s.Get("/redirect",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        // "/moved/<status>?to=<location>" answers that redirect, whatever the method.
        auto moved = [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("to"), std::stoi(req.matches[1]));
        };
        s.Get(R"(/moved/(\d+))", moved);
        s.Post(R"(/moved/(\d+))", moved);
        s.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
            // Counted before the wait, so a test can see that the request has arrived while its
            // answer is still held back.
            ++held_;
            std::unique_lock lock(mutex_);
            released_cv_.wait_for(lock, 10s, [this] { return released_; });
            res.set_content("held", "text/plain");
        });
        // The logger runs once an answer has been handled, so a request waiting in "/hold" shows
        // in Held() but not yet in Requests().
        s.set_logger([this](const httplib::Request&, const httplib::Response&) { ++requests_; });
        port_ = s.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // Returning earlier would let a short test reach the destructor's stop() before the server
        // is running.
        Until([this] { return server_->is_running(); });
    }
    ~Peer() {
        // Frees handlers that still wait in "/hold"; otherwise join() would last until their ten
        // seconds are over.
        Release();
        server_->stop();
        thread_.join();
    }

    // The scheme can be chosen apart from the server's real one, which lets a redirect point to
    // https on this plain port.
    std::string Url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    int Held() const { return held_; }
    int Requests() const { return requests_; }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        released_cv_.notify_all();
    }

  private:
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;
    // Written by the server's threads and read by the test's, hence atomic.
    std::atomic<int> held_{0}, requests_{0};
    std::mutex mutex_;
    std::condition_variable released_cv_;
    bool released_ = false;
};

class HttpTest : public testing::Test {
  protected:
    // Keeps a proxy set in the environment from taking the loopback requests. It is set before the
    // first test of the suite sends anything.
    static void SetUpTestSuite() { setenv("no_proxy", "127.0.0.1", 1); }

    // Sends and polls until the completion is delivered; returns what the callback saw.
    HttpResponse Exchange(HttpRequest request) {
        // Filled by the callback inside Poll(), on this same thread, so it needs no lock. If
        // nothing arrives in time, the failure is noted and a default response is returned, so the
        // caller's own checks still run.
        std::optional<HttpResponse> got;
        auto handle = http_.Send(std::move(request), [&](const HttpResponse& r) { got = r; });
        EXPECT_TRUE(Until([&] { return got.has_value(); }, [&] { http_.Poll(); }));
        EXPECT_TRUE(handle.Done());
        return got.value_or(HttpResponse{});
    }

    Peer peer_;
    // Declared after the peer and so destroyed before it: the client ends its transfers while the
    // server is still there.
    Http http_;
};

TEST_F(HttpTest, CompletionArrivesOnlyThroughPoll) {
    int calls = 0;
    HttpResponse seen;
    auto handle = http_.Send(HttpRequest::Get(peer_.Url("/hello")), [&](const HttpResponse& r) {
        ++calls;
        seen = r;
    });
    // The answer has arrived, but nobody has polled: the callback has not run, and the handle
    // still shows an empty response with status 0.
    ASSERT_TRUE(Until([&] { return http_.Waiting() == 1; }));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(handle.Done());
    EXPECT_EQ(handle.Response().status, 0);

    EXPECT_EQ(http_.Poll(), 1u);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(handle.Done());
    EXPECT_TRUE(seen.ok());
    EXPECT_EQ(seen.status, 200);
    EXPECT_EQ(seen.body, "hello");
    // Header names are looked up in lower case, however the peer wrote them.
    EXPECT_EQ(seen.headers.at("x-reply"), "a");
    EXPECT_EQ(seen.headers.at("set-cookie"), "one=1, two=2");
    EXPECT_EQ(handle.Response().body, "hello");
    // A completion is handed out once; a second poll finds nothing and does not repeat the
    // callback.
    EXPECT_EQ(http_.Poll(), 0u);
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpTest, PostSendsBodyAndHeadersAsGiven) {
    // The length is given because the text holds a zero byte: 12 characters of JSON, the zero and
    // "tail" make 17. Without it the string would end at the zero, and the test would not show
    // that bodies are binary.
    const std::string body("{\"userID\":0}\0tail", 17);
    auto request = HttpRequest::Post(peer_.Url("/echo"), body)
                       .Header("gamePackage", "com.vexa.brimo")
                       .Header("deviceudid", "u-1");
    HttpResponse r = Exchange(request);
    ASSERT_TRUE(r.ok()) << r.ErrorText();
    EXPECT_EQ(r.body, body);
    EXPECT_EQ(r.headers["x-got-gamepackage"], "=com.vexa.brimo");
    EXPECT_EQ(r.headers["x-got-deviceudid"], "=u-1");

    // The blocking form behaves the same from a worker thread.
    std::promise<HttpResponse> fromWorker;
    rt::ThreadPool::Shared().Submit([&] { fromWorker.set_value(http_.SendBlocking(request)); });
    auto future = fromWorker.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    HttpResponse b = future.get();
    EXPECT_TRUE(b.ok()) << b.ErrorText();
    EXPECT_EQ(b.body, body);
}

// Accepts one connection and answers with the request exactly as it arrived on the wire.
class RawEchoPeer {
  public:
    RawEchoPeer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), len);
        // Listening starts before the thread does, so a client that connects right after the
        // constructor is queued rather than refused.
        listen(listener_, 1);
        // The bind asked for port 0, which lets the system choose; this reads back the port it
        // chose.
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~RawEchoPeer() {
        // Wakes an accept() that no client ever answered, so join() can return. The descriptor is
        // closed only after the thread has stopped using it.
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/raw"; }

  private:
    void Serve() {
        int fd = accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        std::string in;
        char buf[4096];
        // Stays at the largest value until the blank line after the headers is found, which keeps
        // the loop reading; from then on it is the full length of the request.
        std::size_t need = std::string::npos;
        while (in.size() < need) {
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, static_cast<std::size_t>(n));
            auto end = in.find("\r\n\r\n");
            if (need == std::string::npos && end != std::string::npos) {
                // With the blank line at offset 150 and "Content-Length: 2", the total is 150 + 4
                // + 2 = 156. The 16 skips the header's name, colon and space. A missing header
                // gives npos, which is not below the end, so the body counts as empty.
                auto cl = in.find("Content-Length: ");
                need = end + 4 + (cl < end ? std::stoul(in.substr(cl + 16)) : 0);
            }
        }
        std::string out =
            "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + std::to_string(in.size()) +
            "\r\n\r\n" + in;
        // The flag keeps a client that has already gone from raising SIGPIPE, which would end the
        // whole test program.
        send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        close(fd);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(HttpTest, HeadersGoOnTheWireInOrderAndEmptyValuesSurvive) {
    RawEchoPeer raw;
    auto request = HttpRequest::Post(raw.Url(), "{}")
                       .Header("gamePackage", "com.vexa.brimo")
                       .Header("deviceudid", "u-1")
                       .Header("X-Empty", "");
    HttpResponse r = Exchange(request);
    ASSERT_TRUE(r.ok()) << r.ErrorText();
    // Gives an offset into the echoed request. The patterns begin with a line break, so they match
    // at the start of a header line, and comparing two offsets compares the order on the wire.
    auto at = [&](const char* line) { return r.body.find(line); };
    EXPECT_TRUE(r.body.starts_with("POST /raw HTTP/1.1\r\n")) << r.body;
    ASSERT_NE(at("\r\ngamePackage: com.vexa.brimo\r\n"), std::string::npos) << r.body;
    EXPECT_LT(at("\r\ngamePackage:"), at("\r\ndeviceudid: u-1\r\n"));
    EXPECT_NE(at("\r\nX-Empty:\r\n"), std::string::npos) << r.body;
    // The raw peer sends no interim "100 Continue", so a client that announced its body this way
    // would be left waiting for one.
    EXPECT_EQ(at("Expect:"), std::string::npos) << r.body;
    EXPECT_TRUE(r.body.ends_with("\r\n\r\n{}"));
}

TEST_F(HttpTest, CommonHeadersGoWithEveryRequestWhileSet) {
    // A scope guard: a shared pointer made from null and a deleter still runs the deleter at the
    // end of the scope, also when a check throws or returns early. The setting is static, so left
    // in place it would reach the requests of later tests.
    std::shared_ptr<void> off(nullptr, [](void*) { Http::SetCommonHeaders(nullptr); });
    int asked = 0;
    Http::SetCommonHeaders([&asked] {
        ++asked;
        // The value carries the number of calls, so "clock-1" and then "clock-2" show that the
        // provider is asked once per request, in both forms.
        return std::vector<std::pair<std::string, std::string>>{
            {"deviceudid", "clock-" + std::to_string(asked)}};
    });
    const HttpResponse sent = Exchange(HttpRequest::Post(peer_.Url("/echo"), "x"));
    EXPECT_EQ(sent.headers.at("x-got-deviceudid"), "=clock-1") << "asked as the request goes";
    std::future<HttpResponse> blocking = std::async(std::launch::async, [this] {
        return http_.SendBlocking(HttpRequest::Post(peer_.Url("/echo"), "y"));
    });
    EXPECT_EQ(blocking.get().headers.at("x-got-deviceudid"), "=clock-2");
    Http::SetCommonHeaders(nullptr);
    EXPECT_EQ(
        Exchange(HttpRequest::Post(peer_.Url("/echo"), "z")).headers.count("x-got-deviceudid"), 0u);
}

TEST_F(HttpTest, OneAtATimeAnExchangeWaitsUntilTheOneBeforeHasFinished) {
    Http::SetOneAtATime(true);
    // Switched off again however the test ends.
    std::shared_ptr<void> off(nullptr, [](void*) { Http::SetOneAtATime(false); });
    std::vector<std::string> order;
    http_.Send(HttpRequest::Get(peer_.Url("/hold")),
               [&](const HttpResponse& r) { order.push_back(r.body); });
    http_.Send(HttpRequest::Get(peer_.Url("/hello")),
               [&](const HttpResponse& r) { order.push_back(r.body); });
    ASSERT_TRUE(Until([&] { return peer_.Held() == 1; }));
    // Gives a second request that started too soon the time to be answered. "/hello" replies at
    // once and would raise Requests(), while the held one does not count until it is released.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(peer_.Requests(), 0) << "the second waits for the first";
    peer_.Release();
    EXPECT_TRUE(Until([&] { return order.size() == 2; }, [&] { http_.Poll(); }));
    EXPECT_EQ(order, (std::vector<std::string>{"held", "hello"}));
}

TEST_F(HttpTest, StatusDecidesOkButIsNoTransportError) {
    struct Case {
        int status;
        bool ok;
    };
    // 299 is the upper end of the range that counts as success. In each case an answer did arrive,
    // so the transport error stays empty and only ErrorText() speaks of the status, as in "HTTP
    // 404".
    for (auto c : {Case{200, true}, Case{201, true}, Case{299, true}, Case{404, false},
                   Case{500, false}, Case{503, false}}) {
        SCOPED_TRACE(c.status);
        HttpResponse r =
            Exchange(HttpRequest::Get(peer_.Url("/status/" + std::to_string(c.status))));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.ok(), c.ok);
        EXPECT_TRUE(r.error.empty());
        EXPECT_EQ(r.body, "status " + std::to_string(c.status));
        EXPECT_EQ(r.ErrorText(), c.ok ? "" : "HTTP " + std::to_string(c.status));
    }
}

TEST_F(HttpTest, RedirectsAreFollowedAndOnlyTheFinalAnswerCounts) {
    HttpResponse r = Exchange(HttpRequest::Get(peer_.Url("/redirect")));
    EXPECT_TRUE(r.ok()) << r.ErrorText();
    EXPECT_EQ(r.body, "hello");
    // This header came with the redirect itself; the result holds only what the last answer sent.
    EXPECT_FALSE(r.headers.contains("location"));
}

TEST_F(HttpTest, RedirectsAreFollowedOnlyToTheSameSchemeHostAndPort) {
    // Has the same scheme and host as the fixture's peer and differs in the port alone.
    Peer other;
    const std::string body = R"({"name":"Li","account":"6222","phone":"138"})";
    struct Case {
        const char* name;
        int status;
        std::string to;
        std::string answer;  // the body that comes back; empty: the exchange fails
    };
    // "/hello" is registered for GET only, so getting "hello" back proves that the POST was turned
    // into a GET, while "/echo" returning the body proves that it stayed a POST.
    const Case cases[] = {
        {"307 here keeps the method and body", 307, "/echo", body},
        {"308 here too", 308, peer_.Url("/echo"), body},
        {"303 here asks for a GET", 303, "/hello", "hello"},
        {"302 turns a POST into a GET", 302, "/hello", "hello"},
        {"to another port", 307, other.Url("/echo"), ""},
        {"to another scheme", 307, peer_.Url("/echo", "https"), ""},
        {"to another host", 307, "http://localhost:1/echo", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is itself a URL, so it is encoded to pass through the query in one piece; the
        // peer decodes it for its Location header.
        const std::string url = peer_.Url("/moved/" + std::to_string(c.status) +
                                          "?to=" + httplib::detail::encode_query_param(c.to));
        auto request = HttpRequest::Post(url, body).Header("deviceudid", "u-1");
        for (bool blocking : {false, true}) {
            SCOPED_TRACE(blocking ? "blocking" : "asynchronous");
            HttpResponse r = blocking ? http_.SendBlocking(request) : Exchange(request);
            if (!c.answer.empty()) {
                EXPECT_TRUE(r.ok()) << r.ErrorText();
                EXPECT_EQ(r.body, c.answer);
                // An echoed body means the request was sent again as it was, so its own headers
                // must have come along too.
                if (c.answer == body) {
                    EXPECT_EQ(r.headers["x-got-deviceudid"], "=u-1");
                }
            } else {
                EXPECT_FALSE(r.ok());
                // A redirect that is not followed keeps its own status, such as 307, next to the
                // error text. A transport failure leaves 0 instead.
                EXPECT_EQ(r.status, c.status);
                EXPECT_NE(r.error.find("redirect to " + c.to), std::string::npos) << r.error;
            }
        }
    }
    // Both forms were sent to the other port's case, and neither the body nor the headers got
    // there.
    EXPECT_EQ(other.Requests(), 0) << "nothing reached the other peer";
}

TEST(HttpOriginTest, SameOriginComparesSchemeHostAndPort) {
    struct Case {
        const char* from;
        const char* to;
        bool same;
    };
    // A missing port counts as the scheme's default, 80 for http and 443 for https, and the host's
    // letter case is ignored. Text that cannot be read as a URL has no origin and matches nothing.
    const Case cases[] = {
        {"http://127.0.0.1:8/a", "http://127.0.0.1:8/b?x=1", true},
        {"http://Example.com/a", "http://example.COM:80/b", true},
        {"https://example.com/a", "https://example.com:443/b", true},
        {"https://example.com/a", "http://example.com/a", false},
        {"http://example.com/a", "https://example.com/a", false},
        {"http://example.com/a", "http://example.com:8080/a", false},
        {"http://example.com/a", "http://example.org/a", false},
        {"http://example.com/a", "not a url", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Http::SameOrigin(c.from, c.to), c.same) << c.from << " → " << c.to;
}

TEST_F(HttpTest, TimeOutEndsTheExchangeWithAnError) {
    auto request = HttpRequest::Get(peer_.Url("/hold"));
    request.timeout = 0.2;
    HttpResponse r = Exchange(request);
    EXPECT_FALSE(r.ok());
    // Status 0 means that no answer came; the reason is in the error text.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

TEST_F(HttpTest, RefusedConnectionIsATransportError) {
    // A bound socket that does not listen: the port is ours and connecting is refused.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";

    HttpResponse r = Exchange(HttpRequest::Get(url));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(http_.SendBlocking(HttpRequest::Get(url)).ok());

    // The client's network state follows the last exchange that tells it: any answer means
    // the network carried it, a refused connection or a time-out that it did not.
    EXPECT_FALSE(http_.NetworkReachable());
    auto held = HttpRequest::Get(peer_.Url("/hold"));
    held.timeout = 0.2;
    auto invalid = HttpRequest::Get(peer_.Url("/hello"));
    // The space makes the name invalid, so this request fails before it is sent and tells nothing
    // about the network.
    invalid.headers.emplace_back("Bad Name", "x");
    struct Step {
        const char* what;
        HttpRequest request;
        bool reachable;
    };
    // The order carries meaning, as each step starts from the state the one before left. The
    // invalid request follows a time-out and must leave the state at false; after an answer, the
    // expected value would be true.
    for (const Step& step : {Step{"an answer of 500", HttpRequest::Get(peer_.Url("/status/500")), true},
                             Step{"a time-out", held, false},
                             Step{"a request refused before sending", invalid, false},
                             Step{"an answer", HttpRequest::Get(peer_.Url("/hello")), true},
                             Step{"a refused connection", HttpRequest::Get(url), false}}) {
        Exchange(step.request);
        EXPECT_EQ(http_.NetworkReachable(), step.reachable) << "after " << step.what;
    }
    // Held open until here because the last step connects to this port again, and no other program
    // may take it in between.
    close(fd);
}

TEST_F(HttpTest, RequestsThatMustNotBeSentFailBeforeReachingThePeer) {
    struct Case {
        const char* name;
        HttpRequest request;
    };
    // The line break in the first value would end the header and start a second one. The file and
    // ftp cases check that the client accepts web schemes only, whatever else its transport could
    // open.
    const Case cases[] = {
        {"header injection",
         HttpRequest::Get(peer_.Url("/hello")).Header("X-A", "1\r\nX-Injected: 2")},
        {"bad header name", HttpRequest::Get(peer_.Url("/hello")).Header("X A", "1")},
        {"file scheme", HttpRequest::Get("file:///etc/hostname")},
        {"ftp scheme", HttpRequest::Get("ftp://127.0.0.1/")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpResponse r = Exchange(c.request);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error.empty());
        EXPECT_TRUE(r.body.empty());
        EXPECT_FALSE(http_.SendBlocking(c.request).ok());
    }
    // Covers both the asynchronous and the blocking attempts of all the cases above.
    EXPECT_EQ(peer_.Requests(), 0);
}

TEST_F(HttpTest, CancelledTransferIsAbortedAndNeverCallsBack) {
    bool called = false;
    auto handle = http_.Send(HttpRequest::Get(peer_.Url("/hold")),
                             [&](const HttpResponse&) { called = true; });
    // Makes sure the transfer is really under way; a cancel sent earlier might only take it out of
    // a queue.
    ASSERT_TRUE(Until([&] { return peer_.Held() == 1; }));
    handle.Cancel();
    // The worker drops it while the peer still holds the answer back.
    ASSERT_TRUE(Until([&] { return http_.Active() == 0; }, [&] { http_.Poll(); }));
    peer_.Release();
    // The peer has been released, so this "/hold" returns at once. Its full round trip gives a
    // late completion of the cancelled request time to turn up before the check.
    EXPECT_TRUE(Exchange(HttpRequest::Get(peer_.Url("/hold"))).ok());
    http_.Poll();
    EXPECT_FALSE(called);
    EXPECT_TRUE(handle.Cancelled());
    EXPECT_FALSE(handle.Done());
}

TEST_F(HttpTest, CancelBetweenArrivalAndPollDropsTheCompletion) {
    bool called = false;
    auto handle = http_.Send(HttpRequest::Get(peer_.Url("/hello")),
                             [&](const HttpResponse&) { called = true; });
    // The answer is in and waits for a poll, so the cancel below falls exactly between arrival and
    // delivery.
    ASSERT_TRUE(Until([&] { return http_.Waiting() == 1; }));
    handle.Cancel();
    http_.Poll();
    EXPECT_FALSE(called);
    EXPECT_FALSE(handle.Done());
}

TEST_F(HttpTest, ShutdownAbortsTransfersAndSilencesCallbacks) {
    int calls = 0;
    auto held =
        http_.Send(HttpRequest::Get(peer_.Url("/hold")), [&](const HttpResponse&) { ++calls; });
    auto finished =
        http_.Send(HttpRequest::Get(peer_.Url("/hello")), [&](const HttpResponse&) { ++calls; });
    // Shutdown thus meets one transfer in flight and one completion that has arrived but was never
    // polled; neither may reach its callback.
    ASSERT_TRUE(Until([&] { return peer_.Held() == 1 && http_.Waiting() == 1; }));

    std::promise<HttpResponse> blocking;
    std::thread worker(
        [&] { blocking.set_value(http_.SendBlocking(HttpRequest::Get(peer_.Url("/hold")))); });
    // The second held request is the blocking one, so its thread is known to be waiting inside the
    // client when the shutdown comes.
    ASSERT_TRUE(Until([&] { return peer_.Held() == 2; }));

    http_.Shutdown();
    auto future = blocking.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);  // not held until the peer lets go
    EXPECT_FALSE(future.get().ok());
    worker.join();

    auto late =
        http_.Send(HttpRequest::Get(peer_.Url("/hello")), [&](const HttpResponse&) { ++calls; });
    // After a shutdown, Send() still returns a handle, but one that is cancelled from the start.
    EXPECT_TRUE(late.Cancelled());
    EXPECT_FALSE(http_.SendBlocking(HttpRequest::Get(peer_.Url("/hello"))).ok());
    http_.Poll();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(held.Done());
    EXPECT_FALSE(finished.Done());
    EXPECT_EQ(http_.Active(), 0u);
}

TEST_F(HttpTest, ACallbackThatThrowsDoesNotStopOtherCompletions) {
    int calls = 0;
    http_.Send(HttpRequest::Get(peer_.Url("/hello")), [&](const HttpResponse&) {
        ++calls;
        throw std::runtime_error("callback boom");
    });
    http_.Send(HttpRequest::Get(peer_.Url("/hello")), [&](const HttpResponse&) { ++calls; });
    // Both completions have to be waiting before the single poll, or the throwing callback could
    // run in a poll of its own and prove nothing about the other.
    ASSERT_TRUE(Until([&] { return http_.Waiting() == 2; }));
    // The completion whose callback threw counts as delivered too, and the exception does not
    // leave Poll().
    EXPECT_EQ(http_.Poll(), 2u);
    EXPECT_EQ(calls, 2);
}

TEST(HttpTlsTest, UntrustedCertificateIsRefused) {
    // This test does not use the fixture, so the suite's set-up does not run for it.
    setenv("no_proxy", "127.0.0.1", 1);
    brimo::test::TempDir dir;
    brimo::test::WriteSelfSignedCertificate(dir / "cert.pem", dir / "key.pem");
    auto server =
        std::make_unique<httplib::SSLServer>((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
    // Stops here if the server could not load the certificate and key; otherwise a failed
    // connection could pass for a refusal.
    ASSERT_TRUE(server->is_valid());
    Peer peer(std::move(server));
    Http http;
    HttpResponse r = http.SendBlocking(HttpRequest::Get(peer.Url("/hello", "https")));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 0);
    // A plain connection failure also gives status 0, so the text has to show that the certificate
    // was the reason.
    EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
    EXPECT_EQ(peer.Requests(), 0);
}

}  // namespace
