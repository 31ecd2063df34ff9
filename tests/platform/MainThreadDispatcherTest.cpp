/*
 * Checks that work queued from any thread runs on the main thread, in queue order, during
 * Engine::Frame. Plain actions and coroutines share one queue, and a failing action ends only
 * itself. The vexa dispatcher is tested for having a queue of its own.
 */
#include "platform/MainThreadDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "runtime/app/Engine.h"
#include "tests/platform/PlatformTestSupport.h"

namespace {

using VexaGames::Thread::MainThreadDispatcher;

class MainThreadDispatcherTest : public ::testing::Test {
  protected:
    rt::Engine engine;
    // Members initialise in declaration order, so the engine already exists when the instance is
    // requested.
    MainThreadDispatcher* dispatcher = MainThreadDispatcher::Instance();
    std::vector<std::string> order;
    std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(MainThreadDispatcherTest, ActionsFromAThreadRunOnTheMainThreadInQueueOrder) {
    ASSERT_NE(dispatcher, nullptr);
    EXPECT_EQ(dispatcher->object().name(), "MainThreadDispatcher");
    std::vector<std::thread::id> ranOn;
    std::thread worker([&] {
        dispatcher->Enqueue([&] {
            order.push_back("A");
            ranOn.push_back(std::this_thread::get_id());
        });
        dispatcher->Enqueue([&] {
            order.push_back("B");
            ranOn.push_back(std::this_thread::get_id());
        });
    });
    worker.join();
    // The worker has finished, so an empty list proves that Enqueue itself runs nothing.
    EXPECT_TRUE(order.empty());
    engine.Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ranOn, (std::vector<std::thread::id>{mainThread, mainThread}));
    engine.Frame();
    EXPECT_EQ(order.size(), 2u) << "each action runs once";
}

TEST_F(MainThreadDispatcherTest, AnActionQueuedByAnActionRunsInTheSameDrain) {
    dispatcher->Enqueue([&] {
        order.push_back("outer");
        // Joins the back of the queue, behind "second", and the drain goes on until the queue is
        // empty.
        dispatcher->Enqueue([&] { order.push_back("inner"); });
    });
    dispatcher->Enqueue([&] { order.push_back("second"); });
    engine.Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "second", "inner"}));
}

// The coroutine keeps a reference, so the vector must outlive its last step; the caller passes a
// fixture member.
rt::Routine TwoSteps(std::vector<std::string>& order) {
    order.push_back("step 1");
    co_await rt::NextFrame{};
    order.push_back("step 2");
}

TEST_F(MainThreadDispatcherTest, QueuedRoutinesStartOnTheDispatcherAndAFailureEndsOnlyItself) {
    brimo::test::LogLines log;
    std::thread worker([&] {
        dispatcher->Enqueue(TwoSteps(order));
        dispatcher->Enqueue([] { throw std::runtime_error("callback failed"); });
        dispatcher->Enqueue([&] { order.push_back("after the failure"); });
    });
    worker.join();
    engine.Frame();
    // The routine ran up to its first co_await and gave way to the actions behind it; "step 2"
    // waits for the next frame.
    EXPECT_EQ(order, (std::vector<std::string>{"step 1", "after the failure"}));
    EXPECT_TRUE(log.Contains("callback failed"));
    engine.Frame();
    EXPECT_EQ(order.back(), "step 2");
}

TEST(VexaMainThreadDispatcherTest, TheRewardLayersCopyDrainsItsOwnQueue) {
    rt::Engine engine;
    // A previous engine's teardown destroyed the instance; a new component makes the base
    // usable again.
    engine.scene().CreateObject("dispatcher")->AddComponent<vexa::MainThreadDispatcher>();
    auto* dispatcher = vexa::MainThreadDispatcher::Instance();
    ASSERT_NE(dispatcher, nullptr);
    int ran = 0;
    std::thread worker([&] { dispatcher->Enqueue([&] { ++ran; }); });
    worker.join();
    // Checked before the frame, while the action is still pending, so a shared queue would show a
    // size of 1.
    EXPECT_EQ(VexaGames::Thread::MainThreadDispatcher::Queue().Size(), 0u);
    engine.Frame();
    EXPECT_EQ(ran, 1);
}

}  // namespace
