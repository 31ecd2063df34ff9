/*
 * Binds the play screen's score text, floor and drop anchors and warning-line image from template
 * properties, after the base controller's own.
 */
#include "game/MainWindowCtrl.h"

#include "runtime/core/Template.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiRect.h"

void MainWindowCtrl::Deserialize(const rt::TemplateProps& props) {
    UICtrlBase::Deserialize(props);
    score = props.Get<rt::Text>("score");
    bottom = props.Get<rt::UiRect>("bottom");
    startPos = props.Get<rt::UiRect>("startPos");
    checkLine = props.Get<rt::Image>("checkLine");
}
