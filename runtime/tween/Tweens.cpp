/*
 * Turns a getter, a setter, an end value and a duration into a tween, with the public overloads
 * all going through one template. Alpha tweens are float tweens over wrapped colour functions, and
 * a delayed call is a small sequence made of a gap and a callback. Sequences are registered with
 * the engine here, while kills are handed straight to it.
 */
#include "runtime/tween/Tweens.h"

#include <memory>
#include <utility>

#include "runtime/tween/TweenEngine.h"
#include "runtime/tween/detail/SequenceCore.h"
#include "runtime/tween/detail/ValueTweenCore.h"

namespace rt::Tweens {
namespace {

template <class T>
Tween Make(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
    return detail::MakeValueTween<T>(std::move(getter), std::move(setter), end, duration);
}

}  // namespace

Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
         float duration) {
    return Make<float>(std::move(getter), std::move(setter), endValue, duration);
}

Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 endValue,
         float duration) {
    return Make<Vec2>(std::move(getter), std::move(setter), endValue, duration);
}

Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 endValue,
         float duration) {
    return Make<Vec3>(std::move(getter), std::move(setter), endValue, duration);
}

Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue,
         float duration) {
    return Make<Color>(std::move(getter), std::move(setter), endValue, duration);
}

Tween ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float endAlpha,
              float duration) {
    // An empty getter reads as alpha 0, because calling an empty std::function would throw.
    auto get = [getter] { return getter ? getter().a : 0.0f; };
    auto set = [getter, setter](float a) {
        if (!getter || !setter) return;
        Color c = getter();
        c.a = a;
        setter(c);
    };
    return Make<float>(std::move(get), std::move(set), endAlpha, duration);
}

rt::Sequence Sequence() {
    TweenEngine* engine = TweenEngine::ForNewTween();
    if (!engine) return {};
    auto core = std::make_shared<detail::SequenceCore>();
    // The engine gets its share of the core first, since the handle then takes the pointer away.
    engine->Add(core);
    return rt::Sequence(std::move(core));
}

Tween DelayedCall(float delay, std::function<void()> callback, bool realTime) {
    // A wait that plays rather than a start delay, so OnUpdate runs through it; the callback
    // sits on the timeline, leaving OnDone to the caller.
    rt::Sequence s = Sequence();
    // The gap must come first, as the call is placed at the current end: a delay of 2 stretches
    // the timeline to 2 and the call sits there. A negative delay adds nothing, so the call sits
    // at 0.
    s.AppendGap(delay).AppendCall(std::move(callback)).RunOnRealTime(realTime);
    return s;
}

int Kill(const Object* target, bool complete) {
    TweenEngine* engine = TweenEngine::Current();
    return engine ? engine->Kill(target, complete) : 0;
}

int KillAll(bool complete) {
    TweenEngine* engine = TweenEngine::Current();
    return engine ? engine->KillAll(complete) : 0;
}

}  // namespace rt::Tweens
