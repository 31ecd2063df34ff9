/*
 * Each function wraps one component property in a getter and a setter and hands both to Tweens::To
 * with the end value and duration. No start value is passed, so it has to come from the getter.
 * SetTarget then ties the tween to the component, which the lambdas need because they hold a bare
 * pointer to it.
 */
#include "runtime/ui/UITweens.h"

#include "runtime/tween/Tweens.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UiRect.h"

namespace rt {

// The raw pointers in the lambdas are safe: each tween is bound to what they point at.

Tween FadeTo(CanvasGroup& group, float endAlpha, float duration) {
    CanvasGroup* g = &group;
    return Tweens::To([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, endAlpha,
                      duration)
        .SetTarget(g);
}

Tween AnchorTo(UiRect& rect, Vec2 endValue, float duration) {
    UiRect* r = &rect;
    return Tweens::To([r] { return r->anchoredPosition(); },
                      [r](Vec2 p) { r->SetAnchoredPosition(p); }, endValue, duration)
        .SetTarget(r);
}

Tween AnchorXTo(UiRect& rect, float endValue, float duration) {
    UiRect* r = &rect;
    return Tweens::To([r] { return r->anchoredPosition().x; },
                      [r](float x) {
                          // y is read afresh at every step, so an AnchorYTo on the same rect can
                          // run at the same time without being overwritten.
                          r->SetAnchoredPosition({x, r->anchoredPosition().y});
                      },
                      endValue, duration)
        .SetTarget(r);
}

Tween AnchorYTo(UiRect& rect, float endValue, float duration) {
    UiRect* r = &rect;
    return Tweens::To([r] { return r->anchoredPosition().y; },
                      [r](float y) {
                          // Keeps the current x, for the same reason as in AnchorXTo.
                          r->SetAnchoredPosition({r->anchoredPosition().x, y});
                      },
                      endValue, duration)
        .SetTarget(r);
}

// endValue is a sizeDelta, not the size that rect() reports.
Tween SizeTo(UiRect& rect, Vec2 endValue, float duration) {
    UiRect* r = &rect;
    return Tweens::To([r] { return r->sizeDelta(); }, [r](Vec2 s) { r->SetSizeDelta(s); }, endValue,
                      duration)
        .SetTarget(r);
}

Tween FillTo(Image& image, float endValue, float duration) {
    Image* i = &image;
    return Tweens::To([i] { return i->fillAmount(); }, [i](float a) { i->SetFillAmount(a); },
                      endValue, duration)
        .SetTarget(i);
}

}  // namespace rt
