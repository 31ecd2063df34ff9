#pragma once

#include <cstdint>
#include <utility>

#include "runtime/app/Engine.h"

namespace rt {

/// A value kept for the current run only, for state that code would otherwise keep in a
/// static: read in a later run (another engine) it starts again from its initial value.
/// Main thread only.
template <class T>
class RunLocal {
  public:
    explicit RunLocal(T initial = T{}) : initial_(initial), value_(std::move(initial)) {}

    T& get() {
        const Engine* e = Engine::Current();
        const std::uint64_t run = e ? e->serial() : 0;
        if (run != run_) {
            value_ = initial_;
            run_ = run;
        }
        return value_;
    }
    T& operator*() { return get(); }
    T* operator->() { return &get(); }
    RunLocal& operator=(T value) {
        get() = std::move(value);
        return *this;
    }

  private:
    T initial_;
    T value_;
    std::uint64_t run_ = 0;
};

}  // namespace rt
