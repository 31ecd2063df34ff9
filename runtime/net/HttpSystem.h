#pragma once

#include "runtime/app/EngineSystem.h"
#include "runtime/net/Http.h"
#include "runtime/routine/Routine.h"

namespace rt {

/// The HTTP poller of a run: owns the run's client (what Http::Instance() gives on the run's
/// thread) and delivers its finished exchanges on the main thread at the start of every
/// frame, along with those of the process-wide client. When the run ends, its exchanges in
/// flight are aborted and their callbacks dropped.
///
/// In lockstep (headless, on a simulated clock) the frame start first waits, in real time,
/// for every exchange in flight, each bounded by its own time-out: an exchange started in a
/// frame is always delivered in the next one, so a run replays exactly however fast the peer
/// answers. Otherwise (a window on the real clock) completions arrive whenever they are ready.
class HttpSystem : public EngineSystem {
  public:
    enum class Delivery {
        /// Lockstep when the engine's clock is simulated, asynchronous on a real clock.
        FollowClock,
        Lockstep,
        Asynchronous,
    };

    explicit HttpSystem(Delivery delivery = Delivery::FollowClock) : delivery_(delivery) {}

    Http& client() { return client_; }
    bool lockstep() const;

    void OnBeginFrame() override;

  private:
    Delivery delivery_;
    Http client_;
};

/// `HttpResponse r = co_await rt::HttpExchange{rt::HttpRequest::Get(url)};` inside a routine:
/// sends the request and continues once the answer has been delivered. A routine that ends
/// while waiting cancels the exchange.
class HttpExchange {
  public:
    explicit HttpExchange(HttpRequest request) : request_(std::move(request)) {}
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;
    ~HttpExchange() {
        if (handle_.Valid() && !handle_.Done()) handle_.Cancel();
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        handle_ = Http::Instance().Send(std::move(request_));
        HttpRequestHandle handle = handle_;
        Until{[handle] { return handle.Done() || handle.Cancelled(); }}.await_suspend(h);
    }
    HttpResponse await_resume() const { return handle_.Response(); }

  private:
    HttpRequest request_;
    HttpRequestHandle handle_;
};

}  // namespace rt
