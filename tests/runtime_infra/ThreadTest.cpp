/*
 * Checks the worker pool, the log's listener list and the main-thread queue: what runs, in which
 * order, and what a throwing task does to the ones after it. The pool tests mostly put the pool in
 * an inner block, so that its destructor finishes the work before results are read. The queue
 * tests call Drain themselves, so the actions run on the test's own thread. ExceptionLog serves
 * both halves by gathering what the pool and the queue log about a throw.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/log/Log.h"
#include "runtime/thread/MainThreadQueue.h"
#include "runtime/thread/ThreadPool.h"

namespace {

using rt::MainThreadQueue;
using rt::ThreadPool;

// Collects exception lines logged while it lives.
class ExceptionLog {
  public:
    // The listener keeps a pointer to this object, so the object must stay where it is until the
    // destructor removes the listener.
    ExceptionLog() {
        id_ = rt::Log::AddListener(
            [this](const std::string& message, const std::string&, rt::LogType type) {
                if (type != rt::LogType::Exception) return;
                std::lock_guard lock(mutex_);
                lines_.push_back(message);
            });
    }
    // Removal waits for a call still running on another thread, as a test below demands, so no
    // line is appended to members already destroyed.
    ~ExceptionLog() { rt::Log::RemoveListener(id_); }
    // Returns a copy made under the lock, because a worker may log while the caller reads.
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    int id_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST(ThreadPoolTest, DestructionFinishesQueuedWorkIncludingWorkQueuedByIt) {
    std::atomic<int> done{0};
    {
        ThreadPool pool(2);
        EXPECT_EQ(pool.Size(), 2u);
        // The tasks with i = 0, 10, ..., 90 queue one more each, so 100 + 10 = 110 must run. Some
        // of those ten may be submitted when the destructor is already waiting, and they have to
        // be accepted and run all the same.
        for (int i = 0; i < 100; ++i)
            pool.Submit([&, i] {
                ++done;
                if (i % 10 == 0) pool.Submit([&] { ++done; });
            });
    }
    EXPECT_EQ(done, 110);
}

TEST(ThreadPoolTest, FailingTaskIsLoggedAndTheWorkerGoesOn) {
    ExceptionLog log;
    // Needs no lock: the single worker fills it, and the test reads it after the pool is
    // destroyed.
    std::vector<int> ran;
    {
        ThreadPool pool(1);  // one worker: tasks run in submission order
        pool.Submit([&] { ran.push_back(1); });
        pool.Submit([] { throw std::runtime_error("pool boom"); });
        // An int is no std::exception; a worker that caught only those would let it escape and end
        // the process. It must be logged as well, hence the two lines expected.
        pool.Submit([] { throw 42; });
        pool.Submit([&] { ran.push_back(2); });
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("pool boom"), std::string::npos);
}

TEST(ThreadPoolTest, SharedPoolRunsTasks) {
    EXPECT_EQ(ThreadPool::Shared().Size(), 2u);
    std::promise<std::thread::id> ranOn;
    ThreadPool::Shared().Submit([&] { ranOn.set_value(std::this_thread::get_id()); });
    auto future = ranOn.get_future();
    // The time limit turns a pool that runs nothing into a failure instead of a hang.
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(future.get(), std::this_thread::get_id());
}

// A listener in the middle of a call on another thread holds its removal up: the call gives the
// removal a fifth of a second to come back early, which it never may.
TEST(LogTest, RemovingAListenerWaitsForItsCallOnAnotherThread) {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, removalReturned = false, returnedDuringCall = false, callEnded = false;
    const int id = rt::Log::AddListener([&](const std::string& m, const std::string&, rt::LogType) {
        if (m != "slow listener line") return;
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        // Waiting releases the mutex, so a removal that came back too early could set its flag and
        // be caught here. When removal blocks as it must, the 200 ms simply run out.
        changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return removalReturned; });
        returnedDuringCall = removalReturned;
        callEnded = true;
    });
    std::thread logger([] { rt::Log::Info("slow listener line"); });
    {
        std::unique_lock lock(mutex);
        // Removal may start only once the call is under way; earlier, there would be nothing for
        // it to wait for.
        changed.wait(lock, [&] { return entered; });
    }
    rt::Log::RemoveListener(id);
    {
        std::lock_guard lock(mutex);
        removalReturned = true;
        EXPECT_TRUE(callEnded) << "the removal returned while the call ran";
    }
    changed.notify_all();
    logger.join();
    EXPECT_FALSE(returnedDuringCall);
}

TEST(LogTest, AListenerMayRemoveItselfOrAnotherAndNeitherIsCalledAfter) {
    int selfCalls = 0, otherCalls = 0, otherId = 0, selfId = 0;
    // Added first, so it runs first and removes the other before the other's turn.
    selfId = rt::Log::AddListener([&](const std::string& m, const std::string&, rt::LogType) {
        if (m != "removal line") return;
        ++selfCalls;
        rt::Log::RemoveListener(otherId);
        rt::Log::RemoveListener(selfId);
    });
    otherId = rt::Log::AddListener([&](const std::string& m, const std::string&, rt::LogType) {
        if (m == "removal line") ++otherCalls;
    });
    rt::Log::Info("removal line");
    // The first line tests removal in the middle of a delivery, this one that both stay removed.
    rt::Log::Info("removal line");
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(otherCalls, 0);
}

TEST(MainThreadQueueTest, ActionsFromAnotherThreadRunInQueueOrder) {
    MainThreadQueue queue;
    constexpr int kCount = 2000;
    std::vector<int> seen;
    std::thread producer([&] {
        // Only the test thread touches seen, because the actions run inside its Drain calls; the
        // producer merely queues them.
        for (int i = 0; i < kCount; ++i) queue.Enqueue([&seen, i] { seen.push_back(i); });
    });
    // Drain while the producer is still queueing: batches must join up without gaps or swaps.
    while (seen.size() < kCount) queue.Drain();
    producer.join();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(seen[i], i);
    EXPECT_EQ(queue.Drain(), 0u);
}

TEST(MainThreadQueueTest, ActionsQueuedDuringADrainRunInTheNextOne) {
    MainThreadQueue queue;
    std::vector<std::string> ran;
    queue.Enqueue([&] {
        ran.push_back("a");
        queue.Enqueue([&] { ran.push_back("c"); });
    });
    queue.Enqueue([&] { ran.push_back("b"); });
    // The drain counts a and b only. Running c as well would let an action that requeues itself
    // keep one drain going forever.
    EXPECT_EQ(queue.Drain(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(queue.Size(), 1u);
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(MainThreadQueueTest, FailingActionIsLoggedAndTheDrainGoesOn) {
    ExceptionLog log;
    MainThreadQueue queue;
    std::vector<int> ran;
    queue.Enqueue([&] { ran.push_back(1); });
    queue.Enqueue([] { throw std::logic_error("drain boom"); });
    queue.Enqueue([] { throw "not an exception object"; });
    queue.Enqueue([&] { ran.push_back(2); });
    // Actions that threw are included in the count, the one throwing a plain string literal too.
    EXPECT_EQ(queue.Drain(), 4u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("drain boom"), std::string::npos);
}

}  // namespace
