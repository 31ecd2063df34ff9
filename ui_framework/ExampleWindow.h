#pragma once

#include "ui_framework/ExampleUICtrl.h"
#include "ui_framework/FEvent.h"
#include "ui_framework/WindowBase.h"

namespace vexa::uiframework {

/// The pattern every window follows, in small: keeps its controller, fills its one text and
/// listens to ExampleFEvent for as long as its view lives.
class ExampleWindow : public WindowBase {
  public:
    /// Broadcast by anybody; an open ExampleWindow logs "ExampleEvent".
    static FEvent<> ExampleFEvent;

    explicit ExampleWindow(ParamPtr param = nullptr);

    void OnLoadSuccess() override;
    void Dispose() override;

    /// The handler of ExampleFEvent.
    void ExampleEventExecute();

    ExampleUICtrl* Ctrl() const { return mCtrl.get(); }

  private:
    rt::Ref<ExampleUICtrl> mCtrl;
};

}  // namespace vexa::uiframework
