// One frame of a busy board drawn headless: 300 sprites (balls of every level, burst shards
// and drops, some turned) into the 540 × 960 software surface.
#include <benchmark/benchmark.h>

#include "bench/BenchScenes.h"
#include "runtime/app/Engine.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/SoftwareDisplay.h"

namespace {

void BM_SoftwareFrame300Sprites(benchmark::State& state) {
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(1.0 / 60)};
    rt::Scene& scene = engine.scene();
    auto& display = engine.AddSystem(std::make_unique<rt::SoftwareDisplay>(540, 960));
    bench::Build300Sprites(scene);
    rt::Renderer& renderer = *display.renderer();
    rt::DrawList::Main().DrawFrame(renderer);  // uploads happen once, outside the timing
    for (auto _ : state) rt::DrawList::Main().DrawFrame(renderer);
    state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_SoftwareFrame300Sprites)->Unit(benchmark::kMillisecond);

}  // namespace
