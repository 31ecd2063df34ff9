/*
 * Forwards timeline edits from a sequence handle to the SequenceCore behind it and returns the
 * same handle, so calls can be chained. Each edit first asks Timeline for that core; when there is
 * none, the edit is skipped and the chain still goes on.
 */
#include "runtime/tween/Sequence.h"

#include "runtime/tween/detail/SequenceCore.h"

namespace rt {
namespace {
detail::SequenceCore* Timeline(const std::shared_ptr<detail::TweenCore>& core) {
    return core ? core->AsSequence() : nullptr;
}
}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
    // The added tween's core is passed on as it is, so a handle without a tween hands over null.
    if (auto* s = Timeline(core_)) s->Append(tween.core());
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (auto* s = Timeline(core_)) s->Join(tween.core());
    return *this;
}

Sequence& Sequence::Insert(float seconds, const Tween& tween) {
    if (auto* s = Timeline(core_)) s->Insert(seconds, tween.core());
    return *this;
}

Sequence& Sequence::Prepend(const Tween& tween) {
    if (auto* s = Timeline(core_)) s->Prepend(tween.core());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* s = Timeline(core_)) s->AppendInterval(seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (auto* s = Timeline(core_)) s->PrependInterval(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    // Without a timeline the callback is discarded without being run.
    if (auto* s = Timeline(core_)) s->AppendCallback(std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float seconds, std::function<void()> callback) {
    if (auto* s = Timeline(core_)) s->InsertCallback(seconds, std::move(callback));
    return *this;
}

}  // namespace rt
