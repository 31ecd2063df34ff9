#pragma once

#include <functional>

#include "runtime/core/Math.h"
#include "runtime/tween/Sequence.h"
#include "runtime/tween/Tween.h"

namespace rt {

class Object;

/// Making tweens on the current TweenEngine. Without one, an error is logged and the handle
/// returned does nothing.
namespace Tweens {

/// Tweens a value from what the getter returns when the tween starts to endValue, passing
/// every step to the setter. Bind it (SetOwner) to the object the setter touches.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
         float duration);
Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 endValue,
         float duration);
Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 endValue,
         float duration);
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue,
         float duration);
/// Tweens only the alpha of a colour; red, green and blue are read afresh at every step.
Tween ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float endAlpha,
              float duration);

/// An empty sequence to fill with Append, Join, Insert, ...
rt::Sequence Sequence();
/// Runs the callback after `delay` seconds (real seconds when realTime); its
/// OnUpdate runs through the wait.
Tween DelayedCall(float delay, std::function<void()> callback, bool realTime = false);

/// Kills every tween bound to the target, and every sequence holding one; returns how many.
int Kill(const Object* target, bool complete = false);
int KillAll(bool complete = false);

}  // namespace Tweens
}  // namespace rt
