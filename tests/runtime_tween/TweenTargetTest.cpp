/*
 * Checks how tweens behave when they belong to scene objects and components: they end with their
 * target, reach their end values through the shortcut functions, and can be awaited by routines.
 * The fixture builds an engine with a tween system and one object, and its tests move time on with
 * whole frames or, where exact deltas matter, by calling the tween system's OnFrame directly.
 * Counted tweens report into the fixture's value, sets and events, so silence can be checked as
 * well as movement. The two clock tests at the end build an engine of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/app/Engine.h"
#include "runtime/routine/Routine.h"
#include "runtime/tween/TweenDone.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/tween/TweenShortcuts.h"
#include "runtime/tween/Tweens.h"

namespace {

using rt::Ease;
using rt::RepeatKind;
using rt::Vec3;

// Gives the fade tests a colour to work on through color() and SetColor(). The alpha starts at 1,
// which the fade tests rely on when they expect a return to fully opaque.
struct Tinted : rt::Component {
    rt::Color tint{0.5f, 0.6f, 0.7f, 1};
    rt::Color color() const { return tint; }
    void SetColor(rt::Color c) { tint = c; }
};

// An empty component: routines are started on a component, and this one adds no behaviour that
// could disturb the timing.
struct Host : rt::Component {};

// The tolerance applies to each axis separately, not to the distance between the two points.
void ExpectNear(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The whole frame loop on the simulated clock: 0.1 s frames.
class TweenTargetTest : public ::testing::Test {
  protected:
    // Reads and writes the fixture's value, so two counted tweens alive together write the same
    // float. The callbacks log only completion and kill, which lets an empty events list prove a
    // silent end.
    rt::Tween Counted(rt::Object* target, float end, float duration) {
        return rt::Tweens::To([this] { return value; },
                              [this](float v) {
                                  value = v;
                                  ++sets;
                              },
                              end, duration)
            .Ease(Ease::Linear)
            .SetOwner(target)
            .OnDone([this] { events.push_back("complete"); })
            .OnKilled([this] { events.push_back("kill"); });
    }

    // The engine must stay declared before the members below, because tweens, scene and ball are
    // initialised from it in declaration order.
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.1)};
    rt::TweenEngine& tweens = engine.AddSystem(std::make_unique<rt::TweenEngine>());
    rt::Scene& scene = engine.scene();
    rt::SceneObject* ball = scene.CreateObject("Ball");
    float value = 0;
    int sets = 0;
    std::vector<std::string> events;
};

TEST_F(TweenTargetTest, DestroyedTargetKillsItsTweensSilently) {
    auto t = Counted(ball, 10, 1);
    auto move = rt::MoveXTo(ball->transform(), 5, 1);
    engine.RunFrames(2);
    scene.Destroy(ball);
    engine.Frame();  // still alive during this frame; gone at its end
    // The count is taken after the frame that follows Destroy, because the setter may still run
    // during that frame.
    const int setsBeforeDeath = sets;
    // Twenty frames are 2 s, well past the 1 s duration, so a tween that survived would have
    // completed and logged it by now.
    engine.RunFrames(20);
    EXPECT_EQ(sets, setsBeforeDeath) << "the setter is never called again";
    EXPECT_TRUE(events.empty()) << "no OnDone, no OnKilled";
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsComplete());
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTargetTest, TargetDestroyedInsideACallbackStopsTheUpdateAtOnce) {
    auto* other = scene.CreateObject("Other");
    int otherSets = 0;
    // One loop is 1 s, or ten frames. The tenth sets the end value and then runs the loop
    // callback, which destroys the owner in the middle of the tween's own update; four more loops
    // would be due otherwise.
    rt::Tweens::To([] { return 0.0f; }, [&](float) { ++otherSets; }, 1, 1)
        .SetOwner(other)
        .Repeat(5)
        .OnLoopDone([&] { scene.DestroyAtOnce(other); });
    engine.RunFrames(11);  // the first loop's end is shown, then nothing more
    EXPECT_EQ(otherSets, 10);
}

TEST_F(TweenTargetTest, SequenceHoldingADestroyedTargetIsKilledSilently) {
    auto* other = scene.CreateObject("Other");
    // The ball's move fills the first 0.5 s and the counted tween comes after it. Only the ball is
    // destroyed, at 0.2 s, so the second tween still has a living target when the whole sequence
    // goes.
    auto seq = rt::Tweens::Sequence()
                   .Append(rt::MoveXTo(ball->transform(), 5, 0.5f))
                   .Append(Counted(other, 1, 0.5f))
                   .OnDone([&] { events.push_back("sequence complete"); })
                   .OnKilled([&] { events.push_back("sequence kill"); });
    engine.RunFrames(2);
    scene.Destroy(ball);
    engine.RunFrames(20);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(sets, 0) << "the next tween never started";
    EXPECT_TRUE(events.empty());
}

TEST_F(TweenTargetTest, KillByTargetTakesItsTweensAndTheSequencesHoldingThem) {
    auto* other = scene.CreateObject("Other");
    auto mine = rt::MoveXTo(ball->transform(), 5, 1);
    auto holder = rt::Tweens::Sequence().Append(rt::MoveYTo(ball->transform(), 5, 1));
    auto theirs = rt::MoveXTo(other->transform(), 5, 1);
    // Has no owner, so a kill by target must pass it by.
    auto unbound = rt::Tweens::To([] { return 0.0f; }, [](float) {}, 1, 1);
    engine.Frame();
    // The two are the plain move and the sequence; the move inside the sequence is not counted on
    // its own.
    EXPECT_EQ(rt::Tweens::Kill(ball), 2);
    EXPECT_FALSE(mine.IsActive());
    EXPECT_FALSE(holder.IsActive());
    EXPECT_TRUE(theirs.IsActive());
    EXPECT_TRUE(unbound.IsActive());

    // No frame runs between this line and the kill, so the scale tween has not had a single pass
    // when it is asked to complete.
    rt::ScaleTo(other->transform(), 3, 1);
    // With true the tweens jump to their end values before they go, which is why position and
    // scale are checked at 5 and 3 right away.
    EXPECT_EQ(rt::KillTweens(other->transform(), true), 2) << "made a moment ago: still counts";
    ExpectNear(other->transform().position(), {5, 0, 0});
    ExpectNear(other->transform().localScale(), {3, 3, 3});
}

TEST_F(TweenTargetTest, TransformShortcutsReachTheirEndValues) {
    auto* parent = scene.CreateObject("Parent");
    // The offset keeps world and local positions apart: world x 12 under a parent at 10 is local x
    // 2, so a shortcut that mixed up the two spaces would be noticed.
    parent->transform().SetLocalPosition({10, 0, 0});
    auto* child = scene.CreateObject("Child", parent);
    rt::Transform& t = child->transform();

    rt::MoveTo(t, {12, 3, 0}, 0.5f);
    engine.RunFrames(5);
    ExpectNear(t.position(), {12, 3, 0});
    ExpectNear(t.localPosition(), {2, 3, 0});

    rt::LocalMoveTo(t, {1, 1, 0}, 0.5f);
    rt::ScaleTo(t, 2, 0.5f);
    // Linear, so two of the five frames give 370 * 0.4 = 148 degrees. Taking the short way round
    // would aim for 10 and show only 4.
    rt::RotateTo(t, 370, 0.5f).Ease(Ease::Linear);
    engine.RunFrames(2);
    EXPECT_NEAR(t.rotation(), 148, 1e-3) << "turns through every degree";
    engine.RunFrames(3);
    ExpectNear(t.localPosition(), {1, 1, 0});
    ExpectNear(t.localScale(), {2, 2, 2});
    EXPECT_NEAR(t.rotation(), 370, 1e-3);

    // Per-axis moves share the position without overwriting each other.
    rt::LocalMoveXTo(t, -4, 0.5f);
    // Ends two frames before the x move does. If the x move wrote back a whole position remembered
    // from its start, y would return to 1 in those frames.
    rt::LocalMoveYTo(t, 6, 0.3f);
    rt::MoveYTo(ball->transform(), -2, 0.3f);
    engine.RunFrames(5);
    ExpectNear(t.localPosition(), {-4, 6, 0});
    ExpectNear(ball->transform().position(), {0, -2, 0});

    // With the parent turned by 90, a local end of 45 must read as 135 in world terms.
    parent->transform().SetLocalRotation(90);
    rt::LocalRotateTo(t, 45, 0.2f);
    engine.RunFrames(2);
    EXPECT_NEAR(t.rotation(), 135, 1e-3);
}

// The shortcuts set their targets through their own setter types; a tween of the same
// property through getter and setter functions must set exactly the same floats, frame for
// frame, through back-and-forth loops, backward halves and a rewind.
TEST_F(TweenTargetTest, ShortcutsSetTheSameFloatsAsTheSameTweensThroughFunctions) {
    auto* parent = scene.CreateObject("Parent");
    // The parent's offset and its scale of 2 make world positions go through a real conversion to
    // local ones, so rounding differences between the two ways of setting would show.
    parent->transform().SetLocalPosition({1, 2, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    // Object 0 gets the shortcuts and object 1 the getter and setter functions; everything else
    // about the two must stay identical.
    rt::SceneObject* objects[2] = {scene.CreateObject("A", parent),
                                   scene.CreateObject("B", parent)};
    Tinted* tints[2];
    rt::Sequence sequences[2];
    for (int i = 0; i < 2; ++i) {
        rt::Transform& t = objects[i]->transform();
        t.SetPosition({0.3f, -0.7f, 0});
        t.SetLocalRotation(15);
        tints[i] = objects[i]->AddComponent<Tinted>();
        Tinted* tint = tints[i];
        // The lambdas copy this pointer, and tint likewise, because they run long after this loop
        // iteration's own variables are gone.
        rt::Transform* tr = &t;
        const bool shortcut = i == 0;
        auto move = shortcut ? rt::MoveTo(t, {1.7f, 0.9f, 0}, 0.37f)
                             : rt::Tweens::To([tr] { return tr->position(); },
                                              [tr](Vec3 v) { tr->SetPosition(v); },
                                              Vec3{1.7f, 0.9f, 0}, 0.37f);
        auto scale = shortcut ? rt::ScaleTo(t, 0.3f, 0.81f)
                              : rt::Tweens::To([tr] { return tr->localScale(); },
                                               [tr](Vec3 v) { tr->SetLocalScale(v); },
                                               Vec3{0.3f, 0.3f, 0.3f}, 0.81f);
        auto turn = shortcut ? rt::RotateTo(t, 290, 0.81f)
                             : rt::Tweens::To([tr] { return tr->rotation(); },
                                              [tr](float d) { tr->SetRotation(d); }, 290.0f, 0.81f);
        auto fade = shortcut ? rt::FadeTo(*tint, 0.1f, 0.81f)
                             : rt::Tweens::To([tint] { return tint->color().a; },
                                              [tint](float a) {
                                                  rt::Color c = tint->color();
                                                  c.a = a;
                                                  tint->SetColor(c);
                                              },
                                              0.1f, 0.81f);
        // Eases and Relative are applied here, after the two ways of making a tween have joined,
        // so both get the same settings. Relative makes the turn's 290 an offset: from 15 degrees
        // it heads for 305.
        sequences[i] = rt::Tweens::Sequence()
                           .Append(move.Ease(Ease::OutBack))
                           .Join(scale)
                           .Join(turn.Relative())
                           .Join(fade.Ease(Ease::InOutSine))
                           .Repeat(3, RepeatKind::BackAndForth);
    }
    // Uneven deltas, with a zero step and steps that cross a turning point. They add up to 2.1 s,
    // less than three halves of 0.81 s (2.43 s), so the sequences are still active when they are
    // rewound.
    const float steps[] = {0.013f, 0.1f, 0.05f, 0.3f, 0.37f, 0.2f, 0.0f, 0.6f, 0.45f, 0.017f};
    float lowest = 1;
    for (int round = 0; round < 2; ++round) {
        for (float dt : steps) {
            tweens.OnFrame(dt, dt);
            const rt::Transform& a = objects[0]->transform();
            const rt::Transform& b = objects[1]->transform();
            // These are exact comparisons on purpose; a tolerance would hide a setter type that
            // rounds differently.
            ASSERT_EQ(a.localPosition(), b.localPosition()) << "after " << dt;
            ASSERT_EQ(a.localScale(), b.localScale());
            ASSERT_EQ(a.localRotation(), b.localRotation());
            ASSERT_EQ(tints[0]->tint.a, tints[1]->tint.a);
            // Two fades that both stood still would also compare equal, so the lowest alpha is
            // kept to prove that they moved.
            lowest = std::min(lowest, tints[0]->tint.a);
        }
        // Rewind leaves a sequence paused, so the second round needs the Play below. The positions
        // are compared in between because rewinding itself writes the start values.
        for (auto& s : sequences) s.Rewind();
        ASSERT_EQ(objects[0]->transform().localPosition(), objects[1]->transform().localPosition());
        for (auto& s : sequences) s.Play();
    }
    EXPECT_LT(lowest, 0.2f) << "the fades did run";
}

TEST_F(TweenTargetTest, LinearPathRunsThroughItsPointsAtAnEvenSpeed) {
    ball->transform().SetPosition({0, 0, 0});
    // The path begins at the ball's current position, so its length is 3 + 4 = 7 units. Over 0.7 s
    // that is one unit per 0.1 s frame: frame 3 is at the corner and frame 5 two units above it.
    rt::PathTo(ball->transform(), {{3, 0, 0}, {3, 4, 0}}, 0.7f).Ease(Ease::Linear);
    std::vector<Vec3> seen;
    for (int i = 0; i < 7; ++i) {
        engine.Frame();
        seen.push_back(ball->transform().position());
    }
    ExpectNear(seen[2], {3, 0, 0});
    ExpectNear(seen[4], {3, 2, 0});
    ExpectNear(seen[6], {3, 4, 0});
    Vec3 last{0, 0, 0};
    for (Vec3 p : seen) {
        EXPECT_NEAR((p - last).Length(), 1, 1e-4) << "one unit per frame";
        last = p;
    }
}

TEST_F(TweenTargetTest, CurvedPathPassesThroughItsPointsSmoothly) {
    ball->transform().SetPosition({0, 0, 0});
    rt::PathTo(ball->transform(), {{3, 0, 0}, {3, 4, 0}, {0, 4, 0}}, 1.0f, rt::PathType::CatmullRom)
        .Ease(Ease::Linear);
    // The two minimums start far above any distance on this path and the maximum at zero, so the
    // first step replaces all three.
    float nearCorner = 1e9f, shortest = 1e9f, longest = 0;
    Vec3 last = ball->transform().position();
    for (int i = 0; i < 1000; ++i) {
        // Steps of a millisecond sample the curve finely. It is at least 3 + 4 + 3 = 10 units
        // long, so a step averages about 0.01 and some sample falls close to each point it passes
        // through.
        tweens.OnFrame(0.001f, 0.001f);
        Vec3 p = ball->transform().position();
        nearCorner = std::min(nearCorner, (p - Vec3{3, 0, 0}).Length());
        float step = (p - last).Length();
        shortest = std::min(shortest, step);
        longest = std::max(longest, step);
        last = p;
    }
    ExpectNear(last, {0, 4, 0});
    EXPECT_LT(nearCorner, 0.02f);
    // Giving the 3-unit and 4-unit spans equal time would push this ratio well above the limit, so
    // it shows that progress follows distance and not the point index.
    EXPECT_LT(longest / shortest, 1.1f) << "about the same distance every millisecond";
}

TEST_F(TweenTargetTest, FlashFadesToAFifthAndBackEightTimes) {
    auto* sprite = ball->AddComponent<Tinted>();
    int completes = 0;
    std::vector<float> alphas;
    // Each half takes 0.2 s, or two frames, so eight halves take sixteen. The 1 + 14 frames below
    // stop one short of the end.
    rt::FadeTo(*sprite, 0.2f, 0.2f)
        .Repeat(8, RepeatKind::BackAndForth)
        .OnLoopDone([&] { alphas.push_back(sprite->tint.a); })
        .OnDone([&] { ++completes; });
    engine.Frame();
    sprite->tint.r = 0.1f;  // colour changes by others survive: only the alpha is tweened
    engine.RunFrames(14);
    EXPECT_EQ(completes, 0);
    engine.Frame();  // 1.6 s
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(sprite->tint.a, 1) << "ends fully opaque";
    EXPECT_FLOAT_EQ(sprite->tint.r, 0.1f);
    ASSERT_EQ(alphas.size(), 8u);
    // Halves with an even index end faded at 0.2, those with an odd index back at 1; the eighth
    // has index 7, hence the opaque finish.
    for (std::size_t i = 0; i < alphas.size(); ++i)
        EXPECT_NEAR(alphas[i], i % 2 == 0 ? 0.2f : 1.0f, 1e-5) << i;
}

TEST_F(TweenTargetTest, FadeBoundToAComponentDiesWithIt) {
    auto* sprite = ball->AddComponent<Tinted>();
    // No SetOwner call is needed here: the shortcut binds the fade to the component it is given.
    auto fade = rt::FadeTo(*sprite, 0, 1);
    engine.Frame();
    // Only the component goes while the ball stays, so the fade must be tied to the component
    // itself and not to its object.
    scene.Destroy(sprite);
    engine.RunFrames(2);
    EXPECT_FALSE(fade.IsActive());
}

// The handle is copied into the coroutine, but log is kept as a reference, so the vector must
// outlive the routine.
rt::Routine AwaitTween(rt::Tween t, std::vector<std::string>& log) {
    co_await rt::TweenDone(t);
    log.push_back("resumed at frame " + std::to_string(rt::Time::frameNumber()));
}

TEST_F(TweenTargetTest, RoutineWaitsForCompletionOrKill) {
    auto* host = ball->AddComponent<Host>();
    std::vector<std::string> log;
    auto finishing = Counted(nullptr, 1, 0.3f);
    auto killed = Counted(nullptr, 1, 5);
    // StartRoutine runs the body at once up to its first real wait. That is why the empty handle
    // below logs at frame 0, before a single frame has run.
    host->StartRoutine(AwaitTween(finishing, log));
    host->StartRoutine(AwaitTween(killed, log));
    host->StartRoutine(AwaitTween(rt::Tween{}, log));
    EXPECT_EQ(log, std::vector<std::string>{"resumed at frame 0"}) << "no tween: at once";
    engine.Frame();
    // Killed between frames 1 and 2, so its routine resumes in the routine pass of frame 2.
    killed.Kill();
    engine.RunFrames(2);  // frame 3: the tween completes in the tween pass, after routines
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "resumed at frame 2") << "the killed one";
    // The tween finished in frame 3 after the routines had run, so its routine is only picked up
    // in frame 4.
    engine.Frame();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2], "resumed at frame 4");
}

TEST(TweenClockTest, FixedTweensMoveOnlyInFixedSteps) {
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.05)};
    engine.AddSystem(std::make_unique<rt::TweenEngine>());
    float fixed = 0, frame = 0;
    rt::Tweens::To([&] { return fixed; }, [&](float v) { fixed = v; }, 1, 1)
        .Ease(Ease::Linear)
        .RunOn(rt::TweenClock::FixedStep);
    rt::Tweens::To([&] { return frame; }, [&](float v) { frame = v; }, 1, 1).Ease(Ease::Linear);
    engine.Frame();  // 0.05 s: two fixed steps of 0.02
    EXPECT_NEAR(fixed, 0.04f, 1e-5);
    EXPECT_NEAR(frame, 0.05f, 1e-5);
    // The first frame left 0.01 s over. With 0.05 s more that makes 0.06 s, or three steps, and
    // five steps of 0.02 s in all give 0.1.
    engine.Frame();  // 0.1 s: three more
    EXPECT_NEAR(fixed, 0.1f, 1e-5);
}

TEST(TweenClockTest, DelayedCallOnScaledTimeWaitsOutATimeScaleOfZero) {
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(0.1)};
    engine.AddSystem(std::make_unique<rt::TweenEngine>());
    // Set through a static call and put back to 1 further down, which also lets the scaled call
    // run out its delay.
    rt::Time::SetScale(0);
    std::vector<std::string> calls;
    rt::Tweens::DelayedCall(0.5f, [&] { calls.push_back("scaled"); });
    rt::Tweens::DelayedCall(
        0.5f, [&] { calls.push_back("real at frame " + std::to_string(rt::Time::frameNumber())); },
        true);
    // Thirty frames are 3 s of real time, six times the delay, yet scaled time has not moved at
    // all.
    engine.RunFrames(30);
    rt::Time::SetScale(1);
    EXPECT_EQ(calls, std::vector<std::string>{"real at frame 5"});
    // Five frames at normal scale are the full 0.5 s, so none of the frozen time was counted
    // towards the delay.
    engine.RunFrames(5);
    EXPECT_EQ(calls.back(), "scaled");
}

}  // namespace
