#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "runtime/app/EngineSystem.h"

namespace rt {

class Object;
namespace detail {
class TweenCore;
}

/// Owns and plays every live tween of its run. Frame-time tweens (scaled and unscaled)
/// advance in the frame pass, fixed-step tweens in every fixed step; add it to the engine
/// before physics so fixed tweens move bodies before the physics step. Tweens made outside a pass
/// join that frame's pass; tweens made during a pass start with the next one. Tweens update in
/// creation order, so of several driving one property the newest shows.
class TweenEngine : public EngineSystem {
  public:
    TweenEngine();
    ~TweenEngine() override;
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    /// The tween engine that new tweens join: the one added to the current engine
    /// (Engine::Current()); null when none runs or it has none.
    static TweenEngine* Current();
    /// Current(), logging an error when there is none: a tween made then does nothing.
    static TweenEngine* ForNewTween();

    void OnFixedStep(float fixedDelta) override;
    void OnFrame(float delta, float unscaledDelta) override;

    /// Takes a new tween; it starts with the next pass of its update type.
    void Add(std::shared_ptr<detail::TweenCore> tween);
    /// Kills every tween bound to the target, and every sequence holding one; returns how
    /// many were killed.
    int Kill(const Object* target, bool complete = false);
    int KillAll(bool complete = false);
    /// Tweens alive and not nested in a sequence.
    std::size_t ActiveCount() const;

  private:
    using List = std::vector<std::shared_ptr<detail::TweenCore>>;
    enum class Pass { Frame, Fixed };

    static Pass PassOf(const detail::TweenCore& t);
    void Run(List& live, Pass pass, double scaled, double unscaled);
    void TakePending(List& live, Pass pass);
    void Compact(List& live, Pass pass);
    void ReleaseDropped();
    template <class Fn>
    int KillWhere(bool complete, Fn&& match);

    List pending_;
    List frame_;
    List fixed_;
    List dropped_;  // killed, released after the lists are consistent again
};

}  // namespace rt
