/*
 * Fills the example control from its template properties, the base's part first, then `txtLv`.
 */
#include "ui_framework/ExampleUICtrl.h"

#include "runtime/core/Template.h"
#include "runtime/ui/Text.h"

namespace vexa::uiframework {

void ExampleUICtrl::Deserialize(const rt::TemplateProps& props) {
    UICtrlBase::Deserialize(props);
    txtLv = props.Get<rt::Text>("txtLv");
}

}  // namespace vexa::uiframework
