/*
 * A small window that, once its view has loaded, writes a fixed text through its controller and
 * subscribes to a static event, which it leaves again in Dispose.
 */
#include "ui_framework/ExampleWindow.h"

#include <utility>

#include "runtime/log/Log.h"
#include "runtime/ui/Text.h"
#include "ui_framework/UIConst.h"

namespace vexa::uiframework {

FEvent<> ExampleWindow::ExampleFEvent;

ExampleWindow::ExampleWindow(ParamPtr param)
    : WindowBase(UIConst::ExampleWindow, std::move(param)) {}

void ExampleWindow::OnLoadSuccess() {
    WindowBase::OnLoadSuccess();
    mCtrl = GetCtrl<ExampleUICtrl>();
    if (!mCtrl) return;
    if (mCtrl->txtLv) mCtrl->txtLv->SetText("20");
    mCtrl->AutoRelease(ExampleFEvent.Subscribe({this, &ExampleWindow::ExampleEventExecute}));
}

void ExampleWindow::Dispose() {
    WindowBase::Dispose();
    // Handlers compare by object and member function, so this freshly built one matches what
    // Subscribe added; nothing happens if it is already gone.
    ExampleFEvent.RemoveEventHandler({this, &ExampleWindow::ExampleEventExecute});
}

void ExampleWindow::ExampleEventExecute() {
    rt::Log::Info("ExampleEvent");
}

}  // namespace vexa::uiframework
