/*
 * Runs coroutines on an engine with a simulated clock and checks in which frame each kind of wait
 * resumes and what ends a routine early. A coroutine is started on a host component, frames are
 * stepped by hand, and its effects are read from a log vector or a bool it holds by reference. The
 * body runs inside StartRoutine up to its first wait, so whatever precedes that wait is visible
 * before a single frame has run. The referenced variables must outlive the last resume.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/app/Engine.h"
#include "runtime/core/Ref.h"
#include "runtime/log/Log.h"
#include "runtime/routine/Routine.h"

namespace {

struct Host : rt::Component {};

class RoutineTest : public ::testing::Test {
  protected:
    // 0.1 s frames: easy arithmetic; 5 fixed steps a frame.
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.1)};
    Host* host = engine.scene().CreateObject("H")->AddComponent<Host>();
    std::vector<std::string> log;
};

rt::Routine Steps(std::vector<std::string>& log) {
    log.push_back("start");
    co_await rt::NextFrame{};
    log.push_back("frame " + std::to_string(rt::Time::frameNumber()));
    co_await rt::Delay{0.5f};
    log.push_back("after 0.5s at frame " + std::to_string(rt::Time::frameNumber()));
}

TEST_F(RoutineTest, RunsToFirstWaitAtOnceThenFollowsTheClock) {
    auto h = host->StartRoutine(Steps(log));
    EXPECT_EQ(log, (std::vector<std::string>{"start"}));
    EXPECT_TRUE(h.IsRunning());
    engine.Frame();  // frame 1
    EXPECT_EQ(log.back(), "frame 1");
    engine.RunFrames(4);  // time 0.5: 0.1 + 0.5 = 0.6 not reached
    EXPECT_EQ(log.size(), 2u);
    engine.Frame();  // frame 6, time 0.6
    EXPECT_EQ(log.back(), "after 0.5s at frame 6");
    EXPECT_FALSE(h.IsRunning());
}

rt::Routine WaitLong(bool& resumed) {
    co_await rt::Delay{5};
    resumed = true;
}

TEST_F(RoutineTest, HostDestroyedMidWaitEndsTheRoutineWithoutResuming) {
    bool resumed = false;
    auto h = host->StartRoutine(WaitLong(resumed));
    engine.Frame();
    // Destruction is deferred, so the routine ends in the frame that follows and not in this call.
    engine.scene().Destroy(&host->object());
    engine.Frame();
    EXPECT_FALSE(h.IsRunning());
    // 100 frames are 10 s, twice the 5 s wait, so a routine still scheduled would have resumed by
    // now.
    engine.RunFrames(100);
    EXPECT_FALSE(resumed);
}

TEST_F(RoutineTest, DeactivatingTheHostStopsItsRoutines) {
    bool resumed = false;
    auto h = host->StartRoutine(WaitLong(resumed));
    host->object().SetActive(false);
    EXPECT_FALSE(h.IsRunning());
    // Deactivation ended the routine for good: reactivating the object does not bring it back,
    // even after the wait would have run out.
    host->object().SetActive(true);
    engine.RunFrames(100);
    EXPECT_FALSE(resumed);
}

TEST_F(RoutineTest, StartOnInactiveObjectIsAnError) {
    host->object().SetActive(false);
    int before = rt::Log::ErrorCount();
    bool resumed = false;
    auto h = host->StartRoutine(WaitLong(resumed));
    // Nothing is thrown: the caller gets a handle that is not running, and one error goes to the
    // log.
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(rt::Log::ErrorCount(), before + 1);
}

rt::Routine Child(std::vector<std::string>& log) {
    log.push_back("child start");
    co_await rt::Delay{0.2f};
    log.push_back("child end");
}

rt::Routine Parent(std::vector<std::string>& log) {
    log.push_back("parent start");
    // The child runs at once to its own first wait, which is why both start entries are there
    // before any frame.
    co_await Child(log);
    log.push_back("parent end at " + std::to_string(rt::Time::frameNumber()));
}

TEST_F(RoutineTest, AwaitingARoutineContinuesWhenItEnds) {
    host->StartRoutine(Parent(log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    engine.RunFrames(3);  // time 0.3 >= 0.2
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2], "child end");
    EXPECT_EQ(log[3], "parent end at 2") << "the parent resumes in the frame the child ends";
}

rt::Routine Throws(std::vector<std::string>& log) {
    log.push_back("before");
    // The wait moves the throw out of StartRoutine and into the frame loop, where the engine has
    // to catch it.
    co_await rt::NextFrame{};
    throw std::runtime_error("routine failed");
}

TEST_F(RoutineTest, ExceptionIsLoggedAndEndsOnlyThatRoutine) {
    int before = rt::Log::ErrorCount();
    auto bad = host->StartRoutine(Throws(log));
    auto good = host->StartRoutine(Steps(log));
    engine.Frame();
    EXPECT_FALSE(bad.IsRunning());
    // Both routines resume in frame 1; this one is then inside its 0.5 s wait and so still
    // running.
    EXPECT_TRUE(good.IsRunning());
    EXPECT_EQ(rt::Log::ErrorCount(), before + 1);
}

rt::Routine Until(bool& flag, bool& passed) {
    // The predicate captures by reference, so a change the test makes between frames is seen at
    // the next check.
    co_await rt::Until{[&] { return flag; }};
    passed = true;
}

TEST_F(RoutineTest, WaitUntilChecksEveryFrameAndSkipsWhenAlreadyTrue) {
    bool flag = false, passed = false;
    host->StartRoutine(Until(flag, passed));
    engine.RunFrames(3);
    EXPECT_FALSE(passed);
    flag = true;
    engine.Frame();
    EXPECT_TRUE(passed);
    bool passed2 = false;
    host->StartRoutine(Until(flag, passed2));
    EXPECT_TRUE(passed2) << "a predicate that already holds does not wait";
}

rt::Routine FixedAndEnd(std::vector<std::string>& log) {
    co_await rt::NextFixedStep{};
    log.push_back(rt::Time::inFixedStep() ? "fixed" : "not fixed");
    co_await rt::EndOfFrame{};
    log.push_back("end of frame " + std::to_string(rt::Time::frameNumber()));
}

TEST_F(RoutineTest, FixedUpdateAndEndOfFrameWaits) {
    host->StartRoutine(FixedAndEnd(log));
    engine.Frame();
    // A 0.1 s frame contains fixed steps and has its own end, so both waits finish within frame 1.
    EXPECT_EQ(log, (std::vector<std::string>{"fixed", "end of frame 1"}));
}

rt::Routine Realtime(bool& done) {
    co_await rt::RealDelay{0.3f};
    done = true;
}

TEST_F(RoutineTest, ScaledAndRealtimeWaitsDifferUnderTimeScale) {
    bool scaledDone = false, realDone = false;
    rt::Time::SetScale(0.5f);
    host->StartRoutine(WaitLong(scaledDone));  // 5 scaled seconds = 10 frames of 0.1 at half speed
    host->StartRoutine(Realtime(realDone));
    // Four frames are 0.4 s of real time, past the 0.3 s wait, but only 0.2 s of scaled time.
    engine.RunFrames(4);
    EXPECT_TRUE(realDone);
    // Each frame adds 0.05 scaled seconds: after 99 frames the scaled time is 4.95, just short of
    // 5, and two more frames pass it.
    engine.RunFrames(95);
    EXPECT_FALSE(scaledDone);
    engine.RunFrames(2);
    EXPECT_TRUE(scaledDone);
}

TEST_F(RoutineTest, StopRoutineFromItsOwnBody) {
    struct SelfStopper : rt::Component {
        rt::RoutineHandle handle;
        int runs = 0;
        rt::Routine Loop() {
            for (;;) {
                ++runs;
                // The first run happens inside StartRoutine, the second in frame 1 and the third
                // in frame 2. The loop has no other exit, so a count that stays at 3 shows that
                // the stop worked from within the running body.
                if (runs == 3) StopAllRoutines();
                co_await rt::NextFrame{};
            }
        }
    };
    auto* s = engine.scene().CreateObject("S")->AddComponent<SelfStopper>();
    s->handle = s->StartRoutine(s->Loop());
    engine.RunFrames(10);
    EXPECT_EQ(s->runs, 3);
    EXPECT_FALSE(s->handle.IsRunning());
}

}  // namespace
