#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/log/Log.h"

namespace VexaGames::Net {

/// Listens to the app's log and, while the server configuration asks for it, posts every
/// error and exception line with the device's identity to the error-collection endpoint.
/// Only the first of a burst (lines less than 0.1 s apart) and only the first of each
/// condition or stack trace is reported in a run. The gap and the report's time are read from
/// the app's calendar (GameUtils::CurrentTimeMillis), so a headless run counts them in
/// simulated time.
class ErrorReport {
  public:
    /// Minimum seconds between two reports.
    inline static float messageUpdateSendInterval = 0.1f;
    /// Request time limit in milliseconds.
    static constexpr int timeOut = 5000;
    /// Path after the endpoint's base address.
    static constexpr const char* kPath = "/MusicError";

    /// When the app loads: Init, then listen to every log line.
    static void StaticStart();
    /// Stops listening (tests, shutdown).
    static void Stop();

    /// Builds the identity block and forgets what was reported.
    static void Init();
    /// The log listener; any thread.
    static void CSLogErrorHandler(const std::string& condition, const std::string& stackTrace,
                                  rt::LogType type);
    /// Reports one error unless it is too close to the last one or already reported.
    static void AddError(const std::string& condition, const std::string& stackTrace);
    /// Frames the payload and posts it from a worker thread; the answer is ignored.
    static void HttpPost(const std::string& url, std::string_view payload, int timeOut);

    /// The endpoint's base address: the build configuration's `errorReportUrl` unless a run
    /// set another.
    static std::string Endpoint();
    static void SetEndpoint(std::string base);
    /// The identity block of every report.
    static std::string userInfo();
    /// Conditions reported in this run.
    static std::size_t ReportedCount();
};

}  // namespace VexaGames::Net
