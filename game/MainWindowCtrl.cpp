#include "game/MainWindowCtrl.h"

#include "runtime/core/Template.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

void MainWindowCtrl::Deserialize(const rt::TemplateProps& props) {
    UICtrlBase::Deserialize(props);
    score = props.Get<rt::Text>("score");
    bottom = props.Get<rt::RectTransform>("bottom");
    startPos = props.Get<rt::RectTransform>("startPos");
    checkLine = props.Get<rt::Image>("checkLine");
}
