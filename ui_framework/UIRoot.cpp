/*
 * Gives the canvas beside it the main camera on creation, keeping a camera already set.
 */
#include "ui_framework/UIRoot.h"

#include "runtime/render/Camera.h"
#include "runtime/ui/Canvas.h"

namespace vexa::uiframework {

void UIRoot::OnCreate() {
    if (auto* canvas = GetComponent<rt::Canvas>(); canvas && !canvas->camera())
        if (rt::Camera* main = rt::Camera::main()) canvas->SetCamera(main);
}

}  // namespace vexa::uiframework
