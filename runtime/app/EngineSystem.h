#pragma once

namespace rt {

class Engine;

/// A runtime facility that takes part in the frame loop (input, tweens, physics, drawing,
/// HTTP completions). Systems run in the order they were added to the engine.
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    /// First thing in a frame: platform events, input state, completions from other threads.
    virtual void OnBeginFrame() {}
    /// Once per fixed step, after components' OnFixedStep and fixed-step routines.
    virtual void OnFixedStep(float /*fixedDelta*/) {}
    /// After Update and the frame's routines, before OnLateFrame.
    virtual void OnFrame(float /*delta*/, float /*unscaledDelta*/) {}
    virtual void OnDraw() {}
    /// After end-of-frame routines, before deferred destruction.
    virtual void OnEndFrame() {}

    /// The engine that owns the system; null until it was added to one.
    Engine* engine() const { return engine_; }

  private:
    friend class Engine;
    Engine* engine_ = nullptr;
};

}  // namespace rt
