#include "bench/FullBoardGame.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "desktop/GameHost.h"
#include "game/BallManager.h"
#include "game/GameCtrl.h"
#include "game/GameLoseWindow.h"
#include "game/GameScene.h"
#include "game/GameScriptSupport.h"
#include "runtime/app/Engine.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Random.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/render/SoftwareDisplay.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/ui/PointerRouter.h"
#include "ui_framework/GameUIManager.h"

namespace bench {
namespace {

// Levels of the dropped balls, in turn: mostly small, with the odd big one, so the board fills
// with merges going on until a game is lost (and the next one starts).
constexpr std::array<int, 16> kLevels = {1, 2, 1, 3, 2, 4, 1, 5, 3, 2, 6, 1, 4, 2, 7, 3};
constexpr std::array<float, 7> kXs = {-3.5f, 2.0f, -1.0f, 3.6f, 0.5f, -2.5f, 1.2f};
constexpr double kFrame = 1.0 / 60.0;
constexpr double kDropEvery = 0.6;
constexpr int kMaxFrames = 60 * 60 * 20;  // a stuck run ends after 20 simulated minutes

/// Drops a ball at the start of a frame, as the play script's drop verb does.
class Dropper : public rt::EngineSystem {
  public:
    void OnBeginFrame() override {
        const double now = rt::Time::state().realtime;
        if (now < nextDrop || count >= drops) return;
        // A drop waits frames for its ball; the argument is built once, not in each of them,
        // so the harness stays out of the frames it times.
        if (argumentFor != count) {
            argument = {{"x", kXs[count % kXs.size()]}, {"level", kLevels[count % kLevels.size()]}};
            argumentFor = count;
        }
        if (RunDropAction(argument)) {
            ++count;
            nextDrop = now + kDropEvery;
        }
    }
    int drops = 400;
    double nextDrop = 1.0;
    int count = 0;

  private:
    nlohmann::ordered_json argument;
    int argumentFor = -1;
};

// Plays the dropper's drops on an engine whose scene is built, pressing Next on every lost
// game's window at once.
FullBoardPlay Play(rt::Engine& engine, Dropper& dropper, const FrameHook& afterFrame) {
    if (const char* n = std::getenv("BRIMO_BENCH_DROPS"); n && std::atoi(n) > 0)
        dropper.drops = std::atoi(n);
    FullBoardPlay play;
    play.frameMs.reserve(32768);
    int settle = static_cast<int>(2.0 / kFrame);
    for (int f = 0; f < kMaxFrames && settle > 0 && !engine.QuitRequested(); ++f) {
        const auto start = std::chrono::steady_clock::now();
        engine.Frame();
        play.frameMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (dropper.count >= dropper.drops) --settle;
        if (BallManager* balls = BallManager::Instance())
            play.mostBalls = std::max(play.mostBalls, static_cast<int>(balls->allLiveBall.size()));
        auto* windows = vexa::uiframework::GameUIManager::GetInstance();
        if (auto* lose = windows ? windows->GetUI<GameLoseWindow>() : nullptr) {
            play.gameOverMs.push_back(play.frameMs.back());
            lose->OnNextBtnClick();
            ++play.games;
        }
        if (afterFrame) afterFrame(engine, f);
    }
    play.drops = dropper.count;
    play.merges = GameCtrl::MergeCount;
    return play;
}

}  // namespace

std::optional<brimo::Options> OfflineProductOptions(bool draw, const char* prefix) {
    brimo::Options options;
    options.headless = true;
    options.seed = 42;
    options.drawEveryFrame = draw;
    options.lang = "en";
    options.configUrl = "http://127.0.0.1:1/config";
    options.serverUrl = "http://127.0.0.1:1/api/";
    options.eventUrl = "http://127.0.0.1:1/event";
    options.errorUrl = "http://127.0.0.1:1/error";
    std::string dir =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(dir.data())) return std::nullopt;
    options.dataDir = dir;
    return options;
}

FullBoardPlay PlayProductBoard(bool draw, const FrameHook& afterFrame) {
    const std::optional<brimo::Options> made = OfflineProductOptions(draw, "brimo-bench");
    if (!made) return {};
    const brimo::Options& options = *made;
    FullBoardPlay play;
    {
        brimo::GameHost host(options);
        std::string error;
        if (host.Prepare(error)) {
            GameCtrl::MergeCount = 0;
            Dropper& dropper = host.engine().AddSystem(std::make_unique<Dropper>());
            play = Play(host.engine(), dropper, afterFrame);
            // Open windows are listed for the process: close them with the run, as the game's
            // own harness does, or the next run would find this one's main window open.
            if (auto* windows =
                    host.engine().scene().FindFirst<vexa::uiframework::GameUIManager>(true))
                windows->CloseAllUI();
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(options.dataDir, ec);
    return play;
}

FullBoardPlay PlayFullBoard(bool draw, const FrameHook& afterFrame) {
    RegisterGameComponents();
    rt::Random::Seed(42);
    GameCtrl::MergeCount = 0;
    rt::Engine engine(std::make_unique<rt::SimulatedClock>(kFrame));
    Dropper& dropper = engine.AddSystem(std::make_unique<Dropper>());
    engine.AddSystem(std::make_unique<rt::TweenEngine>());
    engine.AddSystem(std::make_unique<rt::PhysicsWorld>(engine.scene()));
    engine.AddSystem(std::make_unique<rt::AudioSystem>(rt::AudioBackend::Silent));
    engine.AddSystem(std::make_unique<rt::PointerRouter>());
    if (draw) engine.AddSystem(std::make_unique<rt::SoftwareDisplay>(540, 960));
    BuildGameScene(engine.scene());

    FullBoardPlay play = Play(engine, dropper, afterFrame);
    if (auto* windows = engine.scene().FindFirst<vexa::uiframework::GameUIManager>(true))
        windows->CloseAllUI();
    return play;
}

}  // namespace bench
