#pragma once

#include "ui_framework/WindowBase.h"

namespace vexa::uiframework {

/// A second example of a higher priority than ExampleWindow: a dimmed panel over it that
/// closes when the mask around it is tapped. Its view carries the plain UICtrlBase.
class ExampleTopWindow : public WindowBase {
  public:
    ExampleTopWindow();

    void OnLoadSuccess() override;
};

}  // namespace vexa::uiframework
