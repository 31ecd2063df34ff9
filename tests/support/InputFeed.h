#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "runtime/app/EngineSystem.h"

namespace brimo::test {

/// Runs queued actions at the start of the next frame, after the engine has reset the input
/// edges, as a display back end or a play script feeds input.
class InputFeed : public rt::EngineSystem {
  public:
    void Next(std::function<void()> action) { actions_.push_back(std::move(action)); }
    void OnBeginFrame() override {
        auto actions = std::move(actions_);
        actions_.clear();
        for (auto& a : actions) a();
    }

  private:
    std::vector<std::function<void()>> actions_;
};

}  // namespace brimo::test
