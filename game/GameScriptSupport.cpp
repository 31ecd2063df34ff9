#include "game/GameScriptSupport.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "game/BallBase.h"
#include "game/BallManager.h"
#include "game/GameCtrl.h"
#include "game/GameLoseWindow.h"
#include "game/GlobalSetting.h"
#include "game/MainWindow.h"
#include "game/MergeBrimoWindow.h"
#include "runtime/app/RunLocal.h"
#include "runtime/input/Input.h"
#include "runtime/core/Scene.h"
#include "runtime/log/Log.h"
#include "runtime/render/Camera.h"
#include "runtime/time/Time.h"
#include "ui_framework/GameUIManager.h"

using vexa::uiframework::GameUIManager;
using vexa::uiframework::WindowBase;

namespace {

// Every open window, in the order it was opened.
std::vector<std::string> OpenWindowNames() {
    std::vector<std::string> names;
    for (WindowBase* w : GameUIManager::OpenWindows())
        if (w) names.push_back(w->ClassName());
    return names;
}

}  // namespace

std::string ValidateDropAction(const nlohmann::ordered_json& argument) {
    if (!argument.is_object() || !argument.contains("x") || !argument["x"].is_number())
        return "needs {\"x\": X} or {\"x\": X, \"level\": L}";
    for (const auto& [key, value] : argument.items())
        if (key != "x" && key != "level") return "unknown key \"" + key + "\"";
    // Far beyond the board, and well inside what a float holds.
    if (const double x = argument["x"].get<double>(); !(x >= -1e6 && x <= 1e6))
        return "\"x\" must be within +-1000000";
    if (argument.contains("level")) {
        const auto& level = argument["level"];
        if (!level.is_number_integer() || level.get<std::int64_t>() < 1 ||
            level.get<std::int64_t>() > GlobalSetting::MaxBallLevel)
            return "\"level\" must be a whole number from 1 to 11";
    }
    return "";
}

bool RunDropAction(const nlohmann::ordered_json& argument) {
    return TryDropAction(argument) != DropAttempt::NotNow;
}

DropAttempt TryDropAction(const nlohmann::ordered_json& argument) {
    // The ball manager sees a release in its next frame; until then the ball is still
    // waiting, and a second drop in the same frame must wait for the next ball. The frame is
    // kept per run: a later run counts its frames from 0 again.
    static rt::RunLocal<std::int64_t> lastDropFrame{-1};
    if (rt::Time::frameNumber() == *lastDropFrame) return DropAttempt::NotNow;
    BallManager* balls = BallManager::Instance();
    // No ball comes while the game is over; waiting would hold the script up for good.
    if (GameCtrl::IsGameOver()) {
        rt::Log::Warning("drop skipped: the game is over");
        return DropAttempt::GameOver;
    }
    const rt::Camera* camera = rt::Camera::main();
    if (!balls || !camera) return DropAttempt::NotNow;
    const rt::Vec3 world{argument["x"].get<float>(), GlobalSetting::BallShootPos.y, 0};
    const rt::Vec2 screen = camera->WorldToScreen(world).xy();
    // The board takes no input under a red packet, a window of higher priority or a control:
    // a press then would be lost, or reach the control instead.
    if (!balls->TakesDropAt(screen)) return DropAttempt::NotNow;
    if (argument.contains("level") && !balls->ReplaceCurrBall(argument["level"].get<int>()))
        return DropAttempt::NotNow;
    rt::Input::PointerDown(screen);
    rt::Input::PointerUp(screen);
    *lastDropFrame = rt::Time::frameNumber();
    return DropAttempt::Pressed;
}

std::int64_t DropsTaken() {
    const BallManager* balls = BallManager::Instance();
    return balls ? balls->PointerDrops() : 0;
}

void AddGameReportFields(nlohmann::ordered_json& report) {
    BallManager* balls = BallManager::Instance();
    report["drops"] = DropsTaken();
    report["score"] = balls ? balls->CurrScore() : 0;
    report["merges"] = GameCtrl::MergeCount;
    // Active balls are the ones shown: the board's list empties when clearing starts, while
    // the balls still go one by one; pooled balls are inactive.
    report["balls"] = balls ? balls->object().scene().FindAll<BallBase>().size() : 0;
    report["max_level"] = balls ? balls->currMaxLevelBall : 0;
    report["game_over"] = GameCtrl::IsGameOver();
    report["open_windows"] = OpenWindowNames();
}
