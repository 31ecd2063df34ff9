#pragma once

#include <string>

#include "runtime/core/Ref.h"
#include "ui_framework/WindowBase.h"

class GameLoseWindowCtrl;

/// The game-over screen: the score, the best score kept on the device, the share of players
/// beaten, and a two-step button flow that starts the next game.
class GameLoseWindow : public vexa::uiframework::WindowBase {
  public:
    /// Settings key of the best score.
    static constexpr const char* kPlayerMaxScoreKey = "PlayerMaxScore";
    /// The format used when the localised one is not available.
    static constexpr const char* kBeatPlayerFallback = "击败了全国{0}%的玩家！";

    using WindowBase::WindowBase;

    static int PlayerMaxScore();
    static void SetPlayerMaxScore(int score);
    /// The tips line for a score: the localised "击败玩家" format with the percentage.
    static std::string BeatPlayerText(int score);

    void OnLoadSuccess() override;
    void OnNextBtnClick();

    GameLoseWindowCtrl* Ctrl() const { return _gameLoseWindowCtrl.get(); }

  private:
    rt::Ref<GameLoseWindowCtrl> _gameLoseWindowCtrl;
};
