#pragma once

namespace rt {

/// Easing of a tween's progress. Tweens ease OutQuad unless told otherwise; sequences and
/// delayed calls run linearly.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    OutElastic,
    OutBounce,
};

/// The standard overshoot of the back easings (about 10 % past the end).
constexpr float kBackOvershoot = 1.70158f;

/// Eased progress for linear progress t in [0, 1]: 0 at 0 and 1 at 1; back, elastic and
/// bounce easings leave [0, 1] in between. `overshoot` only affects the back easings.
float EaseValue(Ease ease, float t, float overshoot = kBackOvershoot);

}  // namespace rt
