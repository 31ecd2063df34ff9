#pragma once

#include <vector>

#include "runtime/core/Math.h"
#include "runtime/tween/detail/TweenCore.h"

namespace rt {
class Transform;
}

namespace rt::detail {

/// Moves a transform's world position along a path that starts where the object is when the
/// tween starts and runs through the given points, at constant speed before easing.
class PathTweenCore final : public TweenCore {
  public:
    PathTweenCore(Transform& transform, std::vector<Vec3> points, PathType type, double duration);

    /// The point at a fraction of the path's length (after the tween started).
    Vec3 PointAt(double fraction) const;

  protected:
    void Startup() override;
    void Render(double t, TweenMove move) override;

  private:
    Vec3 SegmentPoint(std::size_t segment, float t) const;

    Transform* transform_;  // the tween is bound to its object, so it never outlives it
    std::vector<Vec3> points_;
    PathType type_;
    std::vector<Vec3> way_;          // start point, then the given points
    std::vector<double> distances_;  // path length at each sample
    int samplesPerSegment_ = 1;
};

}  // namespace rt::detail
