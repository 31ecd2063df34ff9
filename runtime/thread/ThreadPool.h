#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rt {

/// A fixed set of worker threads taking tasks from one first-in-first-out queue.
/// Tasks must not touch game state; they hand results back through a MainThreadQueue.
class ThreadPool {
  public:
    /// Starts `workers` threads (at least one).
    explicit ThreadPool(std::size_t workers);
    /// Finishes every task already queued (and those they queue), then joins the workers.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    /// Queues a task; callable from any thread, including a task. An exception escaping the
    /// task is logged as an exception and the worker goes on.
    void Submit(std::function<void()> task);

    std::size_t Size() const { return workers_.size(); }

    /// The process-wide pool of two workers (error reports and other fire-and-forget work).
    static ThreadPool& Shared();

  private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace rt
