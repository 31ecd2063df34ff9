/*
 * Lays out nested tweens and callbacks on one timeline, then plays it by moving a playhead. Edits
 * are accepted only until the clock moves or the sequence is killed or nested; they keep the items
 * sorted by start time and stretch the duration when needed. While playing, Render turns loop time
 * into a playhead position, and Drive gives the tweens it reaches their local time and runs
 * callbacks on the way forward.
 */
#include "runtime/tween/detail/SequenceCore.h"

#include <algorithm>
#include <cmath>

#include "runtime/log/Log.h"

namespace rt::detail {

SequenceCore::SequenceCore() : TweenCore(Ease::Linear, 0) {}

// --- layout ---------------------------------------------------------------------------------

bool SequenceCore::Editable() const {
    if (killed()) {
        Log::Error("a killed sequence cannot be changed");
        return false;
    }
    // The clock can already have moved through part of the delay before the sequence counts as
    // started, so both are checked.
    if (started() || total() > 0) {
        Log::Error("a sequence cannot be changed once it has started");
        return false;
    }
    if (parent()) {
        Log::Error("a sequence cannot be changed once it is nested in another");
        return false;
    }
    return true;
}

bool SequenceCore::Accept(const std::shared_ptr<TweenCore>& tween) {
    if (!Editable()) return false;
    const char* problem = !tween                                   ? "is not a valid tween"
                          : tween.get() == this                    ? "is the sequence itself"
                          : tween->parent()                        ? "is already in a sequence"
                          : tween->killed()                        ? "was killed"
                          : tween->started() || tween->total() > 0 ? "is already running"
                                                                   : nullptr;
    if (problem) {
        Log::Error(std::string("a tween added to a sequence ") + problem + "; it is left out");
        return false;
    }
    // Adoption comes last, so a refused tween is left unchanged. It also has to come before the
    // span is measured, because it turns an endless loop into a single one.
    tween->AdoptBy(this);
    return true;
}

void SequenceCore::Place(Item item, bool first) {
    auto at = first ? std::lower_bound(items_.begin(), items_.end(), item.start,
                                       [](const Item& i, double s) { return i.start < s; })
                    : std::upper_bound(items_.begin(), items_.end(), item.start,
                                       [](double s, const Item& i) { return s < i.start; });
    if (item.tween) item.span = item.tween->Span();
    double end = item.start + item.span;
    if (items_.capacity() == 0) {
        // Most timelines hold a few items: one allocation instead of growing by doubling.
        const std::ptrdiff_t index = at - items_.begin();
        items_.reserve(4);
        at = items_.begin() + index;
    }
    items_.insert(at, std::move(item));
    duration_ = std::max(duration_, end);
}

void SequenceCore::Shift(double seconds) {
    for (Item& i : items_) i.start += seconds;
    lastInsert_ += seconds;
    duration_ += seconds;
}

void SequenceCore::Append(std::shared_ptr<TweenCore> tween) {
    if (!Accept(tween)) return;
    // Set before Place stretches the duration: after appending 2 s and then 3 s, the second tween
    // starts at 2 and a following Join lands at 2 as well.
    lastInsert_ = duration_;
    Place({duration_, std::move(tween), {}}, false);
}

void SequenceCore::Join(std::shared_ptr<TweenCore> tween) {
    if (!Accept(tween)) return;
    Place({lastInsert_, std::move(tween), {}}, false);
}

void SequenceCore::Insert(double at, std::shared_ptr<TweenCore> tween) {
    if (!Accept(tween)) return;
    lastInsert_ = std::max(0.0, at);
    Place({lastInsert_, std::move(tween), {}}, false);
}

void SequenceCore::Prepend(std::shared_ptr<TweenCore> tween) {
    if (!Accept(tween)) return;
    // The other items move before the new one goes in, or it would be shifted too.
    Shift(tween->Span());
    lastInsert_ = 0;
    Place({0, std::move(tween), {}}, true);
}

void SequenceCore::AppendGap(double seconds) {
    // lastInsert_ stays put, so a Join after a gap still lines up with the last placed tween, not
    // with the end of the gap.
    if (Editable()) duration_ += std::max(0.0, seconds);
}

void SequenceCore::PrependGap(double seconds) {
    if (Editable()) Shift(std::max(0.0, seconds));
}

void SequenceCore::InsertCall(double at, std::function<void()> callback) {
    if (!Editable() || !callback) return;
    Place(
        {std::max(0.0, at), nullptr, std::make_unique<std::function<void()>>(std::move(callback))},
        false);
}

// --- playing --------------------------------------------------------------------------------

void SequenceCore::Render(double t, TweenMove move) {
    // Easing bends the whole timeline: with a duration of 4 and OutQuad, t = 2 gives 0.5 * 1.5 =
    // 0.75, so the head is at 3. An easing that dips makes the head move backward.
    double head = duration_ <= kTimeEpsilon ? 0
                  : IsLinear()              ? t
                                            : EaseAt(t / duration_) * duration_;
    Drive(head, move);
}

void SequenceCore::Drive(double to, TweenMove move) {
    const double from = playhead_;
    playhead_ = to;
    if (to >= from) {
        // While the halt epoch stays, nothing was killed and no request changed: the sequence
        // is halted exactly when it was before the nested update.
        const unsigned epoch = HaltEpoch();
        const bool halted = Halted();
        for (Item& item : items_) {
            if (item.start - kTimeEpsilon > to) break;
            if (!item.tween) {
                // A move from 1.9 to 2.1 runs a callback at 2, and the next step starts past it,
                // so it runs once per pass. Starting from -1, a callback at 0 qualifies too.
                if (move == TweenMove::Play && item.start - kTimeEpsilon > from) {
                    (*item.callback)();
                    if (Halted()) return;
                }
                continue;
            }
            // A tween passed over in one big step is clamped to its span, so it still shows its
            // end.
            const double at = std::clamp(to - item.start, 0.0, item.span);
            if (at == item.at) continue;
            item.at = at;
            item.tween->Goto(at, move);
            if (HaltEpoch() != epoch ? Halted() : halted) return;
        }
        return;
    }
    // Backward (a back-and-forth half, a rewind): later tweens first, so the earliest one's values
    // show where several drive the same property.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        // A tween that has not started has captured no values to go back to.
        if (!it->tween || !it->tween->started()) continue;
        it->at = std::clamp(to - it->start, 0.0, it->span);
        it->tween->Goto(it->at, move);
        if (Halted()) return;
    }
    // Back at the start, the playhead goes below 0 so that callbacks at 0 run on the next way
    // forward.
    if (to <= kTimeEpsilon) playhead_ = -1;
}

void SequenceCore::OnLoopRestart(TweenMove move) {
    Drive(0, move);
    playhead_ = -1;
}

void SequenceCore::OnKilled(bool fireCallbacks) {
    // KillWith is used here because Kill ignores nested tweens.
    for (Item& item : items_)
        if (item.tween) item.tween->KillWith(fireCallbacks);
}

bool SequenceCore::Binds(const Object* target) const {
    if (TweenCore::Binds(target)) return true;
    for (const Item& item : items_)
        if (item.tween && item.tween->Binds(target)) return true;
    return false;
}

void SequenceCore::Release() {
    for (Item& item : items_)
        if (item.tween) item.tween->Release();
    items_.clear();
    TweenCore::Release();
}

}  // namespace rt::detail
