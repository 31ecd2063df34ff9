#pragma once

#include <concepts>
#include <vector>

#include "runtime/core/Math.h"
#include "runtime/tween/DOTween.h"
#include "runtime/tween/Tween.h"

namespace rt {

class Transform;

// Tweens of a transform, bound to its scene object: destroying the object kills them
// silently. Start values are read when a tween starts; positions of DOMove... and DOPath are
// world positions, the DOLocal... ones are relative to the parent. Per-axis moves leave the
// other axes free for other tweens.

Tween DOMove(Transform& transform, Vec3 endValue, float duration);
Tween DOMoveX(Transform& transform, float endValue, float duration);
Tween DOMoveY(Transform& transform, float endValue, float duration);
Tween DOLocalMove(Transform& transform, Vec3 endValue, float duration);
Tween DOLocalMoveX(Transform& transform, float endValue, float duration);
Tween DOLocalMoveY(Transform& transform, float endValue, float duration);
/// Local scale.
Tween DOScale(Transform& transform, Vec3 endValue, float duration);
Tween DOScale(Transform& transform, float endValue, float duration);
/// World rotation about the view axis in degrees, turning through every degree between
/// (from 10 to 370 is a full turn).
Tween DORotate(Transform& transform, float endDegrees, float duration);
Tween DOLocalRotate(Transform& transform, float endDegrees, float duration);
/// Through world points, starting where the object is when the tween starts, at an even
/// speed along the path before easing.
Tween DOPath(Transform& transform, std::vector<Vec3> points, float duration,
             PathType type = PathType::Linear);
/// Kills the tweens bound to the transform's object.
int DOKill(Transform& transform, bool complete = false);

/// Anything drawn with a tint whose alpha is its opacity: sprites, images, texts.
template <class T>
concept ColorTweenable = std::derived_from<T, Object> && requires(T& t, Color c) {
    { t.color() } -> std::convertible_to<Color>;
    t.SetColor(c);
};

/// Fades the opacity, bound to the target itself (DOTween::Kill(&target) kills it; killing
/// by its scene object does not).
template <ColorTweenable T>
Tween DOFade(T& target, float endAlpha, float duration) {
    T* p = &target;  // safe in the lambdas: the tween dies with its target
    return DOTween::ToAlpha([p] { return p->color(); }, [p](Color c) { p->SetColor(c); }, endAlpha,
                            duration)
        .SetTarget(p);
}

/// Tweens the whole tint, bound to the target.
template <ColorTweenable T>
Tween DOColor(T& target, Color endValue, float duration) {
    T* p = &target;
    return DOTween::To([p] { return p->color(); }, [p](Color c) { p->SetColor(c); }, endValue,
                       duration)
        .SetTarget(p);
}

}  // namespace rt
