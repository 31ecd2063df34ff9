#pragma once

#include "runtime/core/Math.h"
#include "runtime/tween/Tween.h"

namespace rt {

class SpriteRenderer;

/// Fades a sprite's opacity (its colour's alpha) to endAlpha; red, green and blue stay free
/// for other tweens. Bound to the sprite renderer: destroying it kills the tween silently.
Tween FadeTo(SpriteRenderer& renderer, float endAlpha, float duration);
/// Tweens the whole colour, alpha included; bound like FadeTo.
Tween ColorTo(SpriteRenderer& renderer, Color endValue, float duration);

}  // namespace rt
