/*
 * Shows the gold won from a bubble and pays it out in two steps. OnLoadSuccess reads the amount
 * once, books it as owed in GoldListManager and wires the buttons to close the window. OnClose
 * then starts the coin flight and hands it a callback that pays the same amount off, so both calls
 * must use the same gold_.
 */
#include "red_packet/ReceiveGoldWindow.h"
#include "red_packet/RedPacketTexts.h"

#include "ads/AdManager.h"
#include "red_packet/BubblePlane.h"
#include "red_packet/GoldComponents.h"
#include "red_packet/GoldListManager.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketRedMoveManager.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiRect.h"
#include "ui_framework/GameUIManager.h"

namespace vexa {

void ReceiveGoldWindowCtrl::Deserialize(const rt::TemplateProps& props) {
    UICtrlBase::Deserialize(props);
    closeBtn = props.Get<rt::Button>("closeBtn");
    confirmBtn = props.Get<rt::Button>("confirmBtn");
    moneyNum = props.Get<rt::Text>("moneyNum");
    adRect = props.Get<rt::UiRect>("adRect");
    nativeX = props.Get<rt::Slider>("nativeX");
}

void ReceiveGoldWindow::OnLoadSuccess() {
    WindowBase::OnLoadSuccess();
    BubblePlane* bubble = BubblePlane::Instance();
    // Without a live bubble plane or an answer in it the amount is 0, and the window still opens
    // with "+0".
    gold_ = bubble && bubble->gcBubble ? bubble->gcBubble->gold : 0;
    // The server paid it already; the counter shows it when this window's coins land.
    GoldListManager::Instance().OweGold(gold_);
    ctrl_ = GetCtrl<ReceiveGoldWindowCtrl>();
    ReceiveGoldWindowCtrl* ctrl = ctrl_.get();
    // The debt is booked before this exit, so a window without controller still settles it in
    // OnClose.
    if (!ctrl) return;
    ApplyRedPacketVariants(ctrl->object());
    for (const auto& button : {ctrl->closeBtn, ctrl->confirmBtn})
        if (button)
            button->onClick.AddListener([] {
                if (auto* windows = uiframework::GameUIManager::GetInstance())
                    windows->CloseUI<ReceiveGoldWindow>();
            });
    if (auto* ads = VexaGames::ad::AdManager::Instance(); ads && ctrl->adRect)
        ads->showNative(ctrl->adRect.get(), 0, 0, kNativePosition, ctrl->ctrlCanvas.get());
    if (ctrl->moneyNum)
        ctrl->moneyNum->SetText("+" + std::to_string(gold_) + "<size=40>" + redpacket::Loc("gold") +
                                "</size>");
    if (ctrl->nativeX) ctrl->nativeX->SetMaxValue(10);
}

void ReceiveGoldWindow::OnClose() {
    if (auto* ads = VexaGames::ad::AdManager::Instance()) ads->hideNative();
    // Stays at the origin when there is no confirm button to start from.
    rt::Vec3 from{};
    if (ctrl_ && ctrl_->confirmBtn) from = ctrl_->confirmBtn->transform().position();
    // A copy for the callback, which captures the number and not the window, as it may run after
    // the window is gone.
    const int gold = gold_;
    WindowBase::OnClose();
    RedPacketRedMoveManager::AddGold(from,
                                     [gold] { GoldListManager::Instance().PayOwedGold(gold); });
}

}  // namespace vexa
