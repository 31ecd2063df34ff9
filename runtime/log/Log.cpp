#include "runtime/log/Log.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rt {
namespace {

// A listener with the number of its calls under way, so that removing it can wait for them.
struct Entry {
    int id = 0;
    Log::Listener call;
    // Both under LogState::mutex.
    int running = 0;
    bool removed = false;
};

struct LogState {
    std::mutex mutex;
    std::condition_variable callEnded;
    std::vector<std::shared_ptr<Entry>> listeners;
    int nextId = 1;
    std::atomic<bool> output{true};
    std::atomic<LogType> threshold{LogType::Log};
    std::atomic<int> errors{0};
};

// Built on first use, so code running during static initialisation can already log.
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

// The listener this thread is calling, if any.
thread_local const Entry* inListener = nullptr;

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
    std::vector<std::shared_ptr<Entry>> copy;
    {
        std::lock_guard lock(s.mutex);
        copy = s.listeners;
    }
    if (copy.empty()) return;
    std::string msg(message), trace(stackTrace);
    for (auto& e : copy) {
        {
            // Counted under the lock that a removal takes, so a removal either comes first
            // and the call is skipped, or waits for the call to end.
            std::lock_guard lock(s.mutex);
            if (e->removed) continue;
            ++e->running;
        }
        inListener = e.get();
        try {
            e->call(msg, trace, type);
        } catch (...) {
            std::fprintf(stderr, "[error] a log listener failed\n");
        }
        inListener = nullptr;
        bool removed;
        {
            std::lock_guard lock(s.mutex);
            --e->running;
            removed = e->removed;
        }
        if (removed) s.callEnded.notify_all();
    }
}

int Log::AddListener(Listener listener) {
    LogState& s = State();
    auto entry = std::make_shared<Entry>();
    entry->call = std::move(listener);
    std::lock_guard lock(s.mutex);
    entry->id = s.nextId++;
    s.listeners.push_back(entry);
    return entry->id;
}

void Log::RemoveListener(int id) {
    LogState& s = State();
    std::unique_lock lock(s.mutex);
    auto it = std::find_if(s.listeners.begin(), s.listeners.end(),
                           [id](const auto& e) { return e->id == id; });
    if (it == s.listeners.end()) return;
    std::shared_ptr<Entry> entry = *it;
    s.listeners.erase(it);
    entry->removed = true;
    // A listener that removes itself cannot wait for its own call.
    const int own = inListener == entry.get() ? 1 : 0;
    s.callEnded.wait(lock, [&] { return entry->running == own; });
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
