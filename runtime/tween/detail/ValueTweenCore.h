#pragma once

#include <functional>
#include <utility>

#include "runtime/core/Math.h"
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

/// A tween of one value through a getter (read once, at start) and a setter (every update).
template <class T>
class ValueTweenCore final : public TweenCore {
  public:
    ValueTweenCore(std::function<T()> getter, std::function<void(T)> setter, T end, double duration)
        : TweenCore(Ease::OutQuad, duration),
          getter_(std::move(getter)),
          setter_(std::move(setter)),
          endSetting_(end) {}

    void Release() override {
        getter_ = nullptr;
        setter_ = nullptr;
        TweenCore::Release();
    }

  protected:
    void Startup() override {
        if (getter_) start_ = getter_();
        end_ = relative_ ? TweenAdd(start_, endSetting_) : endSetting_;
    }
    void Render(double t, TweenMove) override {
        if (setter_) setter_(TweenMix(start_, end_, Progress(t)));
    }

  private:
    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T endSetting_;
    T start_{};
    T end_{};
};

}  // namespace rt::detail
