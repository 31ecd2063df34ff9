#pragma once

#include "runtime/app/EngineSystem.h"
#include "runtime/net/Http.h"
#include "runtime/routine/Routine.h"

namespace rt {

/// Delivers finished HTTP exchanges on the main thread at the start of every frame.
class HttpSystem : public EngineSystem {
  public:
    void OnBeginFrame() override { Http::Instance().Poll(); }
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
