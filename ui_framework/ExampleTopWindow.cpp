/*
 * Sets up the example top window and, once its view has loaded, makes a tap on the mask close it.
 */
#include "ui_framework/ExampleTopWindow.h"

#include "ui_framework/GameUIManager.h"
#include "ui_framework/UIConst.h"

namespace vexa::uiframework {

ExampleTopWindow::ExampleTopWindow() : WindowBase(UIConst::ExampleTopWindow, nullptr) {}

void ExampleTopWindow::OnLoadSuccess() {
    // The base's load step runs before the mask action is added.
    WindowBase::OnLoadSuccess();
    AddMaskClickAction([] { GameUIManager::GetInstance()->CloseUI<ExampleTopWindow>(); });
}

}  // namespace vexa::uiframework
