/*
 * Builds tweens that animate one property of a user-interface component towards an end value. Each
 * function gives Tweens::To a getter, a setter, the target and the duration, then makes the
 * component the tween's owner. The lambdas hold a pointer to the component and run after the
 * function has returned, so SetOwner must stay on every chain.
 */
#include "runtime/ui/UITweens.h"

#include "runtime/tween/Tweens.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UiGroup.h"
#include "runtime/ui/UiRect.h"

namespace rt {

// The raw pointers in the lambdas are safe: each tween is bound to what they point at.

Tween FadeTo(UiGroup& group, float endAlpha, float duration) {
    UiGroup* g = &group;
    // SetAlpha clamps to 0 to 1, so an end value of 1.5 shows as 1.
    return Tweens::To([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, endAlpha,
                      duration)
        .SetOwner(g);
}

Tween AnchorTo(UiRect& rect, Vec2 endValue, float duration) {
    UiRect* r = &rect;
    return Tweens::To([r] { return r->place(); }, [r](Vec2 p) { r->SetPlace(p); }, endValue,
                      duration)
        .SetOwner(r);
}

Tween AnchorXTo(UiRect& rect, float endValue, float duration) {
    UiRect* r = &rect;
    return Tweens::To([r] { return r->place().x; },
                      [r](float x) {
                          // The other axis is read afresh at each step, so an X and a Y tween can
                          // run on one rect together without undoing each other's progress.
                          r->SetPlace({x, r->place().y});
                      },
                      endValue, duration)
        .SetOwner(r);
}

Tween AnchorYTo(UiRect& rect, float endValue, float duration) {
    UiRect* r = &rect;
    return Tweens::To([r] { return r->place().y; },
                      [r](float y) {
                          r->SetPlace({r->place().x, y});
                      },
                      endValue, duration)
        .SetOwner(r);
}

Tween SizeTo(UiRect& rect, Vec2 endValue, float duration) {
    UiRect* r = &rect;
    return Tweens::To([r] { return r->size(); }, [r](Vec2 s) { r->SetSize(s); }, endValue, duration)
        .SetOwner(r);
}

Tween FillTo(Image& image, float endValue, float duration) {
    Image* i = &image;
    return Tweens::To([i] { return i->fill(); }, [i](float a) { i->SetFill(a); }, endValue,
                      duration)
        .SetOwner(i);
}

}  // namespace rt
