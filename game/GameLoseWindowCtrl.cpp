/*
 * Binds the game-over view's buttons, texts and second-step node from template properties after
 * the base controller has read its own, using each member's name as the key.
 */
#include "game/GameLoseWindowCtrl.h"

#include "runtime/core/Template.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"

void GameLoseWindowCtrl::Deserialize(const rt::TemplateProps& props) {
    UICtrlBase::Deserialize(props);
    step1Btn = props.Get<rt::Button>("step1Btn");
    step2Plane = props.Node("step2Plane");
    maxScore = props.Get<rt::Text>("maxScore");
    currScore = props.Get<rt::Text>("currScore");
    tips = props.Get<rt::Text>("tips");
    nextBtn = props.Get<rt::Button>("nextBtn");
}
