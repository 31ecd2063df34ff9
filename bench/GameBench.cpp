#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

#include "game/BallManager.h"
#include "game/GameCtrl.h"
#include "game/GameLoseWindow.h"
#include "game/GameScene.h"
#include "game/GameScriptSupport.h"
#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Random.h"
#include "runtime/log/Log.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/render/SoftwareDisplay.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/EventSystem.h"
#include "ui_framework/GameUIManager.h"

namespace {

// Levels of the dropped balls, in turn: mostly small, with the odd big one, so the board fills
// with merges going on until a game is lost (and the next one starts).
constexpr std::array<int, 16> kLevels = {1, 2, 1, 3, 2, 4, 1, 5, 3, 2, 6, 1, 4, 2, 7, 3};
constexpr std::array<float, 7> kXs = {-3.5f, 2.0f, -1.0f, 3.6f, 0.5f, -2.5f, 1.2f};
constexpr double kFrame = 1.0 / 60.0;
constexpr double kDropEvery = 0.6;
constexpr double kPlaySeconds = 240.0;

/// Drops a ball at the start of a frame, as the play script's drop verb does.
class Dropper : public rt::EngineSystem {
  public:
    void OnBeginFrame() override {
        const double now = rt::Time::state().realtime;
        if (now < nextDrop) return;
        nlohmann::ordered_json drop = {{"x", kXs[count % kXs.size()]},
                                       {"level", kLevels[count % kLevels.size()]}};
        if (RunDropAction(drop)) {
            ++count;
            nextDrop = now + kDropEvery;
        }
    }
    double nextDrop = 1.0;
    int count = 0;
};

// A full board, headless: tweens, physics, silent audio, the event system; with argument 1
// every frame is also drawn to the 540 x 960 software surface.
void BM_FullBoardHeadless(benchmark::State& state) {
    const bool draw = state.range(0) != 0;
    rt::Log::SetOutputEnabled(false);
    RegisterGameComponents();
    for (auto _ : state) {
        rt::Random::Seed(42);
        GameCtrl::MergeCount = 0;
        rt::Engine engine(std::make_unique<rt::SimulatedClock>(kFrame));
        Dropper& dropper = engine.AddSystem(std::make_unique<Dropper>());
        engine.AddSystem(std::make_unique<rt::TweenEngine>());
        engine.AddSystem(std::make_unique<rt::PhysicsWorld>(engine.scene()));
        engine.AddSystem(std::make_unique<rt::AudioSystem>(rt::AudioBackend::Silent));
        engine.AddSystem(std::make_unique<rt::EventSystem>());
        if (draw) engine.AddSystem(std::make_unique<rt::SoftwareDisplay>(540, 960));
        BuildGameScene(engine.scene());

        const int frames = static_cast<int>(kPlaySeconds / kFrame);
        double total = 0, worst = 0;
        int games = 1, mostBalls = 0;
        for (int f = 0; f < frames; ++f) {
            const auto start = std::chrono::steady_clock::now();
            engine.Frame();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            total += ms;
            worst = std::max(worst, ms);
            if (BallManager* balls = BallManager::Instance())
                mostBalls = std::max(mostBalls, static_cast<int>(balls->allLiveBall.size()));
            auto* windows = vexa::uiframework::GameUIManager::GetInstance();
            if (auto* lose = windows ? windows->GetUI<GameLoseWindow>() : nullptr) {
                lose->OnNextBtnClick();
                ++games;
            }
        }
        state.counters["sim_s_per_wall_s"] = kPlaySeconds / (total / 1000.0);
        state.counters["mean_frame_ms"] = total / frames;
        state.counters["worst_frame_ms"] = worst;
        state.counters["drops"] = dropper.count;
        state.counters["merges"] = GameCtrl::MergeCount;
        state.counters["games"] = games;
        state.counters["most_balls"] = mostBalls;
        if (auto* windows = engine.scene().FindFirst<vexa::uiframework::GameUIManager>(true))
            windows->CloseAllUI();
    }
    rt::Log::SetOutputEnabled(true);
}
BENCHMARK(BM_FullBoardHeadless)
    ->ArgName("draw")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
