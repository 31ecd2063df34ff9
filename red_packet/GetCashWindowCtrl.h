#pragma once

#include "runtime/core/Ref.h"
#include "ui_framework/UICtrlBase.h"

namespace rt {
class Button;
class InputField;
class SceneObject;
class Text;
}  // namespace rt

namespace vexa {

/// Controller of the "GetCashWindow" view. Template properties: those of UICtrlBase, plus
/// "fillInfoObj", "closeBtn", "cashLimitText", "accountInput", "nameInput", "submitBtn",
/// "subInfoObj", "accountText", "idText" (node paths).
class GetCashWindowCtrl : public uiframework::UICtrlBase {
  public:
    rt::Ref<rt::SceneObject> fillInfoObj;
    rt::Ref<rt::Button> closeBtn;
    rt::Ref<rt::Text> cashLimitText;
    rt::Ref<rt::InputField> accountInput;
    rt::Ref<rt::InputField> nameInput;
    rt::Ref<rt::Button> submitBtn;
    rt::Ref<rt::SceneObject> subInfoObj;
    rt::Ref<rt::Text> accountText;
    rt::Ref<rt::Text> idText;

    void Deserialize(const rt::TemplateProps& props) override;
};

}  // namespace vexa
