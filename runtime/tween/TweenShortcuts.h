#pragma once

#include <concepts>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/tween/Tween.h"
#include "runtime/tween/Tweens.h"
#include "runtime/tween/detail/ValueTweenCore.h"

namespace rt {

class Transform;

// Tweens of a transform, bound to its scene object: destroying the object kills them
// silently. Start values are read when a tween starts; positions of MoveTo... and PathTo are
// world positions, the LocalMove... ones are relative to the parent. Per-axis moves leave the
// other axes free for other tweens.

Tween MoveTo(Transform& transform, Vec3 endValue, float duration);
Tween MoveXTo(Transform& transform, float endValue, float duration);
Tween MoveYTo(Transform& transform, float endValue, float duration);
Tween LocalMoveTo(Transform& transform, Vec3 endValue, float duration);
Tween LocalMoveXTo(Transform& transform, float endValue, float duration);
Tween LocalMoveYTo(Transform& transform, float endValue, float duration);
/// Local scale.
Tween ScaleTo(Transform& transform, Vec3 endValue, float duration);
Tween ScaleTo(Transform& transform, float endValue, float duration);
/// World rotation about the view axis in degrees, turning through every degree between
/// (from 10 to 370 is a full turn).
Tween RotateTo(Transform& transform, float endDegrees, float duration);
Tween LocalRotateTo(Transform& transform, float endDegrees, float duration);
/// Through world points, starting where the object is when the tween starts, at an even
/// speed along the path before easing.
Tween PathTo(Transform& transform, std::vector<Vec3> points, float duration,
             PathType type = PathType::Linear);
/// Kills the tweens bound to the transform's object.
int KillTweens(Transform& transform, bool complete = false);

/// Anything drawn with a tint whose alpha is its opacity: sprites, images, texts.
template <class T>
concept ColorTweenable = std::derived_from<T, Object> && requires(T& t, Color c) {
    { t.color() } -> std::convertible_to<Color>;
    t.SetColor(c);
};

/// Fades the opacity, bound to the target itself (Tweens::Kill(&target) kills it; killing
/// by its scene object does not).
template <ColorTweenable T>
Tween FadeTo(T& target, float endAlpha, float duration) {
    T* p = &target;  // safe in the lambdas: the tween dies with its target
    return detail::MakeValueTween<float>([p] { return p->color().a; },
                                         [p](float a) {
                                             Color c = p->color();
                                             c.a = a;
                                             p->SetColor(c);
                                         },
                                         endAlpha, duration)
        .SetOwner(p);
}

/// Tweens the whole tint, bound to the target.
template <ColorTweenable T>
Tween ColorTo(T& target, Color endValue, float duration) {
    T* p = &target;
    return detail::MakeValueTween<Color>([p] { return p->color(); },
                                         [p](Color c) { p->SetColor(c); }, endValue, duration)
        .SetOwner(p);
}

}  // namespace rt
