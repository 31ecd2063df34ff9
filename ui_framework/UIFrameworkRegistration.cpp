/*
 * Fills the tables that views and windows depend on: component names, sorting layers and window
 * classes.
 */
#include "ui_framework/UIFrameworkRegistration.h"

#include "runtime/core/Template.h"
#include "runtime/ui/UIRegistration.h"
#include "ui_framework/ExampleTopWindow.h"
#include "ui_framework/ExampleUICtrl.h"
#include "ui_framework/ExampleWindow.h"
#include "ui_framework/UICtrlBase.h"
#include "ui_framework/UIFrameworkDemoStart.h"
#include "ui_framework/UIRoot.h"
#include "ui_framework/WindowRegistry.h"

namespace vexa::uiframework {

void RegisterUIFrameworkComponents() {
    rt::RegisterUIComponents();
    // WindowBase::UpdateLayoutLevel asks for a layer by priority, so the layers must exist before
    // a window is laid out.
    RegisterWindowPriorityLayers();
    // These strings are the type names templates use, so renaming one means changing those
    // templates too.
    rt::ComponentRegistry::Register<UIRoot>("UIRoot");
    rt::ComponentRegistry::Register<UICtrlBase>("UICtrlBase");
    rt::ComponentRegistry::Register<ExampleUICtrl>("ExampleUICtrl");
    rt::ComponentRegistry::Register<UIFrameworkDemoStart>("UIFrameworkDemoStart");
    WindowRegistry::Register<ExampleWindow>();
    WindowRegistry::Register<ExampleTopWindow>();
}

}  // namespace vexa::uiframework
