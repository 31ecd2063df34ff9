#pragma once

#include <functional>
#include <memory>

#include "runtime/core/Ref.h"
#include "runtime/tween/Ease.h"
#include "runtime/tween/TweenTypes.h"

namespace rt {

class AnimationCurve;

namespace detail {

class SequenceCore;

/// Playing runs callbacks; jumping (rewind, restart, complete) only sets values.
enum class TweenMove { Play, Jump };

/// Clock comparisons allow this much drift, so float frame times that sum to a duration
/// reach it in the frame they should.
constexpr double kTimeEpsilon = 1e-5;

/// The shared state behind rt::Tween handles: settings, clock, callbacks and controls.
/// Subclasses say what a moment of the tween looks like (Render). Owned by the tween engine
/// while it runs on its own, by its sequence once nested.
class TweenCore {
  public:
    explicit TweenCore(Ease defaultEase, double duration);
    virtual ~TweenCore();
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    struct Callbacks {
        std::function<void()> start, update, stepComplete, complete, kill;
    };
    using Slot = std::function<void()> Callbacks::*;

    // Settings. Timing settings of a nested tween are fixed by its sequence's layout.
    void SetEasing(rt::Ease ease, float overshoot);
    void SetCurve(std::shared_ptr<const AnimationCurve> curve);
    void SetDelay(double seconds);
    void Repeat(int count, RepeatKind type);
    void SetClock(TweenClock type);
    void SetOwner(Object* target);
    void Relative(bool relative) { relative_ = relative; }
    void SetCallback(Slot slot, std::function<void()> fn);

    // Controls; no-ops on killed tweens and on tweens nested in a sequence.
    void Pause();
    void Play();
    void Restart();
    void Rewind();
    void Complete(bool withCallbacks);
    void Kill(bool complete);

    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return !killed_ && playing_ && !completed_; }
    bool IsComplete() const { return completed_; }
    double Elapsed(bool includeLoops) const;
    double Duration(bool includeLoops) const;
    int Loops() const { return loops_; }
    int CompletedLoops() const { return completedLoops_; }

    // Engine and sequence side.
    /// One pass of the engine: moves the clock on by dt and kills the tween once finished.
    void Advance(double dt);
    /// Moves the clock to `to` seconds since the start, delay included, showing that moment.
    /// Most moves go forward inside the first loop of a started tween: no loop end, start or
    /// delay to handle, so that case is decided here without the general walk.
    [[gnu::always_inline]] void Goto(double to, TweenMove move) {
        if (started_ && to > total_ && duration_ > kTimeEpsilon && to + kTimeEpsilon >= delay_) {
            const double active = to - delay_ > 0.0 ? to - delay_ : 0.0;
            if (active + kTimeEpsilon < duration_) {
                total_ = to;
                RenderLoop(0, active, move);
                if (move == TweenMove::Play && callbacks_ && callbacks_->update && !Halted())
                    Fire(&Callbacks::update);
                return;
            }
        }
        GotoGeneral(to, move);
    }
    /// Delay plus every loop; infinite for endless loops.
    double Span() const;
    bool TargetDead() const { return hasTarget_ && !target_.get(); }
    virtual bool Binds(const Object* target) const;
    /// The timeline behind a sequence handle; null for every other tween.
    virtual SequenceCore* AsSequence() { return nullptr; }
    void KillWith(bool fireCallbacks);
    void KillSilently() { KillWith(false); }
    /// Drops callbacks and captured functions once the tween is out of every list, so
    /// captures are freed and a callback holding its own handle does not leak.
    virtual void Release();
    void AdoptBy(TweenCore* parent);

    TweenClock clock() const { return clock_; }
    TweenCore* parent() const { return parent_; }
    bool started() const { return started_; }
    bool killed() const { return killed_; }
    bool playing() const { return playing_; }
    double total() const { return total_; }
    /// Moves on whenever any tween is killed or a control request is made or dropped: while
    /// it stays the same, what Halted() returns stays the same, so a sequence driving many
    /// tweens need not walk the chain after each.
    static unsigned HaltEpoch() { return haltEpoch_; }
    /// This tween or one it is nested in was killed, or its root has a control request
    /// waiting: whatever update is under way stops.
    bool Halted() const {
        for (const TweenCore* c = this;; c = c->parent_) {
            if (c->killed_) return true;
            if (!c->parent_) return c->request_ != Request::None;
        }
    }

  protected:
    /// Captures start values; runs once, when the tween first leaves its delay.
    virtual void Startup() {}
    /// Shows the moment t seconds into a loop, already mirrored for backward back-and-forth halves.
    virtual void Render(double t, TweenMove move) = 0;
    /// A restart loop begins again from the start.
    virtual void OnLoopRestart(TweenMove) {}
    /// The tween was killed; sequences pass it on to what they hold.
    virtual void OnKilled(bool /*fireCallbacks*/) {}
    /// Eased progress for linear progress t in [0, 1]. The default easing and linear ones
    /// are worked out here; they give the same floats as EaseValue.
    double EaseAt(double t) const {
        if (ease_ == rt::Ease::OutQuad && !curve_) {
            // Clamped first, the ends give 0 and 1 as EaseValue does, so only the inside of the
            // range needs working out.
            if (t <= 0.0) return 0.0;
            if (t >= 1.0) return 1.0;
            const float f = static_cast<float>(t);
            return f * (2 - f);
        }
        t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
        if (curve_) return CurveAt(t);
        if (ease_ == rt::Ease::Linear) return t;
        return EaseValue(ease_, static_cast<float>(t), overshoot_);
    }
    /// Eased progress of the moment t seconds into a loop.
    double Progress(double t) const {
        return duration_ > kTimeEpsilon ? EaseAt(t / duration_) : 1.0;
    }
    bool IsLinear() const { return ease_ == rt::Ease::Linear && !curve_; }

  private:
    enum class Request : unsigned char { None, Complete, CompleteWithCallbacks, Restart, Rewind };
    struct Busy;

    void GotoGeneral(double to, TweenMove move);
    void SetRequest(Request r) {
        request_ = r;
        ++haltEpoch_;
    }
    double CurveAt(double t) const;
    int EffectiveLoops() const;
    /// A target can die inside a callback of this very update (immediate destruction).
    void RenderLoop(int loop, double pos, TweenMove move) {
        if (TargetDead()) return KillRoot();
        const bool backward = repeatKind_ == RepeatKind::BackAndForth && loop % 2 == 1;
        Render(backward ? duration_ - pos : pos, move);
    }
    void KillRoot();
    void ResetClock();
    /// Runs a callback; true when the update must stop (see Halted).
    bool Fire(Slot slot);
    const TweenCore& Root() const;
    TweenCore& Root();

    // What every update reads comes first, so a nested tween's update touches as few cache
    // lines as it can.
  protected:
    double duration_;

  private:
    double delay_ = 0;
    double total_ = 0;
    Ref<Object> target_;
    bool hasTarget_ = false;
    bool started_ = false;
    bool completed_ = false;
    bool killed_ = false;
    bool playing_ = true;
    RepeatKind repeatKind_ = RepeatKind::Restart;
    Request request_ = Request::None;
    TweenClock clock_ = TweenClock::Scaled;
    TweenCore* parent_ = nullptr;
    std::unique_ptr<Callbacks> callbacks_;  // only tweens with callbacks pay for them
    rt::Ease ease_;
    float overshoot_ = kBackOvershoot;
    int loops_ = 1;
    int completedLoops_ = 0;
    int busy_ = 0;

  protected:
    bool relative_ = false;

  private:
    std::shared_ptr<const AnimationCurve> curve_;

    static inline unsigned haltEpoch_ = 0;  // tweens live on the main thread only
};

}  // namespace detail
}  // namespace rt
