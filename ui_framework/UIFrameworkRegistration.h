#pragma once

namespace vexa::uiframework {

/// Makes the framework's components known to templates ("UIRoot", "UICtrlBase",
/// "ExampleUICtrl", "UIFrameworkDemoStart"), together with the runtime's user-interface
/// components they are built with, registers the window priority sorting layers in order,
/// and registers the example windows with WindowRegistry. Safe to call more than once;
/// call it before the first window opens.
void RegisterUIFrameworkComponents();

}  // namespace vexa::uiframework
