/*
 * Puts a mask behind a window's content by cloning a shared template into its view, tinting the
 * clone and passing its clicks to the window. The template is loaded on demand and then kept, and
 * the tint set by Show also applies to later AttachEvent calls.
 */
#include "ui_framework/MaskScreenManager.h"

#include "runtime/assets/Assets.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Template.h"
#include "runtime/log/Log.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "ui_framework/WindowBase.h"

namespace vexa::uiframework {

std::unique_ptr<MaskScreenManager> MaskScreenManager::instance;

MaskScreenManager* MaskScreenManager::GetInstance() {
    if (!instance) instance = std::make_unique<MaskScreenManager>();
    return instance.get();
}

bool MaskScreenManager::LoadTemplate() {
    // A failed load is tried again on the next call, while the flag below limits the error to one
    // log entry.
    if (!goAutoMask) goAutoMask = rt::Assets::LoadTemplate(kTemplateName);
    if (!goAutoMask && !reportedMissing_) {
        reportedMissing_ = true;
        rt::Log::Error("MaskScreenManager: the template " + std::string(kTemplateName) +
                       " is missing; windows show no mask");
    }
    return goAutoMask != nullptr;
}

void MaskScreenManager::Show(WindowBase* window, float alpha) {
    // The result can be ignored, as AttachEvent checks again before cloning.
    LoadTemplate();
    maskColor_ = rt::Color{0, 0, 0, alpha};
    AttachEvent(window);
}

void MaskScreenManager::AttachEvent(WindowBase* window) {
    if (!window || !window->PanelRoot() || !window->CtrlBase()) return;
    if (!LoadTemplate()) return;
    rt::SceneObject& view = *window->PanelRoot();
    rt::SceneObject* mask = view.scene().Clone(*goAutoMask, &view);
    // First among the view's children: everything of the window draws over it.
    mask->MoveToFirst();
    mask->SetName(std::string(kCloneName));
    // Until the first Show there is no stored colour and the clone keeps the template's own.
    if (maskColor_)
        if (auto* image = mask->GetComponentBelow<rt::Image>(true))
            image->SetColor(*maskColor_);
    // The listener holds a bare window pointer, so the window must outlive its view; GameUIManager
    // ensures this by keeping closed windows until the view is gone.
    if (auto* button = mask->GetComponent<rt::Button>())
        button->onClick.AddListener([window] { window->OnClickMaskArea(); });
}

}  // namespace vexa::uiframework
