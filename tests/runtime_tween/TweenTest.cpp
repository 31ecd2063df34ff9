/*
 * Checks the timing, control and callback rules of single tweens by calling the tween system's
 * passes by hand instead of running frames, so each test picks its exact deltas. Tweens made by
 * the fixture's helpers move a shared float and log their callbacks in order, and most checks
 * compare that float and log after a known amount of time. Tests that loop over cases build a
 * fresh engine for each one, so that no tween is left over from the case before. The last test
 * runs with no engine at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/app/Engine.h"
#include "runtime/log/Log.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/tween/Tweens.h"

namespace {

using rt::Ease;
using rt::RepeatKind;

// The engine driven directly: one call is one pass, with exact deltas.
class TweenTest : public ::testing::Test {
  protected:
    // Passes the same delta as scaled and as real time. Tweens on the fixed-step clock do not move
    // here; they need OnFixedStep.
    void Frame(float dt) { tweens.OnFrame(dt, dt); }
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // Linear, so expected values are plain proportions of the time played. The start is whatever
    // value holds when the tween starts, not when it is made.
    rt::Tween Value(float end, float duration) {
        return rt::Tweens::To([this] { return value; },
                              [this](float v) {
                                  value = v;
                                  ++sets;
                              },
                              end, duration)
            .Ease(Ease::Linear);
    }
    // Takes the handle by copy, yet the callbacks land on the same tween, since a handle only
    // refers to it. The step entry includes the value, so the log shows what was set before the
    // callback ran.
    rt::Tween Recorded(rt::Tween t) {
        return t.OnStart([this] { events.push_back("start"); })
            .OnLoopDone([this] { events.push_back("step " + std::to_string(value)); })
            .OnDone([this] { events.push_back("complete"); })
            .OnKilled([this] { events.push_back("kill"); });
    }

    // Tweens belong to a run; the pass is driven by hand.
    rt::Engine engine;
    rt::TweenEngine& tweens = engine.AddSystem(std::make_unique<rt::TweenEngine>());
    float value = 0;
    int sets = 0;
    std::vector<std::string> events;
};

TEST_F(TweenTest, RunsToTheEndThenIsKilled) {
    auto t = Recorded(Value(10, 1));
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_EQ(sets, 0) << "nothing happens before the first pass";
    Frame(0.5f);
    EXPECT_FLOAT_EQ(value, 5);
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.5f);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(events, (std::vector<std::string>{"start", "step 10.000000", "complete", "kill"}));
    int setsAtEnd = sets;
    Frames(3, 0.5f);
    EXPECT_EQ(sets, setsAtEnd);
    // Controls on a finished tween must be harmless, because callers may hold a handle long after
    // the tween has gone.
    t.Restart();
    t.Complete();
    Frame(0.5f);
    EXPECT_EQ(sets, setsAtEnd) << "a finished tween ignores controls";
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    rt::Tweens::To([this] { return value; }, [this](float v) { value = v; }, 1, 1);
    Frame(0.5f);
    // OutQuad at half time gives 1 - (1 - 0.5)² = 0.75, where linear would give 0.5.
    EXPECT_FLOAT_EQ(value, 0.75f);
}

// Some easings are worked out inside the tween rather than by EaseValue; every easing must
// set exactly the floats EaseValue gives (linear progress stays unrounded), at the ends and
// all the way between.
TEST_F(TweenTest, EveryEasingSetsExactlyWhatEaseValueGives) {
    // The step does not divide the duration, so progress lands on uneven fractions. The 41st pass
    // is the first to go past 0.7 s.
    const float start = 0.25f, end = -3.5f, duration = 0.7f, dt = 0.0173f;
    // Walks the enum by number, so it covers what is declared from Linear up to OutBounce; an
    // easing added after OutBounce needs a new upper limit here.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::OutBounce); ++e) {
        const auto ease = static_cast<Ease>(e);
        SCOPED_TRACE(e);
        rt::Engine run;
        rt::TweenEngine& engine = run.AddSystem(std::make_unique<rt::TweenEngine>());
        float v = start;
        rt::Tweens::To([&] { return v; }, [&](float x) { v = x; }, end, duration).Ease(ease);
        // Time is summed in double and narrowed to float only for EaseValue. The comparison below
        // is exact, so rounding at another point could change the last bit and fail it.
        double total = 0;
        // Runs on for 0.1 s past the end, so the final value must also stay put once the tween is
        // over.
        while (total < duration + 0.1) {
            engine.OnFrame(dt, dt);
            total += dt;
            const double t = std::min(total / duration, 1.0);
            const double eased =
                ease == Ease::Linear ? t : rt::EaseValue(ease, static_cast<float>(t));
            ASSERT_EQ(v, static_cast<float>(start + (end - start) * eased)) << "at " << total;
        }
    }
}

// One row of the loop table. For BackAndForth, loops counts halves, so there and back is 2; steps
// is the number of OnLoopDone calls expected by the time in at.
struct LoopCase {
    const char* name;
    RepeatKind type;
    int loops;
    float at;  // seconds played
    float expected;
    int steps;
    bool complete;
};

// 0 → 1 over 0.2 s, linear.
const LoopCase kLoopCases[] = {
    {"back-and-forth mid first half", RepeatKind::BackAndForth, 8, 0.1f, 0.5f, 0, false},
    {"back-and-forth end of first half", RepeatKind::BackAndForth, 8, 0.2f, 1, 1, false},
    {"back-and-forth on the way back", RepeatKind::BackAndForth, 8, 0.3f, 0.5f, 1, false},
    {"back-and-forth back at start", RepeatKind::BackAndForth, 8, 0.4f, 0, 2, false},
    {"back-and-forth five halves", RepeatKind::BackAndForth, 8, 1.0f, 1, 5, false},
    {"back-and-forth even count ends at start", RepeatKind::BackAndForth, 8, 1.6f, 0, 8, true},
    {"back-and-forth odd count ends at end", RepeatKind::BackAndForth, 3, 0.6f, 1, 3, true},
    {"restart mid loop", RepeatKind::Restart, 3, 0.3f, 0.5f, 1, false},
    {"restart at a boundary jumps to start", RepeatKind::Restart, 3, 0.4f, 0, 2, false},
    {"restart ends at end", RepeatKind::Restart, 3, 0.6f, 1, 3, true},
    {"restart past the end", RepeatKind::Restart, 3, 5.0f, 1, 3, true},
};

TEST_F(TweenTest, LoopsLandOnTheRightValueInOneBigStepOrManySmallOnes) {
    for (const LoopCase& c : kLoopCases) {
        // The value is only a flag: 1 plays the whole time in a single pass, which may cross
        // several loops, and 0 uses small passes.
        for (int steps : {1, 0}) {  // one frame for the whole time, or 0.02 s frames
            SCOPED_TRACE(std::string(c.name) + (steps ? " (one frame)" : " (small frames)"));
            rt::Engine run;
            rt::TweenEngine& engine = run.AddSystem(std::make_unique<rt::TweenEngine>());
            float v = 0;
            int stepCount = 0, completeCount = 0;
            std::vector<float> atSteps;
            auto t = rt::Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1, 0.2f)
                         .Ease(Ease::Linear)
                         .Repeat(c.loops, c.type)
                         .OnLoopDone([&] {
                             ++stepCount;
                             atSteps.push_back(v);
                         })
                         .OnDone([&] { ++completeCount; });
            if (steps) {
                engine.OnFrame(c.at, c.at);
            } else {
                // Rounds to the nearest count. The float division can come out a hair under a
                // whole number, and plain truncation would then lose a frame.
                int n = static_cast<int>(c.at / 0.02f + 0.5f);
                for (int i = 0; i < n; ++i) engine.OnFrame(0.02f, 0.02f);
            }
            EXPECT_NEAR(v, c.expected, 1e-4);
            EXPECT_EQ(stepCount, c.steps);
            EXPECT_EQ(completeCount, c.complete ? 1 : 0);
            EXPECT_EQ(t.IsComplete(), c.complete);
            // Each step callback sees the value its loop ended on.
            for (std::size_t i = 0; i < atSteps.size(); ++i) {
                // Back-and-forth loops end in turn at 1, 0, 1 and so on, while Restart loops end
                // at 1 each time. At a restart boundary the callback still sees 1, although the
                // value shown after the pass is 0.
                float end = c.type == RepeatKind::BackAndForth && i % 2 == 1 ? 0.0f : 1.0f;
                EXPECT_NEAR(atSteps[i], end, 1e-4) << "step " << i;
            }
        }
    }
}

// Clock drift: a frame that ends within a hundred-thousandth of a second of the delay's end
// starts the tween, and one that ends that close to its end finishes it, with exact end
// values, whatever the size of the steps before.
TEST_F(TweenTest, StepsLandingJustShortOfTheDelayOrTheEndCountAsReachingThem) {
    struct Case {
        const char* name;
        std::vector<float> frames;
        std::vector<std::string> expected;  // events and values after every frame
    };
    // Lies inside the allowed hundred-thousandth of a second. Over a 0.5 s tween it is a progress
    // error of only 0.000008, which the four printed decimals do not show.
    const float justShort = 4e-6f;
    // In the last case the passes end at 0.2, 0.5, 0.7 and 0.8 s. The first is still inside the
    // delay and logs nothing; the next ones have played 0.25 and 0.45 s, giving 0.5 and 0.9, and
    // the last goes past the end.
    const Case cases[] = {
        {"delay end, then the end",
         {0.25f - justShort, 0.25f, 0.25f},
         {"start", "set 0.0000", "set 0.5000", "set 1.0000", "step", "complete", "kill"}},
        {"one step from just short of the delay end to just short of the end",
         {0.25f - justShort, 0.5f},
         {"start", "set 0.0000", "set 1.0000", "step", "complete", "kill"}},
        {"well short of both",
         {0.2f, 0.3f, 0.2f, 0.1f},
         {"start", "set 0.5000", "set 0.9000", "set 1.0000", "step", "complete", "kill"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::Engine run;
        rt::TweenEngine& engine = run.AddSystem(std::make_unique<rt::TweenEngine>());
        // Starts outside the range the tween can set, so a setter that was not called cannot look
        // like a correct result.
        float v = -1;
        std::vector<std::string> seen;
        // The inner lambda copies what, because note's own parameter is gone by the time the
        // callback runs; the text it points to is a literal and stays valid.
        auto note = [&](const char* what) { return [&seen, what] { seen.push_back(what); }; };
        rt::Tweens::To([&] { return 0.0f; },
                       [&](float x) {
                           v = x;
                           char text[32];
                           std::snprintf(text, sizeof text, "set %.4f", x);
                           seen.push_back(text);
                       },
                       1, 0.5f)
            .Ease(Ease::Linear)
            .SetDelay(0.25f)
            .OnStart(note("start"))
            .OnLoopDone(note("step"))
            .OnDone(note("complete"))
            .OnKilled(note("kill"));
        for (float dt : c.frames) engine.OnFrame(dt, dt);
        EXPECT_EQ(seen, c.expected);
        // Exact on purpose: 0.999992 would print as 1.0000 above, so only this line proves that
        // the end value was not merely approached.
        EXPECT_EQ(v, 1.0f);
    }
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    auto t = Value(1, 0.5f).Repeat(-1, RepeatKind::BackAndForth);
    // 100 passes of 0.25 s are 25 s, which is 50 halves of 0.5 s.
    Frames(100, 0.25f);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_EQ(t.CompletedLoops(), 50);
    EXPECT_TRUE(std::isinf(t.Duration()));
    // With false the length of a single loop is returned, which is finite even when the total is
    // not.
    EXPECT_FLOAT_EQ(t.Duration(false), 0.5f);
    t.Complete();
    EXPECT_TRUE(t.IsActive()) << "an endless tween has no end to jump to";
    t.Kill();
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayIsOver) {
    auto t = Recorded(Value(10, 1)).SetDelay(0.5f);
    Frame(0.25f);
    EXPECT_EQ(sets, 0);
    EXPECT_TRUE(events.empty()) << "OnStart waits for the delay";
    value = 4;  // changed by someone else while the tween waits
    // The delay ends exactly with this pass, so the tween starts with no play time and sets its
    // start value, 4.
    Frame(0.25f);
    EXPECT_EQ(events, std::vector<std::string>{"start"});
    EXPECT_FLOAT_EQ(value, 4);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(value, 7) << "from 4, half way to 10";
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.5f) << "the delay is not play time";
}

TEST_F(TweenTest, NewestOfSeveralTweensOnOnePropertyWins) {
    Value(10, 1);
    Frame(0.5f);  // value 5
    // Both tweens now write value in each pass, in the order they were made, so the later one's
    // write is what remains.
    Value(0, 1);  // like a second move started while the first runs
    Frame(0.1f);
    // The first sets 6; the second starts from that and goes a tenth of the way to 0.
    EXPECT_NEAR(value, 5.4f, 1e-4);
    // The second has played 0.5 s from its own start of 6, so it shows 3. The first writes its
    // final 10 earlier in the same pass and is overwritten.
    Frame(0.4f);
    EXPECT_NEAR(value, 3.0f, 1e-4) << "the first finished at 10, the second shows";
    Frame(0.5f);
    EXPECT_NEAR(value, 0, 1e-4);
}

TEST_F(TweenTest, TweenMadeDuringAPassStartsWithTheNextOne) {
    std::vector<float> seen;
    // The callback adds a tween while the pass is still going through the existing ones, so the
    // system has to accept additions at that moment.
    Value(1, 0.5f).OnDone([&] {
        rt::Tweens::To([] { return 0.0f; }, [&](float v) { seen.push_back(v); }, 10, 1)
            .Ease(Ease::Linear);
    });
    Frame(0.5f);
    EXPECT_TRUE(seen.empty()) << "made in this pass: not advanced by it";
    Frame(0.1f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0], 1, 1e-4) << "advanced by the full delta of its first pass";
}

TEST_F(TweenTest, EachTweenClockKeepsItsOwnTime) {
    float normal = 0, unscaled = 0, fixed = 0;
    // The lambdas capture v by reference, which leads to the caller's variable and not to make's
    // parameter, so they stay valid after make returns.
    auto make = [](float& v) {
        return rt::Tweens::To([&v] { return v; }, [&v](float x) { v = x; }, 1, 1)
            .Ease(Ease::Linear);
    };
    make(normal);
    make(unscaled).RunOnRealTime(true);
    make(fixed).RunOn(rt::TweenClock::FixedStep);
    // The first delta is scaled time and the second real time; only the tween switched to real
    // time follows the second.
    tweens.OnFrame(0, 0.1f);  // time scale 0
    EXPECT_FLOAT_EQ(normal, 0);
    EXPECT_FLOAT_EQ(unscaled, 0.1f);
    EXPECT_FLOAT_EQ(fixed, 0) << "frame passes leave fixed tweens alone";
    tweens.OnFixedStep(0.02f);
    tweens.OnFixedStep(0.02f);
    EXPECT_FLOAT_EQ(fixed, 0.04f);
    EXPECT_FLOAT_EQ(unscaled, 0.1f) << "fixed steps leave frame tweens alone";
}

TEST_F(TweenTest, ChangingTheClockOfARunningTweenMovesItToThatClock) {
    auto t = Value(1, 1);
    Frame(0.1f);
    // The time already played is kept across the switch: the frame pass that follows changes
    // nothing, and a fixed step of 0.02 continues from 0.1 to 0.12.
    t.RunOn(rt::TweenClock::FixedStep);
    Frame(0.1f);
    EXPECT_FLOAT_EQ(value, 0.1f);
    tweens.OnFixedStep(0.02f);
    EXPECT_FLOAT_EQ(value, 0.12f);
}

TEST_F(TweenTest, PausePlayRewindRestart) {
    auto t = Value(10, 1);
    Frame(0.3f);
    // The 0.3 s that pass while it is paused are not made up later: after Play, another 0.2 s
    // gives 5, not 8.
    t.Pause();
    Frame(0.3f);
    EXPECT_FLOAT_EQ(value, 3);
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    Frame(0.2f);
    EXPECT_FLOAT_EQ(value, 5);
    t.Rewind();
    EXPECT_FLOAT_EQ(value, 0) << "rewinding shows the start";
    EXPECT_FALSE(t.IsPlaying());
    Frame(0.2f);
    EXPECT_FLOAT_EQ(value, 0);
    value = 100;  // the start value was captured once and is kept
    // Replays from the captured start of 0. Reading the start again would begin at 100 and give 64
    // after 0.4 s.
    t.Restart();
    Frame(0.4f);
    EXPECT_FLOAT_EQ(value, 4);
    // Moves the value on to 6 so that the jump back to 0 made by the next Restart can be seen.
    Frame(0.2f);
    t.Restart();
    EXPECT_FLOAT_EQ(value, 0) << "restarting shows the start";
    EXPECT_TRUE(t.IsPlaying());
}

TEST_F(TweenTest, CompleteJumpsToTheEndAndRunsOnlyOnComplete) {
    auto t = Recorded(Value(10, 1)).Repeat(3, RepeatKind::BackAndForth);
    Frame(0.5f);
    // Drops the start entry logged by the pass above, leaving only what Complete itself causes.
    events.clear();
    t.Complete();
    EXPECT_FLOAT_EQ(value, 10) << "three halves end at the end";
    // The loops that were skipped log no step: a plain Complete jumps straight to the end.
    EXPECT_EQ(events, (std::vector<std::string>{"complete", "kill"}));
    EXPECT_TRUE(t.IsComplete());

    value = 0;
    auto evenBackAndForth = Value(10, 1).Repeat(2, RepeatKind::BackAndForth);
    Frame(0.5f);
    // With true the kill first jumps to the end value. For an even number of halves that is the
    // start, 0, and not 10.
    evenBackAndForth.Kill(true);
    EXPECT_FLOAT_EQ(value, 0) << "two halves end back at the start";

    auto neverStarted = Recorded(Value(7, 1));
    events.clear();
    // The tween has had no pass yet, so it still has to start here. True also runs the start and
    // step callbacks that a plain Complete leaves out.
    neverStarted.Complete(true);
    EXPECT_FLOAT_EQ(value, 7);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "step 7.000000", "complete", "kill"}))
        << "with callbacks, as if played to the end at once";
}

TEST_F(TweenTest, KillRunsOnKilledButNotOnDone) {
    auto t = Recorded(Value(10, 1));
    Frame(0.5f);
    t.Kill();
    EXPECT_EQ(events, (std::vector<std::string>{"start", "kill"}));
    EXPECT_FALSE(t.IsComplete());
    Frame(0.5f);
    // The value stays where the kill left it; it neither goes on nor snaps to an end.
    EXPECT_FLOAT_EQ(value, 5);
}

TEST_F(TweenTest, KillingItselfInsideItsCallbacksStopsAtOnce) {
    rt::Tween t = Value(10, 1);
    int kills = 0;
    t.OnUpdate([&] {
         // Reached in the second of the five passes, so the remaining three must leave value at 2
         // and not run the kill callback again.
         if (value >= 2) t.Kill();
     }).OnKilled([&] { ++kills; });
    Frames(5, 0.1f);
    EXPECT_FLOAT_EQ(value, 2);
    EXPECT_EQ(kills, 1);

    // A big step over several loops stops at the loop whose callback killed it.
    int steps = 0;
    rt::Tween looping = Value(1, 0.1f).Repeat(10);
    looping.OnLoopDone([&] {
        if (++steps == 2) looping.Kill();
    });
    // 0.55 s covers five whole loops of 0.1 s in a single pass. The second callback kills the
    // tween, so the other loops that were due must not be played.
    Frame(0.55f);
    EXPECT_EQ(steps, 2);
    EXPECT_FLOAT_EQ(value, 1) << "left at the end of the loop that killed it";
}

TEST_F(TweenTest, ControlsFromItsOwnCallbacksTakeEffectAfterTheUpdate) {
    rt::Tween t = Recorded(Value(10, 1));
    // The request comes while the tween is updating at value 1, and is carried out when that
    // update is over. It logs no step, just like a Complete called from outside.
    t.OnUpdate([&] { t.Complete(); });
    Frame(0.1f);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "complete", "kill"}));

    value = 0;
    rt::Tween r = Value(10, 1);
    int restarts = 0;
    r.OnLoopDone([&] {
        // Restarts only the first time. Without the counter the tween would ask for a restart at
        // each end and could not complete.
        if (restarts++ == 0) r.Restart();
    });
    Frame(1);
    EXPECT_FLOAT_EQ(value, 0) << "a restart asked for at the last step replays the tween";
    EXPECT_FALSE(r.IsComplete());
    Frame(0.5f);
    EXPECT_FLOAT_EQ(value, 5);
    Frame(0.5f);
    EXPECT_TRUE(r.IsComplete());
    // The callback ran at the end of both plays, and only the first run asked for a restart.
    EXPECT_EQ(restarts, 2);
}

TEST_F(TweenTest, CallbackMayReplaceItself) {
    rt::Tween t = Value(1, 1);
    std::vector<int> calls;
    t.OnUpdate([&] {
        calls.push_back(1);
        // Replaces the callback while it is still running, so the running one must stay intact
        // until it returns. The new one takes over from the next pass, hence 1, 2, 2.
        t.OnUpdate([&] { calls.push_back(2); });
    });
    Frames(3, 0.1f);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST_F(TweenTest, CallbackHoldingItsOwnHandleDoesNotKeepTheTweenAlive) {
    // A weak pointer watches the tween's core without keeping it alive, so it shows when the last
    // real owner lets go.
    std::weak_ptr<rt::detail::TweenCore> watch;
    {
        rt::Tween t = Value(1, 0.1f);
        // Stores a handle to the tween inside the tween itself. If that copy kept the core alive
        // for good, the two would hold each other and the core would not be freed.
        t.OnDone([t] { (void)t.IsActive(); });
        watch = t.core();
    }
    // The local handle is gone by now, but the tween has not finished, so the core must still be
    // there.
    EXPECT_FALSE(watch.expired());
    Frame(0.1f);
    EXPECT_TRUE(watch.expired()) << "finished and dropped at the end of the pass";
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    value = 3;
    // The end of 5 is added to the start when the tween begins, giving 3 + 5 = 8.
    Value(5, 1).Relative();
    Frame(1);
    EXPECT_FLOAT_EQ(value, 8);
}

TEST_F(TweenTest, ExceptionInASetterIsLoggedAndKillsOnlyThatTween) {
    // Output is off because the error is expected; errors are still counted.
    rt::Log::SetOutputEnabled(false);
    // The counter is shared by the whole program, so only the difference is compared.
    int before = rt::Log::ErrorCount();
    auto bad = rt::Tweens::To([] { return 0.0f; },
                              [](float) { throw std::runtime_error("broken setter"); }, 1, 1);
    // Made after the broken one and so updated after it in the same pass. Reaching 5 proves that
    // the exception did not cut the pass short.
    Value(10, 1);
    Frame(0.5f);
    rt::Log::SetOutputEnabled(true);
    EXPECT_EQ(rt::Log::ErrorCount(), before + 1);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_FLOAT_EQ(value, 5);
}

TEST_F(TweenTest, KillAllAndInertHandles) {
    auto a = Value(1, 1);
    auto b = Value(1, 1).RunOn(rt::TweenClock::FixedStep);
    Frame(0.1f);
    EXPECT_EQ(tweens.ActiveCount(), 2u);
    // Counts tweens of both clocks, the frame one and the fixed-step one.
    EXPECT_EQ(rt::Tweens::KillAll(), 2);
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());

    // A default handle refers to no tween. The chained calls must still return a handle, so that
    // code which sets up a tween need not check for one first.
    rt::Tween none;
    none.Repeat(3).Pause().Play();
    none.Complete();
    none.Kill();
    EXPECT_FALSE(none.IsActive());
    EXPECT_FLOAT_EQ(none.Elapsed(), 0);
}

// A plain test without the fixture, because the fixture would create the very engine that has to
// be absent here.
TEST(TweenWithoutEngineTest, LogsAnErrorAndDoesNothing) {
    rt::Log::SetOutputEnabled(false);
    int before = rt::Log::ErrorCount();
    float v = 0;
    auto t = rt::Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1, 1);
    rt::Log::SetOutputEnabled(true);
    EXPECT_EQ(rt::Log::ErrorCount(), before + 1);
    EXPECT_FALSE(t.IsActive());
    // The handle given back without an engine takes callbacks and controls like any other, and the
    // setter is not run, so v keeps its 0.
    t.OnDone([] {}).Complete();
    EXPECT_FLOAT_EQ(v, 0);
}

}  // namespace
