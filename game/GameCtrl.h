#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

class BallBase;

/// The game controller: start and restart, loss, win, the merge counter, and the share of
/// players beaten that the game-over window shows.
class GameCtrl : public rt::Component {
  public:
    static GameCtrl* Instance() { return instance.get(); }
    /// Whether a live controller says the game is over.
    static bool IsGameOver() { return instance && instance->isGameOver; }

    /// Merges since the app started; a restart keeps it.
    inline static int MergeCount = 0;
    /// From the loss until the next start.
    bool isGameOver = false;

    void GameStart();
    /// `ball` is the ball that stayed above the end line; may be null.
    void GameOver(BallBase* ball);
    void GameWin();
    /// Percentage of players beaten: 0 for 0, else 5 to 99.
    static float GetBeatPlayer(float score);

    void OnCreate() override;
    void OnStart() override;

  private:
    inline static rt::Ref<GameCtrl> instance;
};
