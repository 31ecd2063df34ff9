/*
 * Checks the curve helpers against points worked out by hand: Bézier curves at given parameters, a
 * sampled quadratic path, two spirals and the Archimedes curve. The tests pass literal inputs and
 * compare through ExpectNear where float rounding can creep in, and with plain equality where the
 * end point must match exactly. They share no state.
 */
#include "platform/BezierUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using rt::Vec3;
using VexaGames::Utils::BezierUtils;

void ExpectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST(BezierUtilsTest, CoinFlightPathHasTenPointsEndingAtTheTarget) {
    Vec3 start(-3, -4, 0), control(1, 0, 0), end(2.5f, 7, 0);
    auto path = BezierUtils::GetBeizerList(start, control, end, 10);
    // Fatal on purpose: the indexing below would be undefined on a shorter path.
    ASSERT_EQ(path.size(), 10u);
    EXPECT_EQ(path.back(), end) << "exactly the end point";
    EXPECT_NE(path.front(), start) << "the start is left out";
    // t = 0.5: a quarter of each end plus half the control point.
    ExpectNear(path[4], start * 0.25f + control * 0.5f + end * 0.25f, "midpoint");
    EXPECT_TRUE(BezierUtils::GetBeizerList(start, control, end, 0).empty());
}

TEST(BezierUtilsTest, CurvePointsAtTheirParameters) {
    Vec3 p0(0, 0, 0), p1(0, 3, 0), p2(3, 3, 0), p3(3, 0, 1);
    ExpectNear(BezierUtils::CalculateCubicBezierPoint(0, p0, p1, p2, p3), p0, "cubic t=0");
    ExpectNear(BezierUtils::CalculateCubicBezierPoint(1, p0, p1, p2, p3), p3, "cubic t=1");
    // The weights at t = 0.5 are 1/8, 3/8, 3/8, 1/8, so y = 3/8·3 + 3/8·3 = 2.25.
    ExpectNear(BezierUtils::CalculateCubicBezierPoint(0.5f, p0, p1, p2, p3),
               Vec3(1.5f, 2.25f, 0.125f), "cubic t=0.5");
    ExpectNear(BezierUtils::CalculateCubicBezierPoint(0.5f, p0, p1, p2), Vec3(0.75f, 2.25f, 0),
               "quadratic t=0.5");
}

TEST(BezierUtilsTest, SpiralsAndTheArchimedesCurve) {
    Vec3 centre(1, 2, 5);
    auto arch = BezierUtils::GenerateArchimedeanSpirals(4, centre, 1, 0.5f, 0.25f);
    ASSERT_EQ(arch.size(), 4u);
    // The last point closes the turn: angle 2π, radius a + b·2π, back on the +x axis.
    float r = 0.5f + 0.25f * 6.2831855f;
    // The spiral is flat at z = 0: the centre's depth of 5 isn't taken over, unlike in
    // ArchimedesCurve.
    ExpectNear(arch[3], Vec3(1 + r, 2, 0), "archimedean end of turn");
    auto log = BezierUtils::GenerateLogarithmicSpirals(2, centre, 1, 1, 0.1f);
    ASSERT_EQ(log.size(), 2u);
    ExpectNear(log[0], Vec3(1 - std::exp(0.1f * 3.1415927f), 2, 0), "logarithmic half turn");
    EXPECT_TRUE(BezierUtils::GenerateArchimedeanSpirals(0, centre, 1, 1, 1).empty());
    EXPECT_TRUE(BezierUtils::GenerateLogarithmicSpirals(-3, centre, 1, 1, 1).empty());

    // Point i has radius 2·i and angle i·π/10 around the origin; only the centre's depth is used.
    auto curve = BezierUtils::ArchimedesCurve(centre, 11, 2);
    ASSERT_EQ(curve.size(), 11u);
    ExpectNear(curve[0], Vec3(0, 0, 5), "first point at the origin, centre's depth");
    ExpectNear(curve[5], Vec3(0, 10, 5), "i = 5: angle π/2");
    ExpectNear(curve[10], Vec3(-20, 0, 5), "i = 10: angle π");
}

}  // namespace
