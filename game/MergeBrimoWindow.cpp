/*
 * Plays one timed sequence on the ball picture as soon as the view has loaded, then closes the
 * window through GameUIManager. With duration at 1.5 s the flight in, the pause and the flight out
 * take 4.5 s in all. The sequence is a member, so the window holds it while it plays.
 */
#include "game/MergeBrimoWindow.h"

#include "game/MergeBrimoWindowCtrl.h"
#include "runtime/tween/TweenShortcuts.h"
#include "runtime/tween/Tweens.h"
#include "runtime/ui/UiRect.h"
#include "ui_framework/GameUIManager.h"

void MergeBrimoWindow::OnLoadSuccess() {
    WindowBase::OnLoadSuccess();
    _mergeBrimoWindowCtrl = GetCtrl<MergeBrimoWindowCtrl>();
    MergeBrimoWindowCtrl* ctrl = _mergeBrimoWindowCtrl.get();
    if (!ctrl || !ctrl->brimoEffect || !ctrl->centerTransform || !ctrl->topTransform) return;

    // Targets are read now, so the view must have its final layout.
    if (auto* rect = ctrl->topTransform->GetComponent<rt::UiRect>()) rect->RefreshChain();
    rt::Transform& brimo = ctrl->brimoEffect->transform();
    brimo.SetLocalScale({0.2f, 0.2f, 0.2f});
    rt::Ref<rt::SceneObject> particle = ctrl->particleEffect;
    sequence = rt::Tweens::Sequence();
    // The first flight uses local positions, which match only because the centre anchor shares the
    // ball's parent. The second uses world positions, so the top anchor may sit elsewhere in the
    // tree.
    sequence
        .Append(rt::LocalMoveTo(brimo, ctrl->centerTransform->transform().localPosition(), duration)
                    .Ease(ctrl->brimoShowCurve)
                    .OnDone([particle] {
                        if (particle) particle->SetActive(true);
                    }))
        .Join(rt::ScaleTo(brimo, 2.0f, duration))
        .AppendGap(duration)
        .Append(rt::MoveTo(brimo, ctrl->topTransform->transform().position(), duration))
        .Join(rt::ScaleTo(brimo, 0.3f, duration))
        .OnDone([] {
            if (auto* manager = vexa::uiframework::GameUIManager::GetInstance())
                manager->CloseUI<MergeBrimoWindow>();
        });
    sequence.Play();
}
