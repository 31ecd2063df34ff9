#pragma once

#include "runtime/routine/Routine.h"
#include "runtime/tween/Tween.h"

namespace rt {

/// `co_await rt::TweenDone(tween);` in a routine continues once the tween has
/// completed or was killed (at once for a handle without a tween). Like every wait on a
/// condition, it is checked in the routines' pass of a frame.
Until TweenDone(const Tween& tween);

}  // namespace rt
