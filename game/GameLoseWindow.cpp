/*
 * Fills the game-over view once it has loaded and connects its two buttons. The score comes from
 * BallManager, the best score from the device's settings, and the tips line from GetBeatPlayer and
 * the localised format. The first button gives way to the second step, whose next button closes
 * the window and starts a new game.
 */
#include "game/GameLoseWindow.h"

#include <cstdio>

#include "game/BallManager.h"
#include "game/GameCtrl.h"
#include "game/GameLoseWindowCtrl.h"
#include "platform/Format.h"
#include "platform/LocalLanguageLocalizationManager.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"
#include "ui_framework/GameUIManager.h"

int GameLoseWindow::PlayerMaxScore() {
    // A missing key reads as 0. A negative value is replaced in the result only; the stored one
    // stays.
    const int best = rt::Prefs::Instance().GetInt(kPlayerMaxScoreKey, 0);
    if (best >= 0) return best;
    rt::Log::Warning("the stored best score " + std::to_string(best) + " is below 0; 0 is used");
    return 0;
}

void GameLoseWindow::SetPlayerMaxScore(int score) {
    rt::Prefs::Instance().SetInt(kPlayerMaxScoreKey, score);
}

std::string GameLoseWindow::BeatPlayerText(int score) {
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.2f",
                  static_cast<double>(GameCtrl::GetBeatPlayer(static_cast<float>(score))));
    std::string format;
    if (auto* texts = LocalLanguageLocalizationManager::GetInstance())
        format = texts->GetString("击败玩家");
    // An empty text or the not-found marker counts as missing; score 0 then gives "0.00" in the
    // fallback sentence.
    if (format.empty() || format == LocalLanguageLocalizationManager::kNotFound)
        format = kBeatPlayerFallback;
    return VexaGames::Utils::Format(format, {percent});
}

void GameLoseWindow::OnLoadSuccess() {
    WindowBase::OnLoadSuccess();
    _gameLoseWindowCtrl = GetCtrl<GameLoseWindowCtrl>();
    GameLoseWindowCtrl* ctrl = _gameLoseWindowCtrl.get();
    if (!ctrl) return;
    BallManager* balls = BallManager::Instance();
    const int score = balls ? balls->CurrScore() : 0;

    if (ctrl->currScore) ctrl->currScore->SetText(std::to_string(score));
    // Stored before the best-score label reads it back, so 120 against an old best of 90 shows
    // 120; an equal score writes nothing.
    if (PlayerMaxScore() < score) SetPlayerMaxScore(score);
    if (ctrl->step1Btn) ctrl->step1Btn->object().SetActive(true);
    if (ctrl->step2Plane) ctrl->step2Plane->SetActive(false);
    if (ctrl->maxScore) ctrl->maxScore->SetText(std::to_string(PlayerMaxScore()));
    if (ctrl->tips) ctrl->tips->SetText(BeatPlayerText(score));

    // The listener tests this Ref on each click, as the controller may be gone by then.
    rt::Ref<GameLoseWindowCtrl> view(ctrl);
    if (ctrl->step1Btn)
        ctrl->step1Btn->onClick.AddListener([view] {
            if (!view) return;
            if (view->step1Btn) view->step1Btn->object().SetActive(false);
            if (view->step2Plane) view->step2Plane->SetActive(true);
        });
    if (ctrl->nextBtn) ctrl->nextBtn->onClick.AddListener([this] { OnNextBtnClick(); });
}

void GameLoseWindow::OnNextBtnClick() {
    // Closing comes first; what follows uses no member of the window.
    if (auto* manager = vexa::uiframework::GameUIManager::GetInstance())
        manager->CloseUI<GameLoseWindow>();
    if (GameCtrl* ctrl = GameCtrl::Instance()) ctrl->GameStart();
}
