/*
 * Turns a set of keyframes into a continuous curve made of cubic Hermite segments. The factories
 * build keys and hand them to the constructor, which sorts them by time; the evaluators rely on
 * that order for their end checks and binary search. EvaluateNormalized only maps progress onto
 * the key range and leaves the rest to Evaluate.
 */
#include "runtime/tween/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace rt {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Stable, so keys sharing a time keep the order given: inside the curve, the last of them
    // governs from that time on.
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(std::vector<std::pair<float, float>> points) {
    // Slopes depend on neighbours, so the points must be in order before the loop below; the
    // constructor's own sort then changes nothing.
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Keyframe> keys(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) keys[i] = {points[i].first, points[i].second};
    // A Hermite segment whose end tangents both equal the chord's slope is the chord itself.
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        float dt = keys[i + 1].time - keys[i].time;
        // Points (0, 0) and (2, 6) give slope 3. Two points at one time get 0 instead of a
        // division by zero.
        float slope = dt > 0 ? (keys[i + 1].value - keys[i].value) / dt : 0;
        keys[i].outTangent = slope;
        keys[i + 1].inTangent = slope;
    }
    return AnimationCurve(std::move(keys));
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::FromFlat(const std::vector<float>& values) {
    std::vector<Keyframe> keys;
    keys.reserve(values.size() / 4);
    for (std::size_t i = 0; i + 3 < values.size(); i += 4)
        keys.push_back({values[i], values[i + 1], values[i + 2], values[i + 3]});
    return AnimationCurve(std::move(keys));
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // A time strictly between the first and last key has a later key and an earlier one, so both
    // next and next - 1 can be dereferenced.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *next;
    const Keyframe& k0 = *(next - 1);
    float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    // Tested before the blend, where an infinite tangent times a zero weight would give NaN.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    float t = (time - k0.time) / dt;
    float t2 = t * t, t3 = t2 * t;
    float h00 = 2 * t3 - 3 * t2 + 1;
    float h10 = t3 - 2 * t2 + t;
    float h01 = -2 * t3 + 3 * t2;
    float h11 = t3 - t2;
    // Tangents are slopes per unit of time while t runs 0 to 1, hence the factor dt. Flat keys (0,
    // 0) and (2, 10) at time 0.5: t = 0.25, h01 = 0.15625, result 1.5625.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

float AnimationCurve::EvaluateNormalized(float t) const {
    if (keys_.empty()) return t;
    float first = keys_.front().time, last = keys_.back().time;
    // With keys from time 1 to 3, t = 0.25 reads time 1.5. Progress outside [0, 1] gets the end
    // keys' values.
    return Evaluate(first + (last - first) * t);
}

}  // namespace rt
