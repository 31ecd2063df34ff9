#include "runtime/render/RenderTweens.h"

#include "runtime/render/SpriteRenderer.h"
#include "runtime/tween/TweenShortcuts.h"

namespace rt {

// Out of line so sprite code need not instantiate the generic colour-tween templates.
Tween DOFade(SpriteRenderer& renderer, float endAlpha, float duration) {
    return DOFade<SpriteRenderer>(renderer, endAlpha, duration);
}

Tween DOColor(SpriteRenderer& renderer, Color endValue, float duration) {
    return DOColor<SpriteRenderer>(renderer, endValue, duration);
}

}  // namespace rt
