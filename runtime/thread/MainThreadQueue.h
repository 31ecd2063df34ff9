#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace rt {

/// Actions handed to the main thread from anywhere, run when the main thread drains the queue
/// (once a frame).
class MainThreadQueue {
  public:
    using Action = std::function<void()>;

    /// Queues an action; callable from any thread, including from an action being drained.
    void Enqueue(Action action);

    /// Runs, in the order they were queued, every action queued before this call began.
    /// Actions queued while it runs wait for the next drain, so a self-requeueing action cannot
    /// hold up the frame. An exception escaping an action is logged as an exception and the
    /// drain goes on with the next one. Returns the number of actions run.
    std::size_t Drain();

    /// Actions waiting for the next drain.
    std::size_t Size() const;

    /// The queue that the frame loop drains.
    static MainThreadQueue& Shared();

  private:
    mutable std::mutex mutex_;
    std::vector<Action> pending_;
};

}  // namespace rt
