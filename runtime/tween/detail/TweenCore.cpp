/*
 * Runs the clock of a tween: a new time is split into delay, loop number and position within the
 * loop, and that position is shown through Render. Advance adds frame time and the controls jump,
 * both by way of Goto. During an update, restart, rewind and complete are only noted as a request;
 * the walk stops at its next Halted check, and Advance carries the request out once it has
 * unwound. A plain kill takes effect at once and is noticed by the same check.
 */
#include "runtime/tween/detail/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "runtime/log/Log.h"
#include "runtime/tween/AnimationCurve.h"

namespace rt::detail {

// Control requests made from a tween's own callbacks wait until its update unwinds.
struct TweenCore::Busy {
    TweenCore& core;
    explicit Busy(TweenCore& c) : core(c) { ++core.busy_; }
    ~Busy() { --core.busy_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

TweenCore::TweenCore(Ease defaultEase, double duration)
    : duration_(std::max(0.0, duration)), ease_(defaultEase) {}

TweenCore::~TweenCore() = default;

void TweenCore::SetEasing(rt::Ease ease, float overshoot) {
    ease_ = ease;
    overshoot_ = overshoot;
    // A curve wins over the named easing, so it has to go for the new easing to show.
    curve_.reset();
}

void TweenCore::SetCurve(std::shared_ptr<const AnimationCurve> curve) {
    curve_ = std::move(curve);
}

void TweenCore::SetDelay(double seconds) {
    if (parent_) {
        Log::Warning("SetDelay on a tween inside a sequence is ignored");
        return;
    }
    delay_ = std::max(0.0, seconds);
}

void TweenCore::Repeat(int count, RepeatKind type) {
    if (parent_) {
        Log::Warning("Repeat on a tween inside a sequence is ignored");
        return;
    }
    loops_ = count < 0 ? -1 : std::max(1, count);
    repeatKind_ = type;
}

void TweenCore::SetClock(TweenClock type) {
    clock_ = type;
}

void TweenCore::SetOwner(Object* target) {
    target_ = Ref<Object>(target);
    // Remembers that a target was set, so a destroyed one can be told from none at all; only a
    // destroyed one ends the tween.
    hasTarget_ = target != nullptr;
}

void TweenCore::SetCallback(Slot slot, std::function<void()> fn) {
    if (!callbacks_) {
        if (!fn) return;
        callbacks_ = std::make_unique<Callbacks>();
    }
    (*callbacks_).*slot = std::move(fn);
}

// --- controls -------------------------------------------------------------------------------

void TweenCore::Pause() {
    if (!parent_ && !killed_) playing_ = false;
}

void TweenCore::Play() {
    if (!parent_ && !killed_) playing_ = true;
}

void TweenCore::ResetClock() {
    Busy busy(*this);
    // The jump shows the start values without callbacks. started_ stays set, so the captured start
    // values are kept and the start callback does not run again.
    if (started_) Goto(0, TweenMove::Jump);
    total_ = 0;
    completedLoops_ = 0;
    completed_ = false;
}

void TweenCore::Restart() {
    if (parent_ || killed_) return;
    if (busy_) {
        SetRequest(Request::Restart);
        return;
    }
    if (TargetDead()) return KillSilently();
    ResetClock();
    playing_ = true;
}

void TweenCore::Rewind() {
    if (parent_ || killed_) return;
    if (busy_) {
        SetRequest(Request::Rewind);
        return;
    }
    if (TargetDead()) return KillSilently();
    ResetClock();
    playing_ = false;
}

void TweenCore::Complete(bool withCallbacks) {
    if (parent_ || killed_ || EffectiveLoops() < 0) return;  // an endless tween has no end
    if (busy_) {
        SetRequest(withCallbacks ? Request::CompleteWithCallbacks : Request::Complete);
        return;
    }
    if (TargetDead()) return KillSilently();
    {
        Busy busy(*this);
        const TweenMove move = withCallbacks ? TweenMove::Play : TweenMove::Jump;
        Goto(Span(), move);
        SetRequest(Request::None);  // a finished tween takes no more requests
        if (killed_) return;
        // A jump fires nothing on its way, so complete is reported here. After a playing walk it
        // is reported here only if that walk stopped before the end.
        if (move == TweenMove::Jump || !completed_) {
            completed_ = true;
            Fire(&Callbacks::complete);
        }
    }
    KillWith(true);
}

void TweenCore::Kill(bool complete) {
    if (parent_ || killed_) return;
    // During an update the completing form waits as a request, while a plain kill acts at once. An
    // endless tween has no end to show and is simply killed.
    if (complete && EffectiveLoops() >= 0)
        Complete(false);
    else
        KillWith(true);
}

void TweenCore::KillWith(bool fireCallbacks) {
    if (killed_) return;
    // Set first, so a kill made from a callback below returns at once. Raising the epoch makes a
    // sequence driving this tween check Halted again.
    killed_ = true;
    ++haltEpoch_;
    playing_ = false;
    OnKilled(fireCallbacks);
    if (fireCallbacks) Fire(&Callbacks::kill);
}

void TweenCore::Release() {
    callbacks_.reset();
}

void TweenCore::AdoptBy(TweenCore* parent) {
    parent_ = parent;
    // An endless tween has an infinite span, which would leave the timeline without an end.
    if (loops_ < 0) {
        Log::Warning("an endless loop inside a sequence plays once");
        loops_ = 1;
    }
}

bool TweenCore::Binds(const Object* target) const {
    return hasTarget_ && target && target_.get() == target;
}

// --- queries --------------------------------------------------------------------------------

double TweenCore::Elapsed(bool includeLoops) const {
    double played = std::max(0.0, total_ - delay_);
    if (includeLoops || completed_) return includeLoops ? played : duration_;
    // With delay 1, duration 2 and a total of 4, played is 3; one completed loop leaves 1.
    return std::clamp(played - completedLoops_ * duration_, 0.0, duration_);
}

double TweenCore::Duration(bool includeLoops) const {
    if (!includeLoops) return duration_;
    int loops = EffectiveLoops();
    return loops < 0 ? std::numeric_limits<double>::infinity() : duration_ * loops;
}

int TweenCore::EffectiveLoops() const {
    // Loops of no length count as one, so even an endless tween of zero duration ends.
    return duration_ <= kTimeEpsilon ? 1 : loops_;
}

double TweenCore::Span() const {
    int loops = EffectiveLoops();
    return loops < 0 ? std::numeric_limits<double>::infinity() : delay_ + duration_ * loops;
}

const TweenCore& TweenCore::Root() const {
    const TweenCore* c = this;
    while (c->parent_) c = c->parent_;
    return *c;
}

TweenCore& TweenCore::Root() {
    TweenCore* c = this;
    while (c->parent_) c = c->parent_;
    return *c;
}

double TweenCore::CurveAt(double t) const {
    return curve_->EvaluateNormalized(static_cast<float>(t));
}

// --- the clock ------------------------------------------------------------------------------

bool TweenCore::Fire(Slot slot) {
    if (callbacks_ && (*callbacks_).*slot) {
        // Moved out while it runs: the callback may replace itself or kill its tween.
        std::function<void()> fn = std::move((*callbacks_).*slot);
        (*callbacks_).*slot = nullptr;
        fn();
        // The callback goes back only if it did not set a new one and callbacks_ was not released
        // while it ran.
        if (callbacks_ && !((*callbacks_).*slot)) (*callbacks_).*slot = std::move(fn);
    }
    return Halted();
}

void TweenCore::KillRoot() {
    Root().KillSilently();
}

void TweenCore::Advance(double dt) {
    if (killed_ || !playing_ || parent_) return;
    {
        Busy busy(*this);
        Goto(total_ + dt, TweenMove::Play);
    }
    if (killed_) return;
    if (completed_) {
        SetRequest(Request::None);
        KillWith(true);
        return;
    }
    const Request request = request_;
    // Cleared before it is carried out: a waiting request makes Halted true, which would stop the
    // restart or completion itself.
    SetRequest(Request::None);
    switch (request) {
        case Request::None:
            break;
        case Request::Complete:
            Complete(false);
            break;
        case Request::CompleteWithCallbacks:
            Complete(true);
            break;
        case Request::Restart:
            Restart();
            break;
        case Request::Rewind:
            Rewind();
            break;
    }
}

void TweenCore::GotoGeneral(double to, TweenMove move) {
    const double span = Span();
    to = std::clamp(to, 0.0, span);
    const double from = total_;
    const bool forward = to >= from;
    // A tween that has not started goes on even when the time is unchanged, so one without a delay
    // can start at 0.
    if (to == from && started_) return;
    if (!started_ && !forward) {
        total_ = to;
        return;
    }
    total_ = to;
    const bool callbacks = move == TweenMove::Play && forward;

    // The tolerance lets 0.999995 count as the end of a delay of 1.
    if (to + kTimeEpsilon < delay_) {
        if (started_) {  // played back into the delay: show the start
            completedLoops_ = 0;
            completed_ = false;
            RenderLoop(0, 0, move);
        }
        return;
    }
    if (!started_) {
        if (TargetDead()) return KillRoot();
        started_ = true;
        Startup();
        if (callbacks && Fire(&Callbacks::start)) return;
    }

    const double active = std::max(0.0, to - delay_);
    const int loops = EffectiveLoops();
    // Within the first loop (most updates) the quotient below is under 1 exactly when the
    // dividend is under the duration, so the division is skipped.
    const double into = active + kTimeEpsilon;
    // With duration 2, an active time of 5 gives 2 full loops, and so does 3.999995 thanks to the
    // tolerance.
    int reached = duration_ <= kTimeEpsilon ? 1
                  : into < duration_        ? 0
                                            : static_cast<int>(std::floor(into / duration_));
    const bool finished = loops >= 0 && reached >= loops;
    if (finished) reached = loops;

    if (!forward) {
        completed_ = false;
        // At the very end the last loop is shown in full, not the start of one past it.
        if (finished) {
            completedLoops_ = loops - 1;
            RenderLoop(loops - 1, duration_, move);
        } else {
            completedLoops_ = reached;
            RenderLoop(reached, std::clamp(active - reached * duration_, 0.0, duration_), move);
        }
        return;
    }

    if (finished && completed_) return;
    // Every loop boundary crossed shows its end value and reports its step, however big dt.
    for (int l = completedLoops_; l < reached; ++l) {
        // With loops of 1 s, a playing step from 0.5 to 2.3 shows the ends of loops 0 and 1,
        // reports both, and then shows loop 2 at 0.3.
        RenderLoop(l, duration_, move);
        if (Halted()) return;
        completedLoops_ = l + 1;
        // The last loop leaves here, before OnLoopRestart could take the shown values back to the
        // start.
        if (finished && l + 1 == reached) break;
        if (callbacks && Fire(&Callbacks::stepComplete)) return;
        if (repeatKind_ == RepeatKind::Restart) {
            OnLoopRestart(move);
            if (Halted()) return;
        }
    }
    if (finished) {
        total_ = span;
        if (callbacks && (Fire(&Callbacks::update) || Fire(&Callbacks::stepComplete))) return;
        // Set before the callback runs, so IsComplete is already true inside it.
        completed_ = true;
        if (callbacks) Fire(&Callbacks::complete);
        return;
    }
    // The remainder can fall just below 0 when the tolerance has rounded the loop up: with
    // duration 1, 0.999995 - 1 is clamped to 0.
    RenderLoop(reached, std::clamp(active - reached * duration_, 0.0, duration_), move);
    if (callbacks && callbacks_ && callbacks_->update && !Halted()) Fire(&Callbacks::update);
}

}  // namespace rt::detail
