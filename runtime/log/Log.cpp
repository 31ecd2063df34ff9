#include "runtime/log/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace rt {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Listener>> listeners;
    int nextId = 1;
    std::atomic<bool> output{true};
    std::atomic<LogType> threshold{LogType::Log};
    std::atomic<int> errors{0};
};

LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogType type) {
    switch (type) {
        case LogType::Log:
            return "";
        case LogType::Warning:
            return "[warning] ";
        case LogType::Error:
            return "[error] ";
        case LogType::Exception:
            return "[exception] ";
    }
    return "";
}

thread_local bool inListener = false;

}  // namespace

void Log::Info(std::string_view message) {
    Write(LogType::Log, message);
}
void Log::Warning(std::string_view message) {
    Write(LogType::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogType::Error, message);
}
void Log::Exception(std::string_view message, std::string_view stackTrace) {
    Write(LogType::Exception, message, stackTrace);
}

void Log::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    LogState& s = State();
    if (type == LogType::Error || type == LogType::Exception) ++s.errors;
    if (s.output && static_cast<int>(type) >= static_cast<int>(s.threshold.load())) {
        std::fprintf(stderr, "%s%.*s\n", Prefix(type), static_cast<int>(message.size()),
                     message.data());
        if (!stackTrace.empty())
            std::fprintf(stderr, "%.*s\n", static_cast<int>(stackTrace.size()), stackTrace.data());
    }
    // A listener that logs would recurse forever; its own lines reach only standard error.
    if (inListener) return;
    std::vector<Listener> copy;
    {
        std::lock_guard lock(s.mutex);
        copy.reserve(s.listeners.size());
        for (auto& [id, l] : s.listeners) copy.push_back(l);
    }
    if (copy.empty()) return;
    inListener = true;
    std::string msg(message), trace(stackTrace);
    for (auto& l : copy) {
        try {
            l(msg, trace, type);
        } catch (...) {
            std::fprintf(stderr, "[error] a log listener failed\n");
        }
    }
    inListener = false;
}

int Log::AddListener(Listener listener) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners.emplace_back(s.nextId, std::move(listener));
    return s.nextId++;
}

void Log::RemoveListener(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.listeners, [id](auto& p) { return p.first == id; });
}

void Log::SetOutputEnabled(bool enabled) {
    State().output = enabled;
}
bool Log::OutputEnabled() {
    return State().output;
}
void Log::SetOutputThreshold(LogType least) {
    State().threshold = least;
}
LogType Log::OutputThreshold() {
    return State().threshold;
}
int Log::ErrorCount() {
    return State().errors;
}
void Log::ResetCounters() {
    State().errors = 0;
}

}  // namespace rt
