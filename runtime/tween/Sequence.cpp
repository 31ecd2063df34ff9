/*
 * Forwards each building step from a sequence handle to the shared timeline behind it. Copies of a
 * handle therefore build the same timeline, and every step returns the handle it was called on,
 * even when it did nothing, so steps can be chained.
 */
#include "runtime/tween/Sequence.h"

#include "runtime/tween/detail/SequenceCore.h"

namespace rt {
namespace {
// Gives null for a handle without a core or where AsSequence() finds no sequence, which turns the
// building step into a no-op. The pointer is borrowed: core_ keeps its target alive.
detail::SequenceCore* Timeline(const std::shared_ptr<detail::TweenCore>& core) {
    return core ? core->AsSequence() : nullptr;
}
}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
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

Sequence& Sequence::AppendGap(float seconds) {
    if (auto* s = Timeline(core_)) s->AppendGap(seconds);
    return *this;
}

Sequence& Sequence::PrependGap(float seconds) {
    if (auto* s = Timeline(core_)) s->PrependGap(seconds);
    return *this;
}

Sequence& Sequence::AppendCall(std::function<void()> callback) {
    if (auto* s = Timeline(core_)) s->AppendCall(std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCall(float seconds, std::function<void()> callback) {
    if (auto* s = Timeline(core_)) s->InsertCall(seconds, std::move(callback));
    return *this;
}

}  // namespace rt
