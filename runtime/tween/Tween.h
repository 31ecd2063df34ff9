#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "runtime/tween/AnimationCurve.h"
#include "runtime/tween/Ease.h"
#include "runtime/tween/TweenTypes.h"
#include "runtime/tween/detail/TweenCore.h"

namespace rt {

class Object;

/// What every tween handle offers: fluent settings, callbacks, controls and queries. A
/// handle is cheap to copy; all copies control the same tween. Everything is a harmless
/// no-op on a handle whose tween was killed or finished (finished tweens are killed), or
/// that never had one. Settings are meant for the moment of creation: a tween starts with
/// the next pass of the tween engine.
template <class Self>
class TweenApi {
  public:
    TweenApi() = default;
    explicit TweenApi(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    /// Tweens ease OutQuad unless told; `overshoot` tunes the back easings.
    Self& Ease(rt::Ease ease, float overshoot = kBackOvershoot) {
        if (core_) core_->SetEasing(ease, overshoot);
        return self();
    }
    /// Eases by a curve read across its key range.
    Self& Ease(const AnimationCurve& curve) {
        if (core_) core_->SetCurve(std::make_shared<const AnimationCurve>(curve));
        return self();
    }
    Self& Ease(std::shared_ptr<const AnimationCurve> curve) {
        if (core_) core_->SetCurve(std::move(curve));
        return self();
    }
    /// Seconds before the tween starts; its start values are read when the delay is over.
    Self& SetDelay(float seconds) {
        if (core_) core_->SetDelay(seconds);
        return self();
    }
    /// `count` loops in all, -1 without end. A back-and-forth loop plays forward then
    /// backward, each half one loop.
    Self& Repeat(int count, RepeatKind kind = RepeatKind::Restart) {
        if (core_) core_->Repeat(count, kind);
        return self();
    }
    Self& RunOn(TweenClock clock) {
        if (core_) core_->SetClock(clock);
        return self();
    }
    /// Runs on real time (true) or on scaled time (false).
    Self& RunOnRealTime(bool realTime) {
        return RunOn(realTime ? TweenClock::Real : TweenClock::Scaled);
    }
    /// Binds the tween to an object: once the object is destroyed the tween is killed
    /// silently (no callbacks, no more values set). Shortcut tweens bind themselves.
    Self& SetOwner(Object* owner) {
        if (core_) core_->SetOwner(owner);
        return self();
    }
    /// The end value is an offset from the start value.
    Self& Relative(bool relative = true) {
        if (core_) core_->Relative(relative);
        return self();
    }

    /// When the tween first leaves its delay.
    Self& OnStart(std::function<void()> fn) { return On(&Slots::start, std::move(fn)); }
    /// After every update that moved it.
    Self& OnUpdate(std::function<void()> fn) { return On(&Slots::update, std::move(fn)); }
    /// After every loop, the last one included.
    Self& OnLoopDone(std::function<void()> fn) { return On(&Slots::stepComplete, std::move(fn)); }
    /// Once, when it reaches its end (or Complete() jumps there).
    Self& OnDone(std::function<void()> fn) { return On(&Slots::complete, std::move(fn)); }
    /// When it is killed, by Kill() or by finishing; not when its target was destroyed.
    Self& OnKilled(std::function<void()> fn) { return On(&Slots::kill, std::move(fn)); }

    Self& Pause() {
        if (core_) core_->Pause();
        return self();
    }
    Self& Play() {
        if (core_) core_->Play();
        return self();
    }
    /// Back to the start (values included; the delay plays again) and playing.
    void Restart() {
        if (core_) core_->Restart();
    }
    /// Back to the start and paused.
    void Rewind() {
        if (core_) core_->Rewind();
    }
    /// Jumps to the end, runs OnDone and kills the tween; endless loops have no end and
    /// ignore it. withCallbacks also runs what lies on the way: loop steps, the callbacks and
    /// nested tweens' callbacks of a sequence.
    void Complete(bool withCallbacks = false) {
        if (core_) core_->Complete(withCallbacks);
    }
    /// Runs OnKilled; with complete, completes it first (see Complete).
    void Kill(bool complete = false) {
        if (core_) core_->Kill(complete);
    }

    bool IsActive() const { return core_ && core_->IsActive(); }
    bool IsPlaying() const { return core_ && core_->IsPlaying(); }
    bool IsComplete() const { return core_ && core_->IsComplete(); }
    /// Seconds played, delay excluded; with includeLoops false, within the current loop.
    float Elapsed(bool includeLoops = true) const {
        return core_ ? static_cast<float>(core_->Elapsed(includeLoops)) : 0.0f;
    }
    /// Seconds of one loop, or of all loops (infinite for endless ones).
    float Duration(bool includeLoops = true) const {
        return core_ ? static_cast<float>(core_->Duration(includeLoops)) : 0.0f;
    }
    /// The loop count set (-1 endless).
    int Loops() const { return core_ ? core_->Loops() : 0; }
    int CompletedLoops() const { return core_ ? core_->CompletedLoops() : 0; }

    const std::shared_ptr<detail::TweenCore>& core() const { return core_; }

  protected:
    using Slots = detail::TweenCore::Callbacks;
    Self& self() { return static_cast<Self&>(*this); }
    Self& On(detail::TweenCore::Slot slot, std::function<void()> fn) {
        if (core_) core_->SetCallback(slot, std::move(fn));
        return self();
    }

    std::shared_ptr<detail::TweenCore> core_;
};

/// A handle to a tween (see TweenApi); made by rt::Tweens and the transform and colour shortcuts.
class Tween : public TweenApi<Tween> {
  public:
    using TweenApi::TweenApi;
};

}  // namespace rt
