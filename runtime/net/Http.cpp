#include "runtime/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "runtime/log/Log.h"
#include "runtime/thread/MainThreadQueue.h"
#include "runtime/time/Time.h"

namespace rt {

namespace detail {

// Real time: an exchange's time-out passes on the wall clock, whatever clock the frames run on.
using SteadyTime = WallClock::Instant;

struct HttpExchange {
    HttpRequest request;
    SteadyTime deadline;  // by when its own time-out ends it at the latest
    Http::Callback onDone;
    // Written by the worker before the completion is queued; read on the main thread after.
    HttpResponse response;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    std::function<void()> wake;  // nudges the worker so that a cancel takes effect at once
    std::uint64_t serial = 0;    // its place in the order of Send on its client
    std::optional<bool> reached;  // what its last hop told of the network, by the worker
};

}  // namespace detail

namespace {

using detail::HttpExchange;
using detail::SteadyTime;

std::atomic<bool>& OneAtATime() {
    static std::atomic<bool> on{false};
    return on;
}

// Answers beyond this are refused rather than allowed to exhaust memory.
constexpr std::size_t kMaxBody = 32u << 20;
constexpr int kMaxRedirects = 8;
// Beyond an exchange's own time-out, for the worker to notice it and hand the answer over.
constexpr std::chrono::seconds kDeadlineGrace{2};

double TimeoutOf(const HttpRequest& request) {
    return request.timeout > 0 ? request.timeout : kDefaultHttpTimeout;
}

SteadyTime DeadlineOf(const HttpRequest& request) {
    return WallClock::Now() + std::chrono::duration_cast<SteadyTime::duration>(
                                  std::chrono::duration<double>(TimeoutOf(request)));
}

bool IsToken(std::string_view name) {
    static constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               kExtra.find(c) != std::string_view::npos;
    });
}

bool IsSafeValue(std::string_view value) {
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// libcurl reads 0 as "no limit"; a tiny positive time-out must stay a limit.
long Millis(double seconds) {
    return static_cast<long>(std::clamp(seconds * 1000.0 + 0.5, 1.0, 1e9));
}

// Everything libcurl needs for one transfer (one hop of an exchange); lives on the thread that
// runs it. libcurl reads the URL and body from `request`.
struct Transfer {
    HttpRequest request;
    int redirects = 0;    // hops before this one
    SteadyTime deadline;  // the whole exchange's time-out
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpResponse response;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
    const std::atomic<bool>* cancelled = nullptr;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    bool Aborted() const { return (stopping && *stopping) || (cancelled && *cancelled); }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->response.body.size() + n > kMaxBody) {
        t->tooLarge = true;
        return 0;  // makes libcurl end the transfer with a write error
    }
    t->response.body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string_view line = Trim(std::string_view(data, n));
    // A status line starts another answer (after a redirect or "100 Continue"); only the last
    // counts.
    if (line.starts_with("HTTP/")) {
        t->response.headers.clear();
        return n;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return n;
    std::string name(Trim(line.substr(0, colon)));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    std::string_view value = Trim(line.substr(colon + 1));
    auto [it, added] = t->response.headers.try_emplace(std::move(name), value);
    if (!added) it->second.append(", ").append(value);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->Aborted() ? 1 : 0;
}

// Returns an error text when the request cannot be sent as given.
std::string Setup(Transfer& t) {
    const HttpRequest& request = t.request;
    for (auto& [name, value] : request.headers) {
        if (!IsToken(name)) return "invalid HTTP header name \"" + name + "\"";
        if (!IsSafeValue(value)) return "HTTP header \"" + name + "\" holds a line break";
    }
    t.easy = curl_easy_init();
    if (!t.easy) return "cannot create an HTTP transfer";
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    if (curl_easy_setopt(e, CURLOPT_URL, request.url.c_str()) != CURLE_OK) return "invalid URL";
    if (curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK)
        return "cannot restrict protocols to http and https";
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // signals would hit an arbitrary thread
    // Redirects are ours to judge (NextHop): libcurl would take headers and body anywhere.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // libcurl's defaults already verify; set anyway so no later default change can weaken it.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    const double left = std::chrono::duration<double>(t.deadline - WallClock::Now()).count();
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(left));
    if (request.connectTimeout > 0)
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(request.connectTimeout));
    if (!request.proxy.empty()) curl_easy_setopt(e, CURLOPT_PROXY, request.proxy.c_str());
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);

    auto sendBody = [&] {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
    };
    switch (request.method) {
        case HttpMethod::Get:
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::Post:
            sendBody();
            break;
        case HttpMethod::Put:
            sendBody();
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
            break;
        case HttpMethod::Delete:
            if (!request.body.empty()) sendBody();
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
            break;
        case HttpMethod::Head:
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
            break;
    }

    bool hasExpect = false;
    for (auto& [name, value] : request.headers) {
        hasExpect = hasExpect || EqualsNoCase(name, "expect");
        // "Name:" would make libcurl drop the header; "Name;" sends it with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        t.headers = curl_slist_append(t.headers, line.c_str());
    }
    // Waiting for "100 Continue" costs a round trip (or a second) on larger bodies for nothing.
    if (!hasExpect) t.headers = curl_slist_append(t.headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    return {};
}

void Finish(Transfer& t, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = status;
    if (code == CURLE_OK) return;
    if (t.tooLarge)
        t.response.error = "HTTP answer larger than " + std::to_string(kMaxBody >> 20) + " MiB";
    else if (code == CURLE_ABORTED_BY_CALLBACK)
        t.response.error =
            t.cancelled && *t.cancelled ? "HTTP request cancelled" : "HTTP client shut down";
    else
        t.response.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
}

// Whether a finished transfer tells that the network carried it (an answer came, whatever it
// said) or failed at the network level (no route, no connection, nothing back in time); other
// outcomes (a cancel, a refused redirect, an oversized answer) tell nothing.
std::optional<bool> NetworkOutcome(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return true;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_SSL_CONNECT_ERROR:
            return false;
        default:
            return std::nullopt;
    }
}

struct Origin {
    std::string scheme, host, port;
    bool operator==(const Origin&) const = default;
};

std::optional<Origin> OriginOf(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    std::optional<Origin> out;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        auto part = [u](CURLUPart which, unsigned flags) -> std::optional<std::string> {
            char* text = nullptr;
            if (curl_url_get(u, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
            std::string v(text);
            curl_free(text);
            std::transform(v.begin(), v.end(), v.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            return v;
        };
        auto scheme = part(CURLUPART_SCHEME, 0);
        auto host = part(CURLUPART_HOST, 0);
        auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
        if (scheme && host && port) out = Origin{*scheme, *host, *port};
    }
    curl_url_cleanup(u);
    return out;
}

bool IsRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::unique_ptr<Transfer> NewTransfer(HttpRequest request, SteadyTime deadline, int redirects) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->deadline = deadline;
    t->redirects = redirects;
    return t;
}

// After an answer: the transfer to run next when it is a redirect that may be followed, else
// null. A redirect that may not be fails the exchange with an error that names it.
std::unique_ptr<Transfer> NextHop(Transfer& t) {
    const long status = t.response.status;
    if (!IsRedirect(status)) return nullptr;
    char* location = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
    if (!location || !*location) return nullptr;  // nowhere to go: that is the answer
    const std::string to = location;
    const std::string what = "HTTP " + std::to_string(status) + " redirect to " + to;
    if (!Http::SameOrigin(t.request.url, to)) {
        t.response.error = what + " refused: only the same scheme, host and port as " +
                           t.request.url + " are followed";
        return nullptr;
    }
    if (t.redirects >= kMaxRedirects) {
        t.response.error =
            what + " refused: more than " + std::to_string(kMaxRedirects) + " redirects";
        return nullptr;
    }
    HttpRequest next = t.request;
    next.url = to;
    // 303 asks for a GET; a POST answered with 301 or 302 becomes one too. 307 and 308 keep
    // the method and body.
    if ((status == 303 && next.method != HttpMethod::Head) ||
        ((status == 301 || status == 302) && next.method == HttpMethod::Post)) {
        next.method = HttpMethod::Get;
        next.body.clear();
    }
    return NewTransfer(std::move(next), t.deadline, t.redirects + 1);
}

HttpResponse Failed(std::string error) {
    HttpResponse r;
    r.error = std::move(error);
    return r;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            Log::Error("libcurl failed to initialise");
    });
}

}  // namespace

// The worker owns the multi handle and every easy handle on it; other threads only queue
// exchanges and wake it. Completions go through a queue that Poll drains.
struct Http::Core {
    CURLM* multi = nullptr;
    std::thread worker;
    std::atomic<bool> stopping{false};
    std::atomic<std::size_t> active{0};  // changed under `mutex`, so WaitUntilIdle sees each drop
    std::atomic<bool> networkFailed{false};  // the last telling exchange failed at the network
    MainThreadQueue completions;
    // Set before the first Send; read under `mutex` or on the main thread after.
    std::shared_ptr<HttpTap> tap;
    std::shared_ptr<HttpStandIn> standIn;
    std::uint64_t sent = 0;
    std::map<std::uint64_t, std::shared_ptr<HttpExchange>> standing;  // waiting for the stand-in

    std::mutex mutex;
    std::condition_variable idle;
    std::vector<std::shared_ptr<HttpExchange>> queued;
    SteadyTime latestDeadline{};

    Core() {
        InitCurlOnce();
        multi = curl_multi_init();
    }
    ~Core() {
        if (multi) curl_multi_cleanup(multi);
    }

    void Wake() {
        if (multi) curl_multi_wakeup(multi);
    }

    struct Running {
        std::shared_ptr<HttpExchange> exchange;
        std::unique_ptr<Transfer> transfer;
    };

    // One exchange fewer in flight; its completion, if any, is already queued.
    void Retire() {
        {
            std::lock_guard lock(mutex);
            --active;
        }
        idle.notify_all();
    }

    // Main thread: hands the exchange's answer to its caller.
    void Deliver(const std::shared_ptr<HttpExchange>& ex) {
        if (stopping || ex->cancelled) {
            ex->onDone = nullptr;
            return;
        }
        if (ex->reached) networkFailed = !*ex->reached;
        if (tap) tap->Delivered(ex->serial, ex->response, ex->reached);
        ex->done = true;
        auto onDone = std::move(ex->onDone);
        if (!onDone) return;
        try {
            onDone(ex->response);
        } catch (const std::exception& e) {
            Log::Exception("HTTP completion for " + ex->request.url + " failed: " + e.what(),
                           "rt::Http::Poll");
        } catch (...) {
            Log::Exception(
                "HTTP completion for " + ex->request.url + " failed with an unknown exception",
                "rt::Http::Poll");
        }
    }

    // The delivery lives in this core's own queue, so the core outlives it.
    void Complete(const std::shared_ptr<HttpExchange>& ex, HttpResponse response) {
        ex->response = std::move(response);
        completions.Enqueue([this, ex] { Deliver(ex); });
        Retire();
    }

    // Main thread: the stand-in's answers due now, to the exchanges still waiting for them.
    std::size_t DeliverStandIn() {
        std::size_t n = 0;
        for (HttpStandIn::Answer& answer : standIn->Due()) {
            std::shared_ptr<HttpExchange> ex;
            {
                std::lock_guard lock(mutex);
                auto it = standing.find(answer.serial);
                if (it == standing.end()) continue;
                ex = std::move(it->second);
                standing.erase(it);
            }
            ex->response = std::move(answer.response);
            ex->reached = answer.reached;
            Deliver(ex);
            ++n;
        }
        return n;
    }

    // Sets up the transfer of one hop and puts it on the multi handle; false (completed with
    // the error) when it cannot be sent.
    bool StartHop(Running& r) {
        r.transfer->stopping = &stopping;
        r.transfer->cancelled = &r.exchange->cancelled;
        if (std::string error = Setup(*r.transfer); !error.empty()) {
            r.transfer->response.error = std::move(error);
            Complete(r.exchange, std::move(r.transfer->response));
            return false;
        }
        curl_multi_add_handle(multi, r.transfer->easy);
        return true;
    }

    void Run() {
        std::vector<Running> running;
        auto drop = [&](std::size_t i) {
            curl_multi_remove_handle(multi, running[i].transfer->easy);
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        };
        std::deque<std::shared_ptr<HttpExchange>> waiting;
        while (!stopping) {
            {
                std::lock_guard lock(mutex);
                for (auto& ex : queued) waiting.push_back(std::move(ex));
                queued.clear();
            }
            // One at a time, a peer sees the exchanges in the order they were sent.
            while (!waiting.empty() && (!OneAtATime().load() || running.empty())) {
                std::shared_ptr<HttpExchange> ex = std::move(waiting.front());
                waiting.pop_front();
                if (ex->cancelled) {
                    Retire();
                    continue;
                }
                Running r{ex, NewTransfer(ex->request, ex->deadline, 0)};
                if (StartHop(r)) running.push_back(std::move(r));
            }
            // A cancelled transfer leaves at once instead of at its next progress call.
            for (std::size_t i = running.size(); i-- > 0;) {
                if (running[i].exchange->cancelled) {
                    drop(i);
                    Retire();
                }
            }
            int stillRunning = 0;
            curl_multi_perform(multi, &stillRunning);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                CURL* easy = msg->easy_handle;
                CURLcode code = msg->data.result;
                auto it = std::find_if(running.begin(), running.end(), [easy](const Running& r) {
                    return r.transfer->easy == easy;
                });
                if (it == running.end()) continue;
                Transfer& done = *it->transfer;
                Finish(done, code);
                if (const std::optional<bool> carried = NetworkOutcome(code))
                    it->exchange->reached = carried;
                std::unique_ptr<Transfer> next;
                if (code == CURLE_OK && !it->exchange->cancelled) next = NextHop(done);
                if (next) {
                    Running hop{it->exchange, std::move(next)};
                    drop(static_cast<std::size_t>(it - running.begin()));
                    if (StartHop(hop)) running.push_back(std::move(hop));
                    continue;
                }
                auto ex = it->exchange;
                HttpResponse response = std::move(done.response);
                drop(static_cast<std::size_t>(it - running.begin()));
                if (ex->cancelled)
                    Retire();
                else
                    Complete(ex, std::move(response));
            }
            // A finished exchange may let a waiting one start at once.
            if (!waiting.empty() && running.empty()) continue;
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        while (!running.empty()) drop(running.size() - 1);
        for (std::size_t i = 0; i < waiting.size(); ++i) Retire();
    }
};

HttpRequest HttpRequest::Get(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    return r;
}

HttpRequest HttpRequest::Post(std::string url, std::string body) {
    HttpRequest r;
    r.method = HttpMethod::Post;
    r.url = std::move(url);
    r.body = std::move(body);
    return r;
}

HttpRequest& HttpRequest::Header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

std::string HttpResponse::ErrorText() const {
    if (!error.empty()) return error;
    if (ok()) return {};
    return "HTTP " + std::to_string(status);
}

void HttpRequestHandle::Cancel() {
    if (!exchange_ || exchange_->done) return;
    exchange_->cancelled = true;
    if (exchange_->wake) exchange_->wake();
}

bool HttpRequestHandle::Cancelled() const {
    return exchange_ && exchange_->cancelled;
}
bool HttpRequestHandle::Done() const {
    return exchange_ && exchange_->done;
}

const HttpResponse& HttpRequestHandle::Response() const {
    static const HttpResponse kNone;
    return Done() ? exchange_->response : kNone;
}

Http::Http() : core_(std::make_shared<Core>()) {
    if (!core_->multi) {
        Log::Error("HTTP client cannot start: libcurl gave no multi handle");
        core_->stopping = true;
        return;
    }
    // Shutdown (at the latest from the destructor) joins the worker before the core can go.
    core_->worker = std::thread([core = core_.get()] { core->Run(); });
}

Http::~Http() {
    Shutdown();
}

namespace {

std::mutex& CommonHeadersMutex() {
    static std::mutex m;
    return m;
}
Http::HeaderSource& CommonHeaders() {
    static Http::HeaderSource source;
    return source;
}

void AddCommonHeaders(HttpRequest& request) {
    std::lock_guard lock(CommonHeadersMutex());
    if (!CommonHeaders()) return;
    for (auto& header : CommonHeaders()()) request.headers.push_back(std::move(header));
}

}  // namespace

void Http::SetOneAtATime(bool on) {
    OneAtATime().store(on);
}

void Http::SetCommonHeaders(HeaderSource source) {
    std::lock_guard lock(CommonHeadersMutex());
    CommonHeaders() = std::move(source);
}

HttpRequestHandle Http::Send(HttpRequest request, Callback onDone) {
    auto ex = std::make_shared<HttpExchange>();
    ex->request = std::move(request);
    AddCommonHeaders(ex->request);
    ex->deadline = DeadlineOf(ex->request);
    ex->onDone = std::move(onDone);
    ex->wake = [weak = std::weak_ptr<Core>(core_)] {
        if (auto core = weak.lock()) core->Wake();
    };
    std::shared_ptr<HttpTap> tap;
    std::shared_ptr<HttpStandIn> standIn;
    {
        std::lock_guard lock(core_->mutex);
        if (core_->stopping) {
            Log::Warning("HTTP request to " + ex->request.url + " after shutdown: dropped");
            ex->cancelled = true;
            ex->onDone = nullptr;
            return HttpRequestHandle(ex);
        }
        ex->serial = ++core_->sent;
        tap = core_->tap;
        standIn = core_->standIn;
        if (standIn) {
            core_->standing.emplace(ex->serial, ex);
        } else {
            ++core_->active;
            core_->latestDeadline =
                std::max(core_->latestDeadline, ex->deadline + kDeadlineGrace);
            core_->queued.push_back(ex);
        }
    }
    if (tap) tap->Sent(ex->serial, ex->request);
    if (standIn) {
        standIn->Sent(ex->serial, ex->request);
        return HttpRequestHandle(ex);
    }
    core_->Wake();
    return HttpRequestHandle(ex);
}

HttpResponse Http::SendBlocking(const HttpRequest& given) {
    std::shared_ptr<Core> core = core_;  // the client may shut down while this runs
    if (core->stopping) return Failed("HTTP client shut down");
    HttpRequest request = given;
    AddCommonHeaders(request);
    std::shared_ptr<HttpTap> tap;
    std::shared_ptr<HttpStandIn> standIn;
    {
        std::lock_guard lock(core->mutex);
        tap = core->tap;
        standIn = core->standIn;
    }
    if (standIn) return standIn->AnswerBlocking(request);
    HttpResponse response = Failed("HTTP request not sent");
    InitCurlOnce();
    for (auto t = NewTransfer(request, DeadlineOf(request), 0);;) {
        t->stopping = &core->stopping;
        if (std::string error = Setup(*t); !error.empty()) {
            response = Failed(std::move(error));
            break;
        }
        const CURLcode code = curl_easy_perform(t->easy);
        Finish(*t, code);
        std::unique_ptr<Transfer> next = code == CURLE_OK ? NextHop(*t) : nullptr;
        if (!next) {
            response = std::move(t->response);
            break;
        }
        t = std::move(next);
    }
    if (tap) tap->AnsweredBlocking(request, response);
    return response;
}

std::size_t Http::Poll() {
    std::size_t n = core_->completions.Drain();
    if (core_->standIn && !core_->stopping) n += core_->DeliverStandIn();
    return n;
}

void Http::SetTap(std::shared_ptr<HttpTap> tap) {
    std::lock_guard lock(core_->mutex);
    core_->tap = std::move(tap);
}

void Http::SetStandIn(std::shared_ptr<HttpStandIn> standIn) {
    std::lock_guard lock(core_->mutex);
    core_->standIn = std::move(standIn);
}

void Http::Shutdown() {
    {
        std::lock_guard lock(core_->mutex);
        if (core_->stopping && !core_->worker.joinable()) return;
        core_->stopping = true;
        core_->queued.clear();
        core_->standing.clear();
    }
    core_->Wake();
    if (core_->worker.joinable() && core_->worker.get_id() != std::this_thread::get_id())
        core_->worker.join();
    // Runs the queued deliveries, which see the stop and only release their callbacks.
    core_->completions.Drain();
    {
        std::lock_guard lock(core_->mutex);
        core_->active = 0;
    }
    core_->idle.notify_all();
}

void Http::WaitUntilIdle() {
    std::unique_lock lock(core_->mutex);
    core_->idle.wait_until(lock, core_->latestDeadline, [this] { return core_->active == 0; });
}

bool Http::SameOrigin(const std::string& from, const std::string& to) {
    InitCurlOnce();
    auto a = OriginOf(from);
    auto b = OriginOf(to);
    return a && b && *a == *b;
}

bool Http::NetworkReachable() const {
    return !core_->networkFailed;
}

std::size_t Http::Active() const {
    return core_->active;
}
std::size_t Http::Waiting() const {
    return core_->completions.Size();
}

Http& Http::Shared() {
    // Never freed, only shut down at exit: a pool task still posting an error report during exit
    // then meets a stopped client instead of a destroyed one.
    static Http* http = new Http;
    static struct Stopper {
        ~Stopper() { http->Shutdown(); }
    } stopper;
    return *http;
}

}  // namespace rt
