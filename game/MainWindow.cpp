/*
 * Drives the play screen from load to restart. OnLoadSuccess measures the anchors into
 * GlobalSetting, builds the ground, starts the balls and only then subscribes to the game's
 * events. RefreshScore merely moves the target currMaxScore; Step, run as an update action, brings
 * the shown currScore towards it.
 */
#include "game/MainWindow.h"

#include <string>

#include "game/BallManager.h"
#include "game/GlobalSetting.h"
#include "game/GroundManager.h"
#include "game/MainWindowCtrl.h"
#include "runtime/time/Time.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UITweens.h"
#include "runtime/ui/UiRect.h"

namespace {

constexpr float kBlinkHalfCycle = 0.2f;
// Two loops make one fade out and back, so an even count ends at the alpha it began with. An odd
// count would leave the line at alpha 0, and the next blink would have nothing to fade.
constexpr int kBlinkLoops = 10;

rt::Vec3 WorldOf(rt::UiRect& anchor) {
    anchor.RefreshChain();
    return anchor.transform().position();
}

}  // namespace

void MainWindow::OnLoadSuccess() {
    WindowBase::OnLoadSuccess();
    _mainWindowCtrl = GetCtrl<MainWindowCtrl>();
    MainWindowCtrl* ctrl = _mainWindowCtrl.get();
    if (!ctrl) return;

    currMaxScore = 0;
    if (ctrl->score) ctrl->score->SetText("0");
    if (ctrl->checkLine) ctrl->checkLine->object().SetActive(false);
    ctrl->AddUpdateAction([this] { Step(); });

    // The measures are stored before InitGround and InitMain run, so that both start from this
    // view's board.
    if (ctrl->bottom) GlobalSetting::Ground_Bottom = WorldOf(*ctrl->bottom).y;
    if (ctrl->checkLine) GlobalSetting::Ground_Top = WorldOf(ctrl->checkLine->uiRect()).y;
    if (ctrl->startPos) GlobalSetting::BallShootPos = WorldOf(*ctrl->startPos);

    if (GroundManager* ground = GroundManager::Instance()) ground->InitGround();
    InitMain();

    ctrl->AutoRelease(GlobalSetting::ScoreChange.Subscribe({this, &MainWindow::RefreshScore}));
    ctrl->AutoRelease(GlobalSetting::GameRestart.Subscribe({this, &MainWindow::InitMain}));
    ctrl->AutoRelease(
        GlobalSetting::TriggerGroundCheck.Subscribe({this, &MainWindow::ShowCheckLine}));
}

void MainWindow::InitMain() {
    if (BallManager* balls = BallManager::Instance()) balls->Init();
}

void MainWindow::RefreshScore() {
    if (BallManager* balls = BallManager::Instance()) currMaxScore = balls->CurrScore();
}

void MainWindow::Step() {
    // currScore starts at -1 and the target at 0, so the first steps still write the text once.
    if (currScore == currMaxScore) return;
    // A lower target is taken over in one step; only a rise is counted up.
    if (currScore > currMaxScore) {
        currScore = currMaxScore;
    } else {
        changeTimer += rt::Time::step();
        if (changeTimer > changeInterval) {
            // The excess time is dropped, so a frame adds one point at most. With frames of 0.016
            // s the timer passes 0.02 on every second frame, about 31 points a second.
            changeTimer = 0;
            ++currScore;
        }
    }
    if (MainWindowCtrl* ctrl = _mainWindowCtrl.get(); ctrl && ctrl->score)
        ctrl->score->SetText(std::to_string(currScore));
}

void MainWindow::ShowCheckLine() {
    if (checkLineAnim.IsActive()) return;
    MainWindowCtrl* ctrl = _mainWindowCtrl.get();
    if (!ctrl || !ctrl->checkLine) return;
    rt::Image& line = *ctrl->checkLine;
    line.object().SetActive(true);
    // The callback runs up to 2 s later, when the image may be gone, so it holds a Ref and tests
    // it.
    rt::Ref<rt::Image> lineRef(&line);
    checkLineAnim = rt::FadeTo(line, 0.0f, kBlinkHalfCycle)
                        .Repeat(kBlinkLoops, rt::RepeatKind::BackAndForth)
                        .OnDone([lineRef] {
                            if (lineRef) lineRef->object().SetActive(false);
                        });
}
