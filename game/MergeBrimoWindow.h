#pragma once

#include "runtime/core/Ref.h"
#include "runtime/tween/Sequence.h"
#include "ui_framework/WindowBase.h"

class MergeBrimoWindowCtrl;

/// The win celebration after the first top-level ball: the ball flies to the centre and
/// grows, waits, then flies to the top and shrinks; then the window closes itself.
class MergeBrimoWindow : public vexa::uiframework::WindowBase {
  public:
    using WindowBase::WindowBase;

    void OnLoadSuccess() override;

    MergeBrimoWindowCtrl* Ctrl() const { return _mergeBrimoWindowCtrl.get(); }

  private:
    rt::Ref<MergeBrimoWindowCtrl> _mergeBrimoWindowCtrl;
    float duration = 1.5f;
    rt::Sequence sequence;
};
