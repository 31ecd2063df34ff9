#pragma once

namespace rt {

/// How a looping tween starts its next loop: from the start again, or playing back to it.
enum class RepeatKind { Restart, BackAndForth };

/// Which clock drives a tween: scaled frame time, real frame time, or the fixed step (the
/// fixed-step pass runs before the physics step).
enum class TweenClock { Scaled, Real, FixedStep };

/// Straight segments between the points of a path, or a smooth curve through them.
enum class PathType { Linear, CatmullRom };

}  // namespace rt
