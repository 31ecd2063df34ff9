#pragma once

#include "runtime/core/TemplateFormat.h"

namespace vexa::uiframework {

/// Makes the framework's components known to templates ("UIRoot", "UICtrlBase",
/// "ExampleUICtrl", "UIFrameworkDemoStart"), together with the runtime's user-interface
/// components they are built with, registers the window priority sorting layers in order,
/// and registers the example windows with WindowRegistry. Safe to call more than once;
/// call it before the first window opens.
void RegisterUIFrameworkComponents();

/// The template keys of UICtrlBase, which every window controller takes before its own.
rt::TemplateKeys WindowControllerKeys();

}  // namespace vexa::uiframework
