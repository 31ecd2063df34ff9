#pragma once

#include "runtime/core/Ref.h"
#include "runtime/tween/Tween.h"
#include "ui_framework/WindowBase.h"

class MainWindowCtrl;

/// The play screen over the board: measures the board from its anchors, builds the walls,
/// starts the game, counts the score up and blinks the warning line. Opens once and stays
/// open; a new game reuses it through GameRestart.
class MainWindow : public vexa::uiframework::WindowBase {
  public:
    using WindowBase::WindowBase;

    void OnLoadSuccess() override;
    void InitMain();
    void RefreshScore();
    /// Blinks the warning line for 2 s, unless it is blinking already.
    void ShowCheckLine();
    /// The per-frame step: the shown score climbs by one at most every 0.02 s.
    void Step();

    MainWindowCtrl* Ctrl() const { return _mainWindowCtrl.get(); }
    int ShownScore() const { return currScore; }

  private:
    rt::Ref<MainWindowCtrl> _mainWindowCtrl;
    int currScore = -1;
    int currMaxScore = 0;
    float changeInterval = 0.02f;
    float changeTimer = 0.02f;
    rt::Tween checkLineAnim;
};
