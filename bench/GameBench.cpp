// The full-board game (bench/FullBoardGame.h), alone and in the product, every frame timed; with draw:1 every frame is
// also drawn to the 540 × 960 software surface. Five runs each; read the min and median rows
// (for sim_s_per_wall_s, a rate, the median and the max).
//
// BRIMO_BENCH_SHOTS=DIR writes the drawn frames listed in kShotFrames of the first run to
// DIR/frame-NNNNN.png (outside the timing), to compare the pictures of two builds with
// brimo_shot_diff. BRIMO_BENCH_SLOW=1 lists every frame over 2 ms (run, frame, ms) on stderr.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/BoardPhysics.h"
#include "bench/FullBoardGame.h"
#include "runtime/app/Engine.h"
#include "runtime/log/Log.h"
#include "runtime/render/SoftwareDisplay.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
// Early board, busy boards, merges of big levels, lost games and the next ones.
constexpr std::array<int, 14> kShotFrames = {90,    300,   600,   1200,  1800,  3000,  4500,
                                             6000,  9000,  12000, 15000, 18000, 21000, 24000};

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

void PlayAndCount(benchmark::State& state,
                  bench::FullBoardPlay (*playGame)(bool, const bench::FrameHook&)) {
    const bool draw = state.range(0) != 0;
    rt::Log::SetOutputEnabled(false);
    std::filesystem::path shots;
    if (const char* dir = std::getenv("BRIMO_BENCH_SHOTS"); draw && dir && *dir) {
        shots = dir;
        std::filesystem::create_directories(shots);
    }
    int run = 0;
    for (auto _ : state) {
        bench::FrameHook hook;
        if (!shots.empty())
            hook = [&shots](rt::Engine& engine, int frame) {
                if (std::find(kShotFrames.begin(), kShotFrames.end(), frame) == kShotFrames.end())
                    return;
                char name[32];
                std::snprintf(name, sizeof name, "frame-%05d.png", frame);
                if (auto* display = engine.GetSystem<rt::SoftwareDisplay>())
                    display->SaveScreenshot(shots / name);
            };
        const bench::FullBoardPlay play = playGame(draw, hook);
        if (play.frameMs.empty()) {
            state.SkipWithError("the game did not start (are the assets there?)");
            break;
        }
        shots.clear();  // the first run's pictures are enough
        if (const char* slow = std::getenv("BRIMO_BENCH_SLOW"); slow && *slow == '1')
            for (std::size_t f = 0; f < play.frameMs.size(); ++f)
                if (play.frameMs[f] > 2.0)
                    std::fprintf(stderr, "slow frame: run %d draw %d frame %zu %.2f ms\n", run,
                                 draw ? 1 : 0, f, play.frameMs[f]);
        ++run;
        double total = 0, worst = 0;
        int over2 = 0, over8 = 0;
        for (double ms : play.frameMs) {
            total += ms;
            worst = std::max(worst, ms);
            over2 += ms > 2.0;
            over8 += ms > 8.0;
        }
        const double frames = static_cast<double>(play.frameMs.size());
        state.counters["sim_s_per_wall_s"] = frames * kFrame / (total / 1000.0);
        state.counters["mean_frame_ms"] = total / frames;
        state.counters["median_frame_ms"] = Percentile(play.frameMs, 0.5);
        state.counters["p99_frame_ms"] = Percentile(play.frameMs, 0.99);
        state.counters["worst_frame_ms"] = worst;
        state.counters["frames_over_2ms"] = over2;
        state.counters["frames_over_8ms"] = over8;
        state.counters["frames"] = frames;
        state.counters["drops"] = play.drops;
        state.counters["merges"] = play.merges;
        state.counters["games"] = play.games;
        state.counters["most_balls"] = play.mostBalls;
    }
    rt::Log::SetOutputEnabled(true);
}

void BM_FullBoardGame(benchmark::State& state) {
    PlayAndCount(state, &bench::PlayFullBoard);
}

// The same game in the product as it runs headless: reward layer, ads, analytics and the
// configuration on, offline.
void BM_ProductGame(benchmark::State& state) {
    PlayAndCount(state, &bench::PlayProductBoard);
}

void AddMinMax(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });
    b->ComputeStatistics("max", [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());
    });
}

BENCHMARK(BM_FullBoardGame)
    ->ArgName("draw")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->Apply(AddMinMax);

BENCHMARK(BM_ProductGame)
    ->ArgName("draw")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->Apply(AddMinMax);

// Our physics layer against bare Box2D on the same board (bench/BoardPhysics.h), both
// stepped alike from the same start; per fixed step. "awake_at_end": bodies awake at the end,
// the same in both when sleeping works the same.
void BM_BoardPhysics(benchmark::State& state) {
    const bool raw = state.range(0) != 0;
    rt::Log::SetOutputEnabled(false);
    const std::vector<bench::BodySpec> board = bench::FullBoardSnapshot();
    for (auto _ : state) {
        const bench::StepTimes t = raw ? bench::StepRawBox2D(board) : bench::StepOurLayer(board);
        state.counters["us_per_step"] = t.microsecondsPerStep;
        state.counters["awake_at_end"] = t.awakeAtEnd;
        state.counters["bodies"] = static_cast<double>(board.size());
    }
    rt::Log::SetOutputEnabled(true);
}
BENCHMARK(BM_BoardPhysics)
    ->ArgName("raw_box2d")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->Apply(AddMinMax);

}  // namespace
