#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "runtime/core/Math.h"
#include "runtime/tween/Tween.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/tween/detail/TweenCore.h"

namespace rt::detail {

inline float TweenMix(float a, float b, double e) {
    return static_cast<float>(a + (b - a) * e);
}
inline Vec2 TweenMix(Vec2 a, Vec2 b, double e) {
    return {TweenMix(a.x, b.x, e), TweenMix(a.y, b.y, e)};
}
inline Vec3 TweenMix(Vec3 a, Vec3 b, double e) {
    return {TweenMix(a.x, b.x, e), TweenMix(a.y, b.y, e), TweenMix(a.z, b.z, e)};
}
inline Color TweenMix(Color a, Color b, double e) {
    return {TweenMix(a.r, b.r, e), TweenMix(a.g, b.g, e), TweenMix(a.b, b.b, e),
            TweenMix(a.a, b.a, e)};
}
template <class T>
T TweenAdd(T a, T b) {
    return a + b;
}
inline Color TweenAdd(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

template <class F>
bool CanCall(const std::optional<F>& f) {
    if constexpr (std::is_constructible_v<bool, const F&>)
        return f && static_cast<bool>(*f);  // an empty std::function does nothing
    else
        return f.has_value();
}

/// A tween of one value through a getter (read once, at start) and a setter (every update).
/// The shortcuts hand in their own small getter and setter types, so an update sets the
/// value directly; rt::Tweens::To hands in std::function ones.
template <class T, class Getter = std::function<T()>, class Setter = std::function<void(T)>>
class ValueTweenCore final : public TweenCore {
  public:
    ValueTweenCore(Getter getter, Setter setter, T end, double duration)
        : TweenCore(Ease::OutQuad, duration),
          setter_(std::move(setter)),
          endSetting_(end),
          getter_(std::move(getter)) {}

    void Release() override {
        getter_.reset();
        setter_.reset();
        TweenCore::Release();
    }

  protected:
    void Startup() override {
        if (CanCall(getter_)) start_ = (*getter_)();
        end_ = relative_ ? TweenAdd(start_, endSetting_) : endSetting_;
    }
    void Render(double t, TweenMove) override {
        if (CanCall(setter_)) (*setter_)(TweenMix(start_, end_, Progress(t)));
    }

  private:
    // The setter and the two ends are what an update reads: next to the clock.
    std::optional<Setter> setter_;
    T start_{};
    T end_{};
    T endSetting_;
    std::optional<Getter> getter_;
};

/// A value tween on the current tween engine (none: an error is logged, the handle is inert).
template <class T, class Getter, class Setter>
Tween MakeValueTween(Getter getter, Setter setter, T end, float duration) {
    TweenEngine* engine = TweenEngine::ForNewTween();
    if (!engine) return {};
    auto core = std::make_shared<ValueTweenCore<T, Getter, Setter>>(
        std::move(getter), std::move(setter), end, duration);
    engine->Add(core);
    return Tween(std::move(core));
}

}  // namespace rt::detail
