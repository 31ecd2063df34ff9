/*
 * Binds the view's nodes, buttons, texts and inputs to the controller's fields once the base class
 * has read its own. The strings are the template's property names, so a rename in the template
 * must be repeated here.
 */
#include "red_packet/GetCashWindowCtrl.h"

#include "runtime/core/Template.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Text.h"

namespace vexa {

void GetCashWindowCtrl::Deserialize(const rt::TemplateProps& props) {
    UICtrlBase::Deserialize(props);
    fillInfoObj = props.Node("fillInfoObj");
    closeBtn = props.Get<rt::Button>("closeBtn");
    cashLimitText = props.Get<rt::Text>("cashLimitText");
    accountInput = props.Get<rt::InputField>("accountInput");
    nameInput = props.Get<rt::InputField>("nameInput");
    submitBtn = props.Get<rt::Button>("submitBtn");
    subInfoObj = props.Node("subInfoObj");
    accountText = props.Get<rt::Text>("accountText");
    idText = props.Get<rt::Text>("idText");
}

}  // namespace vexa
