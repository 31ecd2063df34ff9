#pragma once

#include "runtime/core/Math.h"
#include "runtime/tween/Tween.h"
#include "runtime/tween/TweenShortcuts.h"  // FadeTo / ColorTo of images and texts

namespace rt {

class UiGroup;
class Image;
class UiRect;

// Tweens of user-interface components, bound to the component: destroying it kills them
// silently. Images and texts fade and colour through the generic FadeTo / ColorTo.

/// The group's alpha.
Tween FadeTo(UiGroup& group, float endAlpha, float duration);
/// The rect's anchored position, whole or per axis.
Tween AnchorTo(UiRect& rect, Vec2 endValue, float duration);
Tween AnchorXTo(UiRect& rect, float endValue, float duration);
Tween AnchorYTo(UiRect& rect, float endValue, float duration);
Tween SizeTo(UiRect& rect, Vec2 endValue, float duration);
/// A filled image's fill amount.
Tween FillTo(Image& image, float endValue, float duration);

}  // namespace rt
