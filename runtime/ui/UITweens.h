#pragma once

#include "runtime/core/Math.h"
#include "runtime/tween/Tween.h"
#include "runtime/tween/TweenShortcuts.h"  // DOFade / DOColor of images and texts

namespace rt {

class CanvasGroup;
class Image;
class RectTransform;

// Tweens of user-interface components, bound to the component: destroying it kills them
// silently. Images and texts fade and colour through the generic DOFade / DOColor.

/// The group's alpha.
Tween DOFade(CanvasGroup& group, float endAlpha, float duration);
/// The rect's anchored position, whole or per axis.
Tween DOAnchorPos(RectTransform& rect, Vec2 endValue, float duration);
Tween DOAnchorPosX(RectTransform& rect, float endValue, float duration);
Tween DOAnchorPosY(RectTransform& rect, float endValue, float duration);
Tween DOSizeDelta(RectTransform& rect, Vec2 endValue, float duration);
/// A filled image's fill amount.
Tween DOFillAmount(Image& image, float endValue, float duration);

}  // namespace rt
