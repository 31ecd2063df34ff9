#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/core/Scene.h"
#include "runtime/routine/Routine.h"

namespace rt {

/// Runs routines at their points of the frame loop and ends them with their hosts: a host
/// destroyed or deactivated stops its routines at once (a waiting routine's frame is freed
/// without resuming it).
class RoutineScheduler : public Scene::Observer {
  public:
    explicit RoutineScheduler(Scene& scene);
    ~RoutineScheduler() override;

    /// The scheduler of the current engine (Engine::Current()), or null when none runs.
    static RoutineScheduler* Current();

    RoutineHandle Start(Component& host, Routine routine);
    void Stop(const std::shared_ptr<detail::RoutineState>& state);
    void StopAll(const Component& host);
    /// Ends every routine (the run is over).
    void Clear();
    std::size_t ActiveCount() const;

    // Passes of the frame loop.
    void RunFixedStep();
    void RunFrame();
    void RunEndOfFrame();

    std::uint64_t tick() const { return tick_; }
    std::uint64_t fixedSteps() const { return fixedSteps_; }
    std::uint64_t endPasses() const { return endPasses_; }

    /// Runs a child routine on the parent's host; false when it finished at once.
    bool StartChild(detail::RoutineState& parent, Routine::Handle child);

    void OnComponentDestroyed(Component& c) override;
    void OnObjectDeactivated(SceneObject& obj) override;

  private:
    void Resume(const std::shared_ptr<detail::RoutineState>& s);
    void Finish(const std::shared_ptr<detail::RoutineState>& s);
    std::shared_ptr<detail::RoutineState> Adopt(Component& host, Routine::Handle h);
    bool Ready(const detail::RoutineState& s) const;
    void Compact();

    Scene& scene_;
    std::vector<std::shared_ptr<detail::RoutineState>> routines_;
    std::uint64_t tick_ = 0;
    std::uint64_t fixedSteps_ = 0;
    std::uint64_t endPasses_ = 0;
};

}  // namespace rt
