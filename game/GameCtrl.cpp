/*
 * Drives the game from start to loss or win by opening windows and signalling the other parts.
 * GameStart clears the game-over flag and GameOver sets it, so a loss is handled once per game.
 * After a loss the steps run as a chain of callbacks: the ball flashes, the board is cleared, then
 * the lose window opens.
 */
#include "game/GameCtrl.h"

#include <algorithm>
#include <cmath>

#include "game/BallBase.h"
#include "game/BallManager.h"
#include "game/GameLoseWindow.h"
#include "game/GameSeams.h"
#include "game/GlobalSetting.h"
#include "game/MainWindow.h"
#include "game/MergeBrimoWindow.h"
#include "runtime/log/Log.h"
#include "ui_framework/GameUIManager.h"
#include "ui_framework/ResourcesMgr.h"

namespace {

constexpr float kBeatFullScore = 1500.0f;
constexpr float kBeatSpan = 94.0f;
constexpr float kBeatFloor = 5.0f;

using vexa::uiframework::GameUIManager;

}  // namespace

void GameCtrl::OnCreate() {
    instance = this;
    if (auto* resources = vexa::uiframework::ResourcesMgr::GetInstance())
        resources->SetLoadExtraPath("UI/");
    GameSeams::ShowBannerAd();
}

void GameCtrl::OnStart() {
    GameStart();
}

void GameCtrl::GameStart() {
    isGameOver = false;
    GameUIManager* windows = GameUIManager::GetInstance();
    if (!windows) return;
    // A main window that is already open is told to restart through the event; otherwise it is
    // opened.
    if (windows->GetUI<MainWindow>())
        GlobalSetting::GameRestart.BroadCastEvent();
    else
        windows->OpenUI<MainWindow>();
}

void GameCtrl::GameOver(BallBase* ball) {
    if (isGameOver) return;
    isGameOver = true;
    auto clear = [] {
        if (BallManager* balls = BallManager::Instance())
            balls->DestroyRemainBall([] {
                if (GameUIManager* windows = GameUIManager::GetInstance())
                    windows->OpenUI<GameLoseWindow>();
            });
    };
    // With no ball to flash, clearing begins at once.
    if (ball)
        ball->DoFlashAnim().OnDone(clear);
    else
        clear();
}

void GameCtrl::GameWin() {
    rt::Log::Info("GameWin");
    if (GameUIManager* windows = GameUIManager::GetInstance()) windows->OpenUI<MergeBrimoWindow>();
}

float GameCtrl::GetBeatPlayer(float score) {
    if (score == 0) return 0;
    // A score of 800 gives 50.13, rounded up to 51, plus the floor of 5 makes 56. From 1500 up the
    // cap of 94 holds, so the result stays at 99.
    float x = score / kBeatFullScore * kBeatSpan;
    x = std::min(std::ceil(x), kBeatSpan);
    return x + kBeatFloor;
}
