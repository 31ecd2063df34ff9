#include "runtime/render/RenderTweens.h"

#include "runtime/render/SpriteRenderer.h"
#include "runtime/tween/TweenShortcuts.h"

namespace rt {

// Out of line so sprite code need not instantiate the generic colour-tween templates.
Tween FadeTo(SpriteRenderer& renderer, float endAlpha, float duration) {
    return FadeTo<SpriteRenderer>(renderer, endAlpha, duration);
}

Tween ColorTo(SpriteRenderer& renderer, Color endValue, float duration) {
    return ColorTo<SpriteRenderer>(renderer, endValue, duration);
}

}  // namespace rt
