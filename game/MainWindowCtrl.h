#pragma once

#include "runtime/core/Ref.h"
#include "ui_framework/UICtrlBase.h"

namespace rt {
class Image;
class UiRect;
class Text;
}  // namespace rt

/// Controller of the "MainWindow" view. Template properties: those of UICtrlBase, plus
/// "score" (the running score text), "bottom" (anchor at the floor's upper face),
/// "startPos" (anchor of the drop position), "checkLine" (image of the warning line, at the
/// end line's height).
class MainWindowCtrl : public vexa::uiframework::UICtrlBase {
  public:
    rt::Ref<rt::Text> score;
    rt::Ref<rt::UiRect> bottom;
    rt::Ref<rt::UiRect> startPos;
    rt::Ref<rt::Image> checkLine;

    void Deserialize(const rt::TemplateProps& props) override;
};
