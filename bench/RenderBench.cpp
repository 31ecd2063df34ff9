// One frame of a busy board drawn headless: 300 sprites (balls of every level, burst shards
// and drops, some turned) into the 540 × 960 software surface.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/BenchScenes.h"
#include "bench/FullBoardGame.h"
#include "runtime/log/Log.h"
#include "runtime/app/Engine.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/ProceduralSprites.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/Sprite.h"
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

// The full-board game's board at frame 12000 (about 45 balls, the score, the floor) drawn again
// and again to the 540 × 960 software surface: the cost of one busy frame's pictures alone.
void BM_FullBoardFrameDrawn(benchmark::State& state) {
    rt::Log::SetOutputEnabled(false);
    bench::PlayFullBoard(true, [&state](rt::Engine& engine, int frame) {
        auto* display = engine.GetSystem<rt::SoftwareDisplay>();
        if (frame == 0) display->SetAutoDraw(false);  // the run up to the board undrawn
        if (frame != 12000) return;
        display->DrawNow();  // uploads outside the timing
        for (auto _ : state) display->DrawNow();
        engine.RequestQuit();
    });
    rt::Log::SetOutputEnabled(true);
}
BENCHMARK(BM_FullBoardFrameDrawn)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });

// The full-board game with only its drawing timed: every frame drawn to the 540 × 960 software
// surface on its own, after the frame's play. "worst_draw_frame" names the frame of the worst
// draw. BRIMO_BENCH_DRAWS=FILE writes one line a frame: frame, draw ms.
void BM_FullBoardDraws(benchmark::State& state) {
    rt::Log::SetOutputEnabled(false);
    for (auto _ : state) {
        std::vector<double> ms;
        ms.reserve(32768);
        bench::PlayFullBoard(true, [&ms](rt::Engine& engine, int frame) {
            auto* display = engine.GetSystem<rt::SoftwareDisplay>();
            if (frame == 0) display->SetAutoDraw(false);
            const auto start = std::chrono::steady_clock::now();
            display->DrawNow();
            ms.push_back(std::chrono::duration<double, std::milli>(
                             std::chrono::steady_clock::now() - start)
                             .count());
        });
        double total = 0, worst = 0;
        int worstAt = 0, over4 = 0;
        for (std::size_t i = 0; i < ms.size(); ++i) {
            total += ms[i];
            over4 += ms[i] > 4.0;
            if (ms[i] > worst) {
                worst = ms[i];
                worstAt = static_cast<int>(i);
            }
        }
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        state.counters["mean_draw_ms"] = total / static_cast<double>(ms.size());
        state.counters["median_draw_ms"] = sorted[sorted.size() / 2];
        state.counters["p99_draw_ms"] = sorted[sorted.size() * 99 / 100];
        state.counters["worst_draw_ms"] = worst;
        state.counters["worst_draw_frame"] = worstAt;
        state.counters["draws_over_4ms"] = over4;
        if (const char* file = std::getenv("BRIMO_BENCH_DRAWS"); file && *file)
            if (std::FILE* f = std::fopen(file, "w")) {
                for (std::size_t i = 0; i < ms.size(); ++i) std::fprintf(f, "%zu %.4f\n", i, ms[i]);
                std::fclose(f);
            }
    }
    rt::Log::SetOutputEnabled(true);
}
BENCHMARK(BM_FullBoardDraws)->Unit(benchmark::kSecond)->Iterations(1);

// One ball's body (a 230-pixel disc) drawn turned at half size, again and again; with range 1
// each draw uses the next of 24 such textures, so the texels come from memory as on a full board.
void BM_TurnedDisc(benchmark::State& state) {
    rt::Engine engine{std::make_unique<rt::SimulatedClock>(1.0 / 60)};
    auto& display = engine.AddSystem(std::make_unique<rt::SoftwareDisplay>(540, 960));
    rt::Renderer& r = *display.renderer();
    std::vector<std::shared_ptr<rt::Sprite>> discs;
    for (int i = 0; i < (state.range(0) ? 24 : 1); ++i)
        discs.push_back(rt::ProceduralSprites::Disc({0.3f + i * 0.02f, 0.5f, 0.8f, 1}, 114));
    r.Begin(rt::Color::Black());
    std::size_t n = 0;
    float angle = 0;
    for (auto _ : state) {
        const rt::Sprite& s = *discs[n++ % discs.size()];
        angle += 7.3f;
        r.DrawSprite(s, rt::Quad::FromRect({200, 400, 115, 115}, angle));
    }
    r.End();
    state.SetItemsProcessed(state.iterations() * 115 * 115);
}
BENCHMARK(BM_TurnedDisc)->Arg(0)->Arg(1);
