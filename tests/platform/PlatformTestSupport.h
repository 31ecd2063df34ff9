#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/PlatformInfo.h"
#include "runtime/java/DesktopJavaBackend.h"
#include "runtime/log/Log.h"

namespace brimo::test {

/// Records the log lines written while it exists (from any thread) and keeps them off the
/// terminal.
class LogLines {
  public:
    struct Line {
        rt::LogType type;
        std::string message;
    };

    LogLines() : wasOn_(rt::Log::OutputEnabled()) {
        rt::Log::SetOutputEnabled(false);
        id_ = rt::Log::AddListener([this](const std::string& m, const std::string&, rt::LogType t) {
            std::lock_guard lock(mutex_);
            lines_.push_back({t, m});
        });
    }
    ~LogLines() {
        rt::Log::RemoveListener(id_);
        rt::Log::SetOutputEnabled(wasOn_);
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::vector<Line> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool Has(rt::LogType type, const std::string& message) const {
        auto all = lines();
        return std::any_of(all.begin(), all.end(),
                           [&](const Line& l) { return l.type == type && l.message == message; });
    }
    /// A line of any type that contains `part`.
    bool Contains(const std::string& part) const {
        auto all = lines();
        return std::any_of(all.begin(), all.end(), [&](const Line& l) {
            return l.message.find(part) != std::string::npos;
        });
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    int id_ = 0;
    bool wasOn_;
};

/// A fresh desktop backend with nothing registered (a phone without any plug-in), installed
/// for the life of the object.
struct BridgeScope {
    std::shared_ptr<rt::java::DesktopJavaBackend> backend =
        std::make_shared<rt::java::DesktopJavaBackend>();
    BridgeScope() { rt::java::JavaBridge::SetBackend(backend); }
    ~BridgeScope() { rt::java::JavaBridge::SetBackend(nullptr); }
};

/// Platform facts set for one test and restored afterwards.
struct FactsScope {
    VexaGames::Utils::PlatformFacts saved = VexaGames::Utils::PlatformInfo::Get();
    explicit FactsScope(VexaGames::Utils::PlatformFacts facts) {
        VexaGames::Utils::PlatformInfo::Set(std::move(facts));
    }
    ~FactsScope() { VexaGames::Utils::PlatformInfo::Set(saved); }
};

}  // namespace brimo::test
