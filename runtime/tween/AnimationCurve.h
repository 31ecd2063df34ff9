#pragma once

#include <utility>
#include <vector>

namespace rt {

/// A key of an AnimationCurve: the value at a time and the slopes arriving at and leaving it.
/// An infinite tangent holds the value until the next key (a step).
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

/// A curve through keys with cubic Hermite segments, as drawn in a curve editor. As a tween's
/// easing it is read across its key range: linear progress 0 maps to the first key's time,
/// 1 to the last.
class AnimationCurve {
  public:
    AnimationCurve() = default;
    /// Keys in any order; they are sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// Straight segments through (time, value) points.
    static AnimationCurve Linear(std::vector<std::pair<float, float>> points);
    /// From v0 at t0 to v1 at t1, flat at both ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    /// Keys stored flat as (time, value, inTangent, outTangent) groups, the form templates use;
    /// an incomplete trailing group is ignored.
    static AnimationCurve FromFlat(const std::vector<float>& values);

    /// The value at a time; before the first key and after the last, the end keys' values.
    /// An empty curve reads 0.
    float Evaluate(float time) const;
    /// Evaluate at linear progress t in [0, 1] across the key range; an empty curve gives t back,
    /// so it eases linearly.
    float EvaluateNormalized(float t) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }

  private:
    std::vector<Keyframe> keys_;
};

}  // namespace rt
