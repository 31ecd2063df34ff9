/*
 * Plays tween sequences in chosen time steps and checks values, callback order and durations.
 * Tweens made through the static rt::Tweens are advanced by the TweenEngine that the test added to
 * its engine. In the fixture's tests Frame(dt) drives that pass by hand, while the clock test runs
 * whole engine frames. Tweens mostly move one float through a getter and a setter, and callbacks
 * append to a list, so a wrong order shows up as a wrong number or a wrong list. A tween reads its
 * start value when it starts, so each one goes on from where the one before it ended.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/app/Engine.h"
#include "runtime/log/Log.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/tween/Tweens.h"

namespace {

using rt::Ease;
using rt::RepeatKind;

class SequenceTest : public ::testing::Test {
  protected:
    void Frame(float dt) { tweens.OnFrame(dt, dt); }
    // Linear easing makes the value follow time exactly, so expected numbers can be worked out by
    // hand: a quarter of the way from 0 to 1 is 0.25.
    rt::Tween X(float end, float duration) {
        return rt::Tweens::To([this] { return x; }, [this](float v) { x = v; }, end, duration)
            .Ease(Ease::Linear);
    }
    // The callback keeps its own copy of the text but points to the fixture, so it must not run
    // after the fixture is gone.
    std::function<void()> Note(std::string what) {
        return [this, what] { events.push_back(what); };
    }

    // Tweens belong to a run; the pass is driven by hand.
    rt::Engine engine;
    // Must stay below engine, since members are built in the order of declaration and this
    // initialiser uses it.
    rt::TweenEngine& tweens = engine.AddSystem(std::make_unique<rt::TweenEngine>());
    float x = 0;
    std::vector<std::string> events;
};

// On the engine's simulated clock: 0.1 s frames.
TEST(SequenceClockTest, CallbackBetweenTwoTweensRunsWhenTimePassesTheirBoundary) {
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.1)};
    engine.AddSystem(std::make_unique<rt::TweenEngine>());
    float x = 0;
    std::vector<std::string> events;
    auto move = [&](float end, float d) {
        return rt::Tweens::To([&] { return x; }, [&](float v) { x = v; }, end, d)
            .Ease(Ease::Linear);
    };
    auto seq = rt::Tweens::Sequence()
                   .Append(move(1, 0.3f).OnDone([&] { events.push_back("A done"); }))
                   .AppendCall([&] {
                       events.push_back("callback at " + std::to_string(rt::Time::frameNumber()));
                   })
                   .Append(move(3, 0.2f))
                   .OnDone([&] { events.push_back("sequence done"); });
    // The callback takes no time, so only 0.3 + 0.2 count.
    EXPECT_FLOAT_EQ(seq.Duration(), 0.5f);
    // Two frames reach 0.2 s, which is 0.2 / 0.3 of the first tween.
    engine.RunFrames(2);
    EXPECT_TRUE(events.empty());
    EXPECT_NEAR(x, 2.0f / 3, 1e-5);
    engine.Frame();  // time 0.3
    EXPECT_EQ(events, (std::vector<std::string>{"A done", "callback at 3"}));
    EXPECT_NEAR(x, 1, 1e-5);
    engine.Frame();
    EXPECT_NEAR(x, 2, 1e-5) << "B started from where A ended";
    engine.Frame();
    EXPECT_NEAR(x, 3, 1e-5);
    EXPECT_EQ(events.back(), "sequence done");
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, LayoutOfAppendJoinInsertPrependAndIntervals) {
    float joined = 0, inserted = 0;
    auto to = [](float& v, float end, float d) {
        return rt::Tweens::To([&v] { return v; }, [&v](float n) { v = n; }, end, d)
            .Ease(Ease::Linear);
    };
    auto seq = rt::Tweens::Sequence();
    seq.Append(X(1, 0.3f));         // 0.0 - 0.3
    seq.Append(X(2, 0.2f));         // 0.3 - 0.5
    seq.Join(to(joined, 1, 0.4f));  // with the last appended: 0.3 - 0.7
    EXPECT_FLOAT_EQ(seq.Duration(), 0.7f);
    seq.AppendGap(0.3f);  // to 1.0
    // A callback placed at a set time does not move the append position or the duration; the tween
    // inserted next ends at 1.1, past the old end of 1.0, and so lengthens the whole.
    seq.InsertCall(0.25f, Note("at 0.25"));
    seq.Insert(0.9f, to(inserted, 1, 0.2f));  // 0.9 - 1.1
    EXPECT_FLOAT_EQ(seq.Duration(), 1.1f);
    seq.PrependGap(0.1f);       // everything 0.1 later
    seq.Prepend(X(-1, 0.1f));   // 0.0 - 0.1, everything 0.1 later again
    // The two prepends moved everything by 0.2: the tweens of x now run at 0 - 0.1, 0.2 - 0.5 and
    // 0.5 - 0.7, the joined one at 0.5 - 0.9 and the inserted one at 1.1 - 1.3.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.3f);

    Frame(0.1f);
    EXPECT_NEAR(x, -1, 1e-5);
    Frame(0.3f);  // 0.4: in the first appended tween (from 0.2)
    EXPECT_TRUE(events.empty());
    // The tween starts from the -1 left by the prepended one, so 0.2 into its 0.3 it has covered
    // two thirds of the way to 1, about 0.33.
    EXPECT_NEAR(x, -1 + 2 * 0.2f / 0.3f, 1e-5);
    Frame(0.05f);  // 0.45 = 0.25 + 0.2
    EXPECT_EQ(events, std::vector<std::string>{"at 0.25"});
    Frame(0.25f);  // 0.7: the joined tween is 0.2 into its 0.4
    EXPECT_NEAR(joined, 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(inserted, 0);
    Frame(0.5f);  // 1.2: the inserted tween is half way
    EXPECT_NEAR(inserted, 0.5f, 1e-5);
    EXPECT_NEAR(x, 2, 1e-5);
}

TEST_F(SequenceTest, OneBigStepRunsEverythingOnTheWayInOrder) {
    auto seq = rt::Tweens::Sequence()
                   .AppendCall(Note("begin"))
                   .Append(X(1, 0.3f).OnStart(Note("A start")).OnDone(Note("A done")))
                   .AppendCall(Note("middle"))
                   .Append(X(5, 0.2f).Relative().OnStart(Note("B start")).OnDone(Note("B done")))
                   .AppendCall(Note("end"))
                   .OnDone(Note("sequence done"));
    // One step covers the whole 0.5 s, so the order has to come from the timeline and not from
    // separate frames.
    Frame(10);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "A start", "A done", "middle", "B start",
                                                "B done", "end", "sequence done"}));
    // Relative() makes 5 an offset from the start value: 1 + 5 = 6. A start read too early, at 0,
    // would give 5.
    EXPECT_NEAR(x, 6, 1e-5) << "B's start was read when it started, at A's end";
}

TEST_F(SequenceTest, TweensInASequenceAreNotPlayedOnTheirOwn) {
    auto inner = X(1, 0.2f);
    auto seq = rt::Tweens::Sequence().AppendGap(0.5f).Append(inner);
    // Only the sequence counts as active, since it drives inner itself.
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    Frame(0.3f);
    EXPECT_FLOAT_EQ(x, 0);
    EXPECT_FALSE(inner.IsComplete());
    inner.Kill();  // controls belong to the sequence
    inner.Complete();
    // At 0.6 inner is 0.1 into its 0.2, so x is 0.5; it would not be if Kill or Complete had taken
    // effect.
    Frame(0.3f);
    EXPECT_NEAR(x, 0.5f, 1e-5);
    Frame(0.1f);
    EXPECT_NEAR(x, 1, 1e-5);
    EXPECT_TRUE(inner.IsComplete());
    EXPECT_FALSE(inner.IsActive()) << "gone with its sequence";
}

TEST_F(SequenceTest, RestartLoopsReplayFromTheStart) {
    int steps = 0, completes = 0, begins = 0;
    // Repeat(2) means two plays in all, so the sequence ends at 2 s and OnLoopDone also runs for
    // the last play.
    auto seq = rt::Tweens::Sequence()
                   .AppendCall([&] { ++begins; })
                   .Append(X(1, 0.5f))
                   .Append(X(2, 0.5f))
                   .Repeat(2, RepeatKind::Restart)
                   .OnLoopDone([&] { ++steps; })
                   .OnDone([&] { ++completes; });
    Frame(0.75f);
    EXPECT_NEAR(x, 1.5f, 1e-5);
    // This lands exactly on the loop boundary at 1.0, where x shows the start of the new loop, 0,
    // and not the end of the old one, 2.
    Frame(0.25f);
    EXPECT_NEAR(x, 0, 1e-5) << "a new loop starts from the first tween's start";
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(begins, 2) << "the callback at 0 runs again";
    Frame(0.25f);
    EXPECT_NEAR(x, 0.5f, 1e-5);
    Frame(0.75f);
    EXPECT_NEAR(x, 2, 1e-5);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(completes, 1);
}

TEST_F(SequenceTest, BackAndForthLoopsPlayTheTimelineBackward) {
    int middles = 0;
    auto seq = rt::Tweens::Sequence()
                   .Append(X(1, 0.5f))
                   .AppendCall([&] { ++middles; })
                   .Append(X(2, 0.5f))
                   .Repeat(3, RepeatKind::BackAndForth);
    // 1.25 is 0.25 into the backward loop, so the timeline stands at 0.75, half way from 1 to 2.
    Frame(1.25f);
    EXPECT_NEAR(x, 1.5f, 1e-5);
    Frame(0.5f);  // 1.75
    EXPECT_NEAR(x, 0.5f, 1e-5);
    Frame(0.25f);  // 2.0: back at the start
    EXPECT_NEAR(x, 0, 1e-5);
    Frame(0.75f);  // forward again
    EXPECT_NEAR(x, 1.5f, 1e-5);
    // The callback at 0.5 is passed forward at 0.5 and 2.5 s; the backward pass at 1.5 s does not
    // count.
    EXPECT_EQ(middles, 2) << "callbacks run when passed forward only";
    Frame(1);
    EXPECT_NEAR(x, 2, 1e-5);
    EXPECT_TRUE(seq.IsComplete());
}

TEST_F(SequenceTest, CompleteSkipsInnerCallbacksUnlessAsked) {
    auto build = [&] {
        return rt::Tweens::Sequence()
            .Append(X(1, 0.5f).OnDone(Note("inner done")))
            .AppendCall(Note("callback"))
            .Append(X(4, 0.5f))
            .OnDone(Note("done"));
    };
    auto quiet = build();
    Frame(0.25f);
    // Jumps to the end values of both tweens; the sequence's own OnDone still runs, but the
    // callbacks inside it do not.
    quiet.Complete();
    EXPECT_NEAR(x, 4, 1e-5);
    EXPECT_EQ(events, std::vector<std::string>{"done"});

    // Put back so that reaching 4 again shows the second sequence moved x.
    x = 0;
    events.clear();
    auto loud = build();
    // Called before any frame has run, so even tweens that never started must run in order and
    // give their callbacks.
    loud.Complete(true);
    EXPECT_NEAR(x, 4, 1e-5);
    EXPECT_EQ(events, (std::vector<std::string>{"inner done", "callback", "done"}));
}

TEST_F(SequenceTest, RewindAndRestartShowTheStartAgain) {
    int begins = 0;
    auto seq =
        rt::Tweens::Sequence().AppendCall([&] { ++begins; }).Append(X(1, 0.5f)).Append(X(3, 0.5f));
    Frame(0.75f);
    EXPECT_NEAR(x, 2, 1e-5);
    // Rewind puts x back and leaves the sequence paused without running the callback at 0; Restart
    // plays from there, which makes the second run of begins.
    seq.Rewind();
    EXPECT_NEAR(x, 0, 1e-5);
    Frame(0.5f);
    EXPECT_NEAR(x, 0, 1e-5) << "rewound and paused";
    seq.Restart();
    Frame(0.75f);
    EXPECT_NEAR(x, 2, 1e-5);
    EXPECT_EQ(begins, 2);
}

TEST_F(SequenceTest, KilledFromItsOwnCallbackStopsWhereItIs) {
    // Declared before it is filled because the callback captures it by reference, and an auto
    // variable cannot be used in its own initialiser.
    rt::Sequence seq = rt::Tweens::Sequence();
    seq.Append(X(1, 0.2f))
        .AppendCall([&] { seq.Kill(); })
        .Append(X(5, 0.2f).OnStart(Note("B start")))
        .OnDone(Note("done"))
        .OnKilled(Note("killed"));
    // The step reaches past the end at 0.4, so the kill at 0.2 has to stop the rest of this same
    // step: B never starts and OnDone does not run.
    Frame(1);
    EXPECT_NEAR(x, 1, 1e-5);
    EXPECT_EQ(events, std::vector<std::string>{"killed"});
}

TEST_F(SequenceTest, NestedSequencesAndDelaysKeepTheirTiming) {
    auto inner = rt::Tweens::Sequence().Append(X(1, 0.2f)).AppendGap(0.1f).Append(X(2, 0.2f));
    auto outer = rt::Tweens::Sequence()
                     .Append(X(-1, 0.1f).SetDelay(0.1f))  // the delay is part of its span
                     .Append(inner)
                     .AppendCall(Note("end"));
    // The first tween takes 0.1 of delay plus 0.1 of movement, and inner takes 0.2 + 0.1 + 0.2 =
    // 0.5.
    EXPECT_FLOAT_EQ(outer.Duration(), 0.7f);
    Frame(0.15f);
    EXPECT_NEAR(x, -0.5f, 1e-5);
    // Inner began at 0.2 with x at -1, so half way to 1 is 0.
    Frame(0.15f);  // 0.3: 0.1 into inner
    EXPECT_NEAR(x, 0, 1e-5);
    Frame(0.15f);  // 0.45: inner's interval
    EXPECT_NEAR(x, 1, 1e-5);
    Frame(0.15f);  // 0.6: 0.1 into inner's second tween
    EXPECT_NEAR(x, 1.5f, 1e-5);
    Frame(0.1f);
    EXPECT_EQ(events, std::vector<std::string>{"end"});
    EXPECT_NEAR(x, 2, 1e-5);
}

TEST_F(SequenceTest, InvalidChangesAreRefusedWithAnError) {
    rt::Log::SetOutputEnabled(false);
    // The count runs on across tests, so only the difference from here is compared.
    int before = rt::Log::ErrorCount();
    auto running = X(1, 1);
    // Lets the tween start on its own, after which a sequence may no longer take it in.
    Frame(0.1f);
    auto seq = rt::Tweens::Sequence();
    seq.Append(running);      // already playing on its own
    seq.Append(seq);          // itself
    seq.Append(rt::Tween{});  // nothing
    auto other = rt::Tweens::Sequence();
    auto shared = X(1, 1);
    other.Append(shared);
    seq.Append(shared);  // already in another sequence
    // The four refused appends are the running tween, the sequence itself, the empty tween and the
    // shared one. They leave seq empty, so the next frame finishes it and the later AppendGap is
    // the fifth error.
    EXPECT_EQ(rt::Log::ErrorCount(), before + 4);
    Frame(0.1f);
    seq.AppendGap(1);  // finished by now
    rt::Log::SetOutputEnabled(true);
    EXPECT_EQ(rt::Log::ErrorCount(), before + 5);
    EXPECT_FALSE(seq.IsActive()) << "it was empty, so it finished at once";
    EXPECT_TRUE(running.IsActive());
}

TEST_F(SequenceTest, DelayedCallUpdatesThroughItsWaitAndLeavesOnCompleteFree) {
    int updates = 0;
    // The call is kept apart from OnDone, so setting OnDone does not replace it, and both run, the
    // call first.
    auto call = rt::Tweens::DelayedCall(0.5f, Note("call"))
                    .OnUpdate([&] { ++updates; })
                    .OnDone(Note("complete"));
    Frame(0.2f);
    Frame(0.2f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(updates, 2);
    Frame(0.2f);
    EXPECT_EQ(events, (std::vector<std::string>{"call", "complete"}));
}

}  // namespace
