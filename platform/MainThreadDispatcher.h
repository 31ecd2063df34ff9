#pragma once

#include <functional>

#include "runtime/routine/Routine.h"
#include "runtime/thread/MainThreadQueue.h"
#include "ui_framework/SingletonComponent.h"
#include "ui_framework/VexaGames/SingletonComponent.h"

namespace VexaGames::Thread {

/// The queue behind a main-thread dispatcher: entries queued from any thread start routines
/// on the dispatcher's component when it drains, once a frame.
class DispatchQueue {
  public:
    /// Queues `action` wrapped in a routine that runs it in its first step and ends on the
    /// next frame. Any thread.
    void Enqueue(std::function<void()> action);
    /// Queues a starter for an arbitrary routine. Any thread.
    void Enqueue(rt::Routine routine);
    /// Main thread: starts every queued entry on `host`, in queue order. Entries queued while
    /// the drain runs (an action queueing another) run in the same drain.
    void Drain(rt::Component& host);
    std::size_t Size() const { return queue_.Size(); }

  private:
    rt::MainThreadQueue queue_;
    rt::Component* host_ = nullptr;  // set only while draining, on the main thread
};

/// The way back to the main thread for Java and SDK callbacks. Obtain it once on the main
/// thread before any background thread enqueues.
class MainThreadDispatcher : public Singleton::SingletonComponent<MainThreadDispatcher> {
  public:
    void Enqueue(std::function<void()> action) { Queue().Enqueue(std::move(action)); }
    void Enqueue(rt::Routine routine) { Queue().Enqueue(std::move(routine)); }

    void OnFrame() override { Queue().Drain(*this); }

    /// The process-wide queue.
    static DispatchQueue& Queue();
};

}  // namespace VexaGames::Thread

namespace vexa {

/// The reward layer's copy of the dispatcher, on the locking singleton base.
class MainThreadDispatcher : public SingletonComponent<MainThreadDispatcher> {
  public:
    void Enqueue(std::function<void()> action) { Queue().Enqueue(std::move(action)); }
    void Enqueue(rt::Routine routine) { Queue().Enqueue(std::move(routine)); }

    void OnFrame() override { Queue().Drain(*this); }

    static VexaGames::Thread::DispatchQueue& Queue();
};

}  // namespace vexa
