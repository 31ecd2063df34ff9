#pragma once

#include "runtime/core/Ref.h"
#include "ui_framework/UICtrlBase.h"

namespace rt {
class Button;
class Text;
}  // namespace rt

/// Controller of the "GameLoseWindow" view. Template properties: those of UICtrlBase, plus
/// "step1Btn", "step2Plane", "maxScore", "currScore", "tips", "nextBtn" (node paths).
class GameLoseWindowCtrl : public vexa::uiframework::UICtrlBase {
  public:
    rt::Ref<rt::Button> step1Btn;
    rt::Ref<rt::SceneObject> step2Plane;
    rt::Ref<rt::Text> maxScore;
    rt::Ref<rt::Text> currScore;
    rt::Ref<rt::Text> tips;
    rt::Ref<rt::Button> nextBtn;

    void Deserialize(const rt::TemplateProps& props) override;
};
