/*
 * Supplies the main camera on creation; a camera already set is kept, and without a canvas nothing
 * happens.
 */
#include "ui_framework/UIRoot.h"

#include "runtime/render/Camera.h"
#include "runtime/ui/Canvas.h"

namespace vexa::uiframework {

void UIRoot::OnCreate() {
    if (auto* canvas = GetComponent<rt::Canvas>(); canvas && !canvas->worldCamera())
        if (rt::Camera* main = rt::Camera::main()) canvas->SetWorldCamera(main);
}

}  // namespace vexa::uiframework
