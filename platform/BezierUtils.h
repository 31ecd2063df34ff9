#pragma once

#include <vector>

#include "runtime/core/Math.h"

namespace VexaGames::Utils {

/// Curve points for reward-flight animations, in single precision.
class BezierUtils {
  public:
    /// Point at t of the cubic Bézier curve through p0..p3.
    static rt::Vec3 CalculateCubicBezierPoint(float t, rt::Vec3 p0, rt::Vec3 p1, rt::Vec3 p2,
                                              rt::Vec3 p3);
    /// Point at t of the quadratic Bézier curve (the same name, three control points).
    static rt::Vec3 CalculateCubicBezierPoint(float t, rt::Vec3 p0, rt::Vec3 p1, rt::Vec3 p2);
    /// segmentNum points at t = 1/n … n/n: the start is left out, the last is the end point.
    static std::vector<rt::Vec3> GetBeizerList(rt::Vec3 startPoint, rt::Vec3 controlPoint,
                                               rt::Vec3 endPoint, int segmentNum);
    /// num points of an Archimedean curve about the origin, at the centre's depth.
    static std::vector<rt::Vec3> ArchimedesCurve(rt::Vec3 center, int num, float radius);
    /// `points` points of r = a + b·θ over `circles` turns around the centre (z 0).
    static std::vector<rt::Vec3> GenerateArchimedeanSpirals(int points, rt::Vec3 centre,
                                                            float circles, float a, float b);
    /// `points` points of r = a·e^(b·θ) over `circles` turns around the centre (z 0).
    static std::vector<rt::Vec3> GenerateLogarithmicSpirals(int points, rt::Vec3 centre,
                                                            float circles, float a, float b);
};

}  // namespace VexaGames::Utils
