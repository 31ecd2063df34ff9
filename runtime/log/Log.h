#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace rt {

/// Severity of a log line; the names match what error reports send.
enum class LogType { Log, Warning, Error, Exception };

/// The runtime's log: every line goes to the listeners (the error report is one) and, unless
/// output is switched off, to standard error. Safe from any thread.
class Log {
  public:
    /// message, stack-trace text, type
    using Listener = std::function<void(const std::string&, const std::string&, LogType)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Exception(std::string_view message, std::string_view stackTrace);
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    /// Returns an id for RemoveListener. Listeners run on the thread that logs.
    static int AddListener(Listener listener);
    /// Returns once no call of the listener is running on another thread, so whatever it
    /// reads may go right after; no call starts after it. A listener may remove itself.
    static void RemoveListener(int id);

    /// Turns printing on or off; listeners are notified either way.
    static void SetOutputEnabled(bool enabled);
    static bool OutputEnabled();
    /// Prints only lines of this type or graver (Warning: warnings, errors and exceptions);
    /// listeners hear every line either way. Everything is printed until it is set.
    static void SetOutputThreshold(LogType least);
    static LogType OutputThreshold();

    /// Error and exception lines since start (or since ResetCounters); the headless report shows
    /// it.
    static int ErrorCount();
    static void ResetCounters();
};

}  // namespace rt
