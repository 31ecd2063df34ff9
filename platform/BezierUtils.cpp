/*
 * Computes lists of points along Bézier curves and spirals. GetBeizerList samples the quadratic
 * curve, the two Generate functions share Spiral and differ only in their radius formula, and
 * ArchimedesCurve has its own loop with a fixed angle step. A count of zero or less gives an empty
 * list throughout.
 */
#include "platform/BezierUtils.h"

#include <cmath>
#include <functional>

namespace VexaGames::Utils {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

std::vector<rt::Vec3> Spiral(int points, rt::Vec3 centre, float circles,
                             const std::function<float(float)>& radiusAt) {
    std::vector<rt::Vec3> out;
    if (points <= 0) return out;
    out.reserve(static_cast<std::size_t>(points));
    // Spreads the turns evenly over the points. With 4 points and 1 circle the step is a quarter
    // turn, and since k starts at 1 the angles are 90, 180, 270 and 360 degrees: angle 0 is left
    // out, the full turn is included.
    float step = kTwoPi / static_cast<float>(points) * circles;
    for (int k = 1; k <= points; ++k) {
        float angle = static_cast<float>(k) * step;
        float r = radiusAt(angle);
        out.emplace_back(centre.x + r * std::cos(angle), centre.y + r * std::sin(angle), 0.0f);
    }
    return out;
}

}  // namespace

rt::Vec3 BezierUtils::CalculateCubicBezierPoint(float t, rt::Vec3 p0, rt::Vec3 p1, rt::Vec3 p2,
                                                rt::Vec3 p3) {
    float u = 1 - t;
    // The four weights sum to 1 for any t; t = 0 gives p0 and t = 1 gives p3, while p1 and p2 only
    // pull the curve towards them.
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

rt::Vec3 BezierUtils::CalculateCubicBezierPoint(float t, rt::Vec3 p0, rt::Vec3 p1, rt::Vec3 p2) {
    float u = 1 - t;
    // At t = 0.5 the weights are 0.25, 0.5 and 0.25.
    return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}

std::vector<rt::Vec3> BezierUtils::GetBeizerList(rt::Vec3 startPoint, rt::Vec3 controlPoint,
                                                 rt::Vec3 endPoint, int segmentNum) {
    std::vector<rt::Vec3> out;
    for (int i = 1; i <= segmentNum; ++i) {
        // Four segments give t = 0.25, 0.5, 0.75 and 1. The casts matter, as integer division
        // would give 0 for all but the last.
        float t = static_cast<float>(i) / static_cast<float>(segmentNum);
        out.push_back(CalculateCubicBezierPoint(t, startPoint, controlPoint, endPoint));
    }
    return out;
}

std::vector<rt::Vec3> BezierUtils::ArchimedesCurve(rt::Vec3 center, int num, float radius) {
    std::vector<rt::Vec3> out;
    for (int i = 0; i < num; ++i) {
        // Each point turns 18 degrees further, so 20 points make a full turn, and `radius` is the
        // growth per point. Point 0 is the origin; point 5 lies at 90 degrees, about (0, 5 *
        // radius).
        float angle = static_cast<float>(i) / 10.0f * kPi;
        float r = static_cast<float>(i) * radius;
        out.emplace_back(r * std::cos(angle), r * std::sin(angle), center.z);
    }
    return out;
}

std::vector<rt::Vec3> BezierUtils::GenerateArchimedeanSpirals(int points, rt::Vec3 centre,
                                                              float circles, float a, float b) {
    // `a` is the radius at angle 0 and `b` the growth per radian, so neighbouring turns lie 2π·b
    // apart.
    return Spiral(points, centre, circles, [=](float angle) { return a + b * angle; });
}

std::vector<rt::Vec3> BezierUtils::GenerateLogarithmicSpirals(int points, rt::Vec3 centre,
                                                              float circles, float a, float b) {
    // Each full turn multiplies the radius by e^(2π·b); with b = 0 the curve is a circle of radius
    // `a`.
    return Spiral(points, centre, circles, [=](float angle) { return a * std::exp(b * angle); });
}

}  // namespace VexaGames::Utils
