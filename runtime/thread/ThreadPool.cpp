#include "runtime/thread/ThreadPool.h"

#include <exception>
#include <string>

#include "runtime/log/Log.h"

namespace rt {

ThreadPool::ThreadPool(std::size_t workers) {
    if (workers == 0) workers = 1;
    workers_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { Run(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& w : workers_) w.join();
}

void ThreadPool::Submit(std::function<void()> task) {
    if (!task) return;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void ThreadPool::Run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            // Stopping only ends a worker once the queue is empty: queued work is never lost.
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        try {
            task();
        } catch (const std::exception& e) {
            Log::Exception(std::string("a thread-pool task failed: ") + e.what(),
                           "rt::ThreadPool worker");
        } catch (...) {
            Log::Exception("a thread-pool task failed with an unknown exception",
                           "rt::ThreadPool worker");
        }
    }
}

ThreadPool& ThreadPool::Shared() {
    // The log's state must outlive the pool: tasks finishing during exit may still log, and
    // function-local statics are destroyed in reverse order of construction.
    (void)Log::OutputEnabled();
    static ThreadPool pool(2);
    return pool;
}

}  // namespace rt
