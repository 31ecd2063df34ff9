/*
 * Turns a list of points into a measured path and moves a transform along it. Startup builds the
 * waypoints and a table of the path length at each sample, which must exist before Render asks
 * PointAt for a position. PointAt looks a distance up in that table, and SegmentPoint evaluates
 * the straight or curved piece it falls in.
 */
#include "runtime/tween/detail/PathTweenCore.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Transform.h"

namespace rt::detail {
namespace {
// Arc-length samples per curved segment; enough for an even speed along a smooth path.
constexpr int kCurveSamples = 32;
}  // namespace

PathTweenCore::PathTweenCore(Transform& transform, std::vector<Vec3> points, PathType type,
                             double duration)
    : TweenCore(Ease::OutQuad, duration),
      transform_(&transform),
      points_(std::move(points)),
      type_(type) {}

void PathTweenCore::Startup() {
    const Vec3 start = transform_->position();
    way_.clear();
    way_.reserve(points_.size() + 1);
    way_.push_back(start);
    for (Vec3 p : points_) way_.push_back(relative_ ? start + p : p);

    samplesPerSegment_ = type_ == PathType::CatmullRom ? kCurveSamples : 1;
    const std::size_t segments = way_.size() - 1;
    // The extra entry is the 0 at the start: two curved segments take 2 * 32 + 1 = 65.
    distances_.assign(segments * samplesPerSegment_ + 1, 0.0);
    Vec3 last = way_.front();
    for (std::size_t j = 1; j < distances_.size(); ++j) {
        // A sample on a joint ends the earlier segment: with 32 samples, j = 32 gives s = 0, t = 1
        // and j = 33 gives s = 1, t = 1/32.
        std::size_t s = (j - 1) / samplesPerSegment_;
        float t = static_cast<float>(j - s * samplesPerSegment_) / samplesPerSegment_;
        Vec3 p = SegmentPoint(s, t);
        distances_[j] = distances_[j - 1] + (p - last).Length();
        last = p;
    }
}

Vec3 PathTweenCore::SegmentPoint(std::size_t s, float t) const {
    const Vec3 p1 = way_[s], p2 = way_[s + 1];
    if (type_ == PathType::Linear) return p1 + (p2 - p1) * t;
    // Catmull-Rom; the ends are mirrored so the curve leaves and reaches them straight.
    const Vec3 p0 = s > 0 ? way_[s - 1] : p1 * 2 - p2;
    const Vec3 p3 = s + 2 < way_.size() ? way_[s + 2] : p2 * 2 - p1;
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
            (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
           0.5f;
}

Vec3 PathTweenCore::PointAt(double fraction) const {
    if (way_.size() < 2) return way_.empty() ? Vec3{} : way_.front();
    const double total = distances_.back();
    if (total <= 0) return way_.back();
    const double d = std::clamp(fraction, 0.0, 1.0) * total;
    // With lengths {0, 3, 10} on a linear path, fraction 0.5 gives d = 5, j = 1, f = 2/7 and u =
    // 9/7, so segment 1 at t = 2/7. At the very end upper_bound returns end(), and the clamp keeps
    // j on the last interval.
    auto it = std::upper_bound(distances_.begin(), distances_.end(), d);
    std::size_t j = std::clamp<std::size_t>(it - distances_.begin(), 1, distances_.size() - 1) - 1;
    const double len = distances_[j + 1] - distances_[j];
    const double f = len > 0 ? (d - distances_[j]) / len : 0;
    const double u = (j + f) / samplesPerSegment_;
    const std::size_t segments = way_.size() - 1;
    std::size_t s = std::min(static_cast<std::size_t>(u), segments - 1);
    return SegmentPoint(s, static_cast<float>(u - s));
}

void PathTweenCore::Render(double t, TweenMove) {
    transform_->SetPosition(PointAt(Progress(t)));
}

}  // namespace rt::detail
