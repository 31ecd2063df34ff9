// Every screen of the product drawn at 540 × 960: the game with each window, red-packet panel
// and ad overlay open in turn over a board of balls, as `brimo --headless --draw-every-frame`
// runs it (offline). Each run starts the product, drops balls for a few seconds, opens the
// screen, lets its opening animation end, then times 300 whole frames. "opened" is 0 when the
// screen could not be opened (then the figures are the main screen's). BRIMO_BENCH_SHOTS=DIR
// writes each screen's last frame of the first run to DIR/screen-NAME.png (for brimo_shot_diff).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/FullBoardGame.h"
#include "desktop/AdSimulatorOverlay.h"
#include "desktop/GameHost.h"
#include "game/GameScriptSupport.h"
#include "red_packet/RedEnvelopeManager.h"
#include "runtime/core/SceneObject.h"
#include "runtime/log/Log.h"
#include "ui_framework/GameUIManager.h"
#include "ui_framework/WindowRegistry.h"

namespace {

using vexa::RedEnvelopeManager;

// Opens a red-packet panel over the layer's mask, as the layer shows them.
bool OpenPanel(rt::Ref<rt::SceneObject> RedEnvelopeManager::*panel) {
    RedEnvelopeManager* m = RedEnvelopeManager::Instance();
    if (!m || !(m->*panel)) return false;
    m->Show();
    m->ChangeMaskState(true);
    (m->*panel)->SetActive(true);
    return (m->*panel)->activeInTree();
}

bool OpenWindow(const char* name) {
    return vexa::uiframework::WindowRegistry::Open(name) != nullptr;
}

struct Screen {
    const char* name;
    std::function<bool()> open;
};

const std::vector<Screen>& Screens() {
    static const std::vector<Screen> screens = {
        {"main", [] { return true; }},
        {"game_over", [] { return OpenWindow("GameLoseWindow"); }},
        {"win", [] { return OpenWindow("MergeBrimoWindow"); }},
        {"gold", [] { return OpenWindow("GoldInfoWindow"); }},
        {"gold_help", [] { return OpenWindow("GoldHelpWindow"); }},
        {"receive_gold", [] { return OpenWindow("ReceiveGoldWindow"); }},
        {"get_cash", [] { return OpenWindow("GetCashWindow"); }},
        {"red_wait_open", [] { return OpenPanel(&RedEnvelopeManager::waitOpen); }},
        {"red_have_open", [] { return OpenPanel(&RedEnvelopeManager::haveOpen); }},
        {"red_cash_tips", [] { return OpenPanel(&RedEnvelopeManager::cashTips); }},
        {"red_fill_info", [] { return OpenPanel(&RedEnvelopeManager::fillInfo); }},
        {"red_sub_info", [] { return OpenPanel(&RedEnvelopeManager::SubInfo); }},
        {"red_cash_record", [] { return OpenPanel(&RedEnvelopeManager::cashRecord); }},
        {"ad_rewarded",
         [] {
             brimo::AdOverlay::Request r;
             r.rewarded = true;
             r.unit = "bench";
             r.seconds = 60;
             return brimo::AdOverlay::Open(std::move(r)) != nullptr;
         }},
    };
    return screens;
}

constexpr int kSettleFrames = 60;  // the opening animation
constexpr int kTimedFrames = 300;

void BM_Screen(benchmark::State& state) {
    const Screen& screen = Screens()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(screen.name);
    rt::Log::SetOutputEnabled(false);
    bool first = true;
    for (auto _ : state) {
        const std::optional<brimo::Options> made = bench::OfflineProductOptions(true, "brimo-screen");
        if (!made) {
            state.SkipWithError("no data directory");
            break;
        }
        const brimo::Options& options = *made;
        const std::filesystem::path dir = options.dataDir;
        std::vector<double> ms;
        bool opened = false, started = false;
        {
            brimo::GameHost host(options);
            std::string error;
            started = host.Prepare(error);
            if (started) {
                rt::Engine& engine = host.engine();
                // A board with balls on it: a drop every half second for six seconds.
                const float xs[] = {-3, 2, -1, 3.5f, 0.5f, -2.5f, 1.2f, -3.6f, 2.8f, 0, -1.8f, 3};
                for (int f = 0, drop = 0; f < 60 * 8; ++f) {
                    if (f >= 30 && f % 30 == 0 && drop < 12)
                        drop += RunDropAction({{"x", xs[drop]}, {"level", 1 + drop % 5}});
                    engine.Frame();
                }
                opened = screen.open();
                for (int f = 0; f < kSettleFrames; ++f) engine.Frame();
                ms.reserve(kTimedFrames);
                for (int f = 0; f < kTimedFrames; ++f) {
                    const auto start = std::chrono::steady_clock::now();
                    engine.Frame();
                    ms.push_back(std::chrono::duration<double, std::milli>(
                                     std::chrono::steady_clock::now() - start)
                                     .count());
                }
                if (const char* shots = std::getenv("BRIMO_BENCH_SHOTS"); shots && *shots && first) {
                    std::filesystem::create_directories(shots);
                    host.SaveScreenshot(std::filesystem::path(shots) /
                                        (std::string("screen-") + screen.name + ".png"));
                }
                first = false;
            }
            if (auto* windows =
                    host.engine().scene().FindFirst<vexa::uiframework::GameUIManager>(true))
                windows->CloseAllUI();
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        if (!started) {
            state.SkipWithError("the game did not start (are the assets there?)");
            break;
        }
        double total = 0, worst = 0;
        for (double m : ms) {
            total += m;
            worst = std::max(worst, m);
        }
        state.counters["opened"] = opened;
        state.counters["mean_frame_ms"] = total / static_cast<double>(ms.size());
        state.counters["worst_frame_ms"] = worst;
    }
    rt::Log::SetOutputEnabled(true);
}

void AllScreens(benchmark::internal::Benchmark* b) {
    for (std::size_t i = 0; i < Screens().size(); ++i) b->Arg(static_cast<int>(i));
}

BENCHMARK(BM_Screen)
    ->ArgName("screen")
    ->Apply(AllScreens)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    })
    ->ComputeStatistics("max", [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());
    });

}  // namespace
