#pragma once

#include "runtime/core/Ref.h"
#include "ui_framework/UICtrlBase.h"

namespace rt {
class Text;
}

namespace vexa::uiframework {

/// Controller of the "ExampleWindow" view. Template properties: those of UICtrlBase, plus
/// "txtLv" (node path of the level text).
class ExampleUICtrl : public UICtrlBase {
  public:
    rt::Ref<rt::Text> txtLv;

    void Deserialize(const rt::TemplateProps& props) override;
};

}  // namespace vexa::uiframework
