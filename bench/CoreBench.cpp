#include <benchmark/benchmark.h>

#include "runtime/app/Engine.h"

namespace {

struct Spinner : rt::Component {
    float angle = 0;
    void OnFrame() override {
        angle += rt::Time::step() * 90;
        transform().SetLocalRotation(angle);
    }
};

// The per-frame cost of the component passes with many live behaviours.
void BM_FrameWithUpdatingComponents(benchmark::State& state) {
    rt::Engine engine(std::make_unique<rt::SimulatedClock>(1.0 / 60.0));
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) engine.scene().CreateObject("S")->AddComponent<Spinner>();
    engine.Frame();  // Start pass out of the measurement
    for (auto _ : state) engine.Frame();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
