#include "runtime/thread/MainThreadQueue.h"

#include <exception>
#include <string>

#include "runtime/log/Log.h"

namespace rt {

void MainThreadQueue::Enqueue(Action action) {
    if (!action) return;
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(action));
}

std::size_t MainThreadQueue::Drain() {
    std::vector<Action> batch;
    {
        // Taking the whole batch lets producers go on queueing while it runs.
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
    }
    for (auto& action : batch) {
        try {
            action();
        } catch (const std::exception& e) {
            Log::Exception(std::string("a main-thread action failed: ") + e.what(),
                           "rt::MainThreadQueue::Drain");
        } catch (...) {
            Log::Exception("a main-thread action failed with an unknown exception",
                           "rt::MainThreadQueue::Drain");
        }
    }
    return batch.size();
}

std::size_t MainThreadQueue::Size() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

MainThreadQueue& MainThreadQueue::Shared() {
    // Never destroyed: threads still running during exit may queue.
    static auto* queue = new MainThreadQueue;
    return *queue;
}

}  // namespace rt
