#pragma once

#include <functional>

#include "runtime/tween/Tween.h"

namespace rt {

/// A handle to a sequence: a timeline of tweens, intervals and callbacks played as one tween
/// (linear unless eased). Tweens added to it are owned by it and no longer play on their
/// own; add them right after making them, before they start. A sequence cannot change once
/// it has started. Made by rt::Tweens::Sequence().
class Sequence : public TweenApi<Sequence> {
  public:
    using TweenApi::TweenApi;
    operator Tween() const { return Tween(core_); }

    /// At the end of the timeline.
    Sequence& Append(const Tween& tween);
    /// Together with the tween appended, inserted or joined last.
    Sequence& Join(const Tween& tween);
    /// At `seconds` from the sequence's start.
    Sequence& Insert(float seconds, const Tween& tween);
    /// At the start, moving everything else later by its length.
    Sequence& Prepend(const Tween& tween);
    Sequence& AppendGap(float seconds);
    Sequence& PrependGap(float seconds);
    /// Runs when the playhead passes the end of the timeline so far (forward, in play).
    Sequence& AppendCall(std::function<void()> callback);
    Sequence& InsertCall(float seconds, std::function<void()> callback);
};

}  // namespace rt
