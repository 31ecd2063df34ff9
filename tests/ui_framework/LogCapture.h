#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "runtime/log/Log.h"

namespace brimo::test {

/// Records every log line while it exists; output to standard error is switched off meanwhile
/// so expected errors do not clutter the test run. Lines may come from any thread; read them
/// once the threads that log are done.
class LogCapture {
  public:
    struct Line {
        rt::LogType type;
        std::string message;
        bool operator==(const Line&) const = default;
    };

    LogCapture() : wasOutput_(rt::Log::OutputEnabled()) {
        rt::Log::SetOutputEnabled(false);
        id_ = rt::Log::AddListener(
            [this](const std::string& message, const std::string&, rt::LogType type) {
                std::lock_guard lock(mutex_);
                lines.push_back({type, message});
            });
    }
    ~LogCapture() {
        rt::Log::RemoveListener(id_);
        rt::Log::SetOutputEnabled(wasOutput_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines;

  private:
    std::mutex mutex_;
    int id_ = 0;
    bool wasOutput_;
};

inline std::ostream& operator<<(std::ostream& os, const LogCapture::Line& l) {
    return os << static_cast<int>(l.type) << ": " << l.message;
}

}  // namespace brimo::test
