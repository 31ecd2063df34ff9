/*
 * Describes the window controllers' template keys and registers the framework's component types
 * and example windows under names. The shared key table is used twice: alone for the base
 * controller, and ahead of the subclass's own keys for the example one. A single call does the
 * registering, starting with the runtime's own interface components and the priority layers and
 * ending with the window classes.
 */
#include "ui_framework/UIFrameworkRegistration.h"

#include "runtime/ui/UIRegistration.h"
#include "ui_framework/ExampleTopWindow.h"
#include "ui_framework/ExampleUICtrl.h"
#include "ui_framework/ExampleWindow.h"
#include "ui_framework/UICtrlBase.h"
#include "ui_framework/UIFrameworkDemoStart.h"
#include "ui_framework/UIRoot.h"
#include "ui_framework/WindowRegistry.h"

namespace vexa::uiframework {

namespace {

using rt::TemplateKey;
namespace key = rt::key;

// Each row holds a key, the values it accepts, its default and a description.
constexpr TemplateKey kWindowController[] = {
    {"WindowPriority", "a priority name (\"UILayer0\" … \"UILayer80\") or its number",
     "\"UILayer0\"",
     "The window's layer: windows of a higher priority draw over lower ones and take the "
     "pointer first."},
    {"WindowOpenAnim", "\"None\" | \"Scale\", or 0 | 1", "\"None\"",
     "Scale grows the window in from nothing with a small overshoot."},
    {"OpenAnimTime", key::Number, "0.25", "Seconds of the open animation."},
    {"WindowCloseAnim", "\"None\" | \"Scale\", or 0 | 1", "\"None\"",
     "Scale shrinks the window away before it closes."},
    {"CloseAnimTime", key::Number, "0.25", "Seconds of the close animation."},
    {"m_UseMask", key::Bool, "false", "Puts a dimming, clickable mask behind the window."},
    {"m_MaskAlpha", "number, 0 to 1", "0.75", "Opacity of that mask."},
};

// Holds just the key the example controller adds; the shared window keys are joined to it at
// registration.
constexpr TemplateKey kExampleCtrl[] = {
    {"txtLv", key::Node, "", "The Text that shows the level the window was opened with."},
};

}  // namespace

rt::TemplateKeys WindowControllerKeys() {
    return kWindowController;
}

void RegisterUIFrameworkComponents() {
    rt::RegisterUIComponents();
    RegisterWindowPriorityLayers();
    rt::RegisterTemplateType<UIRoot>(
        "UIRoot",
        "On the root of the interface: gives its canvas the main camera when it has none, so "
        "the interface and the board share one camera.");
    rt::RegisterTemplateType<UICtrlBase>(
        "UICtrlBase",
        "The controller on the root of a window's view: its layering, animations and mask. "
        "Every window controller takes these keys before its own.",
        {kWindowController});
    // Both tables are listed, so a view with this controller can set WindowPriority as well as
    // txtLv.
    rt::RegisterTemplateType<ExampleUICtrl>("ExampleUICtrl",
                                            "Controller of the example window's view.",
                                            {kWindowController, kExampleCtrl});
    rt::RegisterTemplateType<UIFrameworkDemoStart>(
        "UIFrameworkDemoStart", "Opens the example window before its first frame.");
    // Stores an opener under the class name; no window is constructed and no view loaded until
    // that opener is called.
    WindowRegistry::Register<ExampleWindow>();
    WindowRegistry::Register<ExampleTopWindow>();
}

}  // namespace vexa::uiframework
