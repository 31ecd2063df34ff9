#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "platform/HttpReport.h"

namespace VexaGames::Net {

/// Posts the maker's tracker's records to its event server: fire and forget, the answer is
/// not read. Main thread.
class EventReport : public HttpReport {
  public:
    /// The single reporter, created on first use with the build configuration's
    /// `eventServerUrl`.
    static EventReport& GetInstance();

    /// Replaces the base address (a run pointed at another server).
    void Init(const std::string& url);
    /// POST of the record to severUrl + "report/event".
    void SendEvent(const std::string& json);
    /// POST of the login record to severUrl + "report/login".
    void Login(const std::string& json);
    /// A POST with the raw bytes as body; `timeOut` in milliseconds.
    void WebPost(const std::string& url, std::string_view payload, int timeOut);

    /// Posts started, answered with a 2xx, and failed (no answer, or another status), and
    /// still in flight; the host shows them in its report.
    int Sent() const { return sent_; }
    int Answered() const { return answered_; }
    int Failed() const { return failed_; }
    int Pending() const { return sent_ - answered_ - failed_; }

  private:
    EventReport();
    std::string Join(const char* path) const;

    std::atomic<int> sent_{0};
    std::atomic<int> answered_{0};
    std::atomic<int> failed_{0};
};

}  // namespace VexaGames::Net
