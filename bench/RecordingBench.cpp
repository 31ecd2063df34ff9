// What recording costs. BM_RecordedBotSession plays the same seeded bot session headless
// (offline: the servers on a closed port) without and with a recording and reports the
// simulated seconds per wall second and the file's size; BM_RecorderFrame times the recorder
// alone on a run whose input changes every frame, a digest a simulated second included.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "desktop/GameHost.h"
#include "desktop/recording/SessionRecorder.h"
#include "runtime/app/Engine.h"
#include "runtime/input/Input.h"
#include "runtime/log/Log.h"

namespace {

namespace fs = std::filesystem;

fs::path Scratch(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("brimo-bench-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void BM_RecordedBotSession(benchmark::State& state) {
    const bool record = state.range(0) != 0;
    rt::Log::SetOutputEnabled(false);
    const fs::path dir = Scratch(record ? "recorded" : "plain");
    int run = 0;
    for (auto _ : state) {
        brimo::Options o;
        o.headless = true;
        o.bot = 1;
        o.botMinutes = 5;
        o.dataDir = dir / ("data" + std::to_string(run++));
        o.configUrl = "http://127.0.0.1:1/config";
        o.serverUrl = "http://127.0.0.1:1/api/";
        o.eventUrl = "http://127.0.0.1:1/";
        o.errorUrl = "http://127.0.0.1:1";
        if (record) o.record = dir / "session.brimorec";
        brimo::GameHost host(o);
        std::string error;
        if (!host.Prepare(error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        host.Run();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["sim_s_per_wall_s"] = o.botMinutes * 60 / wall;
        if (record) state.counters["recording_kb"] = static_cast<double>(fs::file_size(o.record)) / 1024;
    }
    rt::Log::SetOutputEnabled(true);
    fs::remove_all(dir);
}
BENCHMARK(BM_RecordedBotSession)->ArgName("record")->Arg(0)->Arg(1)->Repetitions(5)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecorderFrame(benchmark::State& state) {
    const fs::path dir = Scratch("recorder");
    rt::Engine engine;  // a simulated clock of 1/60 s a frame
    // A summary the size of the game's report.
    nlohmann::ordered_json summary;
    for (int i = 0; i < 30; ++i) summary["figure" + std::to_string(i)] = i * 1.5;
    auto& recorder = engine.AddSystem(
        std::make_unique<brimo::recording::SessionRecorder>([&summary] { return summary; }));
    std::string error;
    if (!recorder.Open(dir / "r.brimorec", {{"format", "brimo-recording"}}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    float x = 0;
    for (auto _ : state) {
        // The pointer moves every frame, as while a ball is aimed.
        rt::Input::PointerMove({x += 1.0f, 500});
        engine.Frame();
    }
    recorder.Finish({});
    state.counters["bytes_per_frame"] =
        static_cast<double>(fs::file_size(dir / "r.brimorec")) / static_cast<double>(state.iterations());
    fs::remove_all(dir);
}
BENCHMARK(BM_RecorderFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
