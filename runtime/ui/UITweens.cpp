#include "runtime/ui/UITweens.h"

#include "runtime/tween/DOTween.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"

namespace rt {

// The raw pointers in the lambdas are safe: each tween is bound to what they point at.

Tween DOFade(CanvasGroup& group, float endAlpha, float duration) {
    CanvasGroup* g = &group;
    return DOTween::To([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, endAlpha,
                       duration)
        .SetTarget(g);
}

Tween DOAnchorPos(RectTransform& rect, Vec2 endValue, float duration) {
    RectTransform* r = &rect;
    return DOTween::To([r] { return r->anchoredPosition(); },
                       [r](Vec2 p) { r->SetAnchoredPosition(p); }, endValue, duration)
        .SetTarget(r);
}

Tween DOAnchorPosX(RectTransform& rect, float endValue, float duration) {
    RectTransform* r = &rect;
    return DOTween::To([r] { return r->anchoredPosition().x; },
                       [r](float x) {
                           r->SetAnchoredPosition({x, r->anchoredPosition().y});
                       },
                       endValue, duration)
        .SetTarget(r);
}

Tween DOAnchorPosY(RectTransform& rect, float endValue, float duration) {
    RectTransform* r = &rect;
    return DOTween::To([r] { return r->anchoredPosition().y; },
                       [r](float y) {
                           r->SetAnchoredPosition({r->anchoredPosition().x, y});
                       },
                       endValue, duration)
        .SetTarget(r);
}

Tween DOSizeDelta(RectTransform& rect, Vec2 endValue, float duration) {
    RectTransform* r = &rect;
    return DOTween::To([r] { return r->sizeDelta(); }, [r](Vec2 s) { r->SetSizeDelta(s); },
                       endValue, duration)
        .SetTarget(r);
}

Tween DOFillAmount(Image& image, float endValue, float duration) {
    Image* i = &image;
    return DOTween::To([i] { return i->fillAmount(); }, [i](float a) { i->SetFillAmount(a); },
                       endValue, duration)
        .SetTarget(i);
}

}  // namespace rt
