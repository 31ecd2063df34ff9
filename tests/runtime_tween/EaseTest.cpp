/*
 * Compares easing functions and keyframe curves with values that can be worked out by hand, then
 * runs one tween through a curve. EaseValue maps a progress from 0 to 1 onto an eased fraction,
 * and AnimationCurve does the same job from sorted keys with tangents. The last test joins the two
 * sides: the curve's output scales the distance between the tween's start and end values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "runtime/app/Engine.h"
#include "runtime/tween/AnimationCurve.h"
#include "runtime/tween/Ease.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/tween/Tweens.h"

namespace {

using rt::Ease;

struct EasePoint {
    Ease ease;
    float t;
    float expected;
};

TEST(EaseTest, KnownValues) {
    // Most rows follow from the formulas: OutSine at 1/3 is sin(30 degrees) = 0.5, and InBack at
    // 0.5 is 0.25 * (2.70158 * 0.5 - 1.70158) = -0.0876975. OutBounce at 1 / 2.75 is its first
    // touch of the end value.
    const EasePoint table[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::OutSine, 1.0f / 3, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
    };
    for (const auto& p : table)
        EXPECT_NEAR(rt::EaseValue(p.ease, p.t), p.expected, 1e-5)
            << "ease " << static_cast<int>(p.ease) << " at " << p.t;
}

TEST(EaseTest, EveryEaseRunsFromZeroToOne) {
    // Walks the enum by number up to OutBounce, so an ease added after that one would not be
    // covered.
    for (int e = 0; e <= static_cast<int>(Ease::OutBounce); ++e) {
        EXPECT_FLOAT_EQ(rt::EaseValue(static_cast<Ease>(e), 0), 0) << e;
        EXPECT_FLOAT_EQ(rt::EaseValue(static_cast<Ease>(e), 1), 1) << e;
    }
}

TEST(EaseTest, BackEasingsOvershootByTheStandardAmount) {
    float peak = 0, dip = 0;
    for (int i = 1; i < 1000; ++i) {
        float t = i / 1000.0f;
        peak = std::max(peak, rt::EaseValue(Ease::OutBack, t));
        dip = std::min(dip, rt::EaseValue(Ease::InBack, t));
    }
    // The 1.70158 overshoot is the one that goes 10 % past the end.
    EXPECT_NEAR(peak, 1.0998, 1e-3);
    EXPECT_NEAR(dip, -0.0998, 1e-3);
    EXPECT_LT(rt::EaseValue(Ease::InBack, 0.2f), 0) << "pulls back early";
    EXPECT_GT(rt::EaseValue(Ease::OutBack, 0.8f), 1) << "overshoots late";
    // The optional third argument sets the overshoot: 3 gives 1.25 at the midpoint, against about
    // 1.088 by default.
    EXPECT_GT(rt::EaseValue(Ease::OutBack, 0.5f, 3.0f), rt::EaseValue(Ease::OutBack, 0.5f));
}

TEST(AnimationCurveTest, HermiteSegmentsThroughKeys) {
    auto smooth = rt::AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);
    // 3 * 0.25^2 - 2 * 0.25^3 = 0.1875 - 0.03125.
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.25f), 0.15625f) << "flat ends: smoothstep";
    EXPECT_FLOAT_EQ(smooth.Evaluate(-1), 0) << "clamped before the first key";
    EXPECT_FLOAT_EQ(smooth.Evaluate(2), 1) << "clamped after the last key";

    auto lines = rt::AnimationCurve::Linear({{1, 4}, {0, 0}, {2, 0}});
    EXPECT_FLOAT_EQ(lines.Evaluate(0.5f), 2) << "keys are sorted by time";
    EXPECT_FLOAT_EQ(lines.Evaluate(1.25f), 3);

    // The fourth field is the outgoing tangent. Made infinite, it turns the segment into a step,
    // so 0.99 still reads 1 and not something near 5.
    auto steps = rt::AnimationCurve({{0, 1, 0, std::numeric_limits<float>::infinity()}, {1, 5}});
    EXPECT_FLOAT_EQ(steps.Evaluate(0.99f), 1) << "an infinite tangent holds the value";

    // Four floats make a key: time, value, in tangent, out tangent. Nine floats give two keys and
    // one left over.
    auto flat = rt::AnimationCurve::FromFlat({0, 0, 0, 2, 1, 1, 0, 0, 7});
    ASSERT_EQ(flat.keys().size(), 2u) << "the incomplete trailing group is ignored";
    EXPECT_FLOAT_EQ(flat.keys()[0].outTangent, 2);
    // A curve without keys evaluates to 0.
    EXPECT_FLOAT_EQ(rt::AnimationCurve().Evaluate(0.3f), 0);
}

TEST(AnimationCurveTest, EasesATweenAcrossItsKeyRange) {
    rt::Engine run;
    rt::TweenEngine& engine = run.AddSystem(std::make_unique<rt::TweenEngine>());
    float v = 0;
    // Keys over [0, 2]: the tween reads the whole range over its duration.
    auto thereAndBack = rt::AnimationCurve::Linear({{0, 0}, {1, 1}, {2, 0}});
    // Curve time is progress * 2 here: after 0.25 s it is 0.5, where the curve reads 0.5 and v is
    // 5. The curve ends on 0, so the finished tween leaves v at its start value and not at 10.
    rt::Tweens::To([&] { return v; }, [&](float x) { v = x; }, 10, 1).Ease(thereAndBack);
    engine.OnFrame(0.25f, 0.25f);
    EXPECT_NEAR(v, 5, 1e-4);
    engine.OnFrame(0.25f, 0.25f);
    EXPECT_NEAR(v, 10, 1e-4);
    engine.OnFrame(0.5f, 0.5f);
    EXPECT_NEAR(v, 0, 1e-4);
}

}  // namespace
