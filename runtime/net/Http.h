#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rt {

enum class HttpMethod { Get, Post, Put, Delete, Head };

/// Seconds a request may take in all when it names no time-out of its own.
inline constexpr double kDefaultHttpTimeout = 15.0;

/// One HTTP exchange to make. Only http and https URLs are accepted. A redirect is followed
/// only to the same scheme, host and port (at most 8 in a row); one that leaves them is not
/// sent anywhere and fails the exchange, so headers and bodies never reach another peer and
/// https never falls back to http. Server certificates are always verified against the
/// platform's trust store and host name; there is deliberately no way to turn that off.
struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    /// Sent in this order, besides the client's own (Host, Content-Length, ...). A name that is
    /// not an HTTP token or a value with a line break fails the request before anything is sent.
    std::vector<std::pair<std::string, std::string>> headers;
    /// Sent as is for POST, PUT and DELETE.
    std::string body;
    /// Seconds to wait for the connection (TCP and TLS); 0 leaves it to the total time-out.
    double connectTimeout = 0;
    /// Seconds for the whole exchange, redirects included; 0 means kDefaultHttpTimeout.
    double timeout = 0;
    /// "host:port" of an HTTP proxy; empty follows the system's proxy settings.
    std::string proxy;

    static HttpRequest Get(std::string url);
    static HttpRequest Post(std::string url, std::string body);
    HttpRequest& Header(std::string name, std::string value);
};

struct HttpResponse {
    /// The status of the final answer; 0 when none arrived.
    long status = 0;
    std::string body;
    /// Why the exchange failed at the transport level (no connection, time-out, TLS, cancel, a
    /// redirect refused); empty when an answer arrived, whatever its status.
    std::string error;
    /// Headers of the final answer; names lower-cased, repeated headers joined with ", ".
    std::map<std::string, std::string> headers;

    /// An answer arrived and its status is 2xx.
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
    /// `error`, or "HTTP <status>" for an answer outside 2xx; empty when ok().
    std::string ErrorText() const;
};

namespace detail {
struct HttpExchange;
}

/// Watches one client's exchanges as they happen, e.g. to record a run. Exchanges are
/// numbered in the order Send was called on the client, from 1.
class HttpTap {
  public:
    virtual ~HttpTap() = default;
    /// Send was called (any thread that sends).
    virtual void Sent(std::uint64_t serial, const HttpRequest& request) = 0;
    /// Main thread, inside Poll, right before the completion callback runs. `reached`: whether
    /// the network carried the exchange, when it tells (see NetworkReachable).
    virtual void Delivered(std::uint64_t serial, const HttpResponse& response,
                           std::optional<bool> reached) = 0;
    /// A blocking exchange ended (on the thread that ran it).
    virtual void AnsweredBlocking(const HttpRequest& request, const HttpResponse& response) = 0;
};

/// Stands in for the network of one client, e.g. to replay a recorded run: nothing is sent,
/// and the answers come from the stand-in.
class HttpStandIn {
  public:
    struct Answer {
        std::uint64_t serial = 0;
        HttpResponse response;
        std::optional<bool> reached;
    };
    virtual ~HttpStandIn() = default;
    /// Send was called; the exchange waits for its answer from Due.
    virtual void Sent(std::uint64_t serial, const HttpRequest& request) = 0;
    /// Main thread, in every Poll: the answers to deliver now, in this order.
    virtual std::vector<Answer> Due() = 0;
    /// The answer to a blocking exchange (any thread).
    virtual HttpResponse AnswerBlocking(const HttpRequest& request) = 0;
};

/// Observes and controls one exchange started with Http::Send. Copies share the exchange.
/// Meant for the main thread, like the completions it observes.
class HttpRequestHandle {
  public:
    HttpRequestHandle() = default;

    /// False for a default-constructed handle.
    bool Valid() const { return exchange_ != nullptr; }
    /// Aborts the transfer if it still runs; the completion callback will not be called and
    /// Done() stays false.
    void Cancel();
    bool Cancelled() const;
    /// The completion has been delivered by Http::Poll (the callback, if any, has run).
    bool Done() const;
    /// The answer once Done(); an empty response before.
    const HttpResponse& Response() const;

  private:
    friend class Http;
    explicit HttpRequestHandle(std::shared_ptr<detail::HttpExchange> exchange)
        : exchange_(std::move(exchange)) {}
    std::shared_ptr<detail::HttpExchange> exchange_;
};

/// HTTP client on libcurl. Asynchronous exchanges run on one worker thread and complete on the
/// thread that calls Poll (the main thread, once a frame); SendBlocking serves worker threads.
/// Each run's HttpSystem owns a client, so nothing of a run is delivered into a later one.
class Http {
  public:
    using Callback = std::function<void(const HttpResponse&)>;

    Http();
    /// Shuts down (see Shutdown).
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    /// Starts an exchange from any thread. `onDone` runs inside a later Poll, never earlier,
    /// not at all if the handle is cancelled or the client shut down first.
    HttpRequestHandle Send(HttpRequest request, Callback onDone = {});

    /// Runs an exchange on the calling thread and returns its outcome. Not for the main thread.
    HttpResponse SendBlocking(const HttpRequest& request);

    /// Delivers every completion that arrived since the last call, in arrival order. An
    /// exception escaping a callback is logged and the others still run. Returns how many
    /// completions were handled.
    std::size_t Poll();

    /// Aborts every transfer (blocking ones too), drops undelivered completions and stops the
    /// worker. No callback runs afterwards; later requests fail at once without a callback.
    void Shutdown();

    /// False while the last exchange sent with Send that told anything failed at the network
    /// level (no connection, no answer in time); true before any and once an answer came,
    /// whatever its status. What the device would call its network state. It changes as the
    /// completions are delivered (Poll), so the main thread sees it move with the answers.
    bool NetworkReachable() const;

    /// Exchanges sent and not yet finished on the worker.
    std::size_t Active() const;
    /// Finished exchanges waiting for the next Poll.
    std::size_t Waiting() const;

    /// Blocks until no exchange is in flight, each bounded by its own time-out; afterwards
    /// every finished exchange waits for the next Poll.
    void WaitUntilIdle();

    /// Headers added to every request of every client as it is sent (null: none), e.g. a
    /// simulated clock's time. Called on the sending thread; safe to set from any thread.
    using HeaderSource = std::function<std::vector<std::pair<std::string, std::string>>()>;
    static void SetCommonHeaders(HeaderSource source);
    /// Every client runs its asynchronous exchanges one after the other, in the order sent,
    /// instead of side by side: a seeded run's peer then sees one order only.
    static void SetOneAtATime(bool on);

    /// Set before the first Send; null removes it.
    void SetTap(std::shared_ptr<HttpTap> tap);
    /// From now on nothing of this client reaches the network: Send waits for the stand-in's
    /// answers, SendBlocking asks it. Set before the first Send.
    void SetStandIn(std::shared_ptr<HttpStandIn> standIn);

    /// Whether a redirect from `from` to `to` is followed: same scheme, host and port.
    static bool SameOrigin(const std::string& from, const std::string& to);

    /// On the thread of the current engine (Engine::Current()), the client of its HttpSystem;
    /// elsewhere, or when the run has none, Shared(). Not to be kept across runs.
    static Http& Instance();
    /// The process-wide client, for worker threads and code outside a run; every HttpSystem
    /// also delivers its completions. It is shut down at exit (the host may call Shutdown
    /// sooner) and never destroyed, so late callers get errors, not a crash.
    static Http& Shared();

  private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace rt
