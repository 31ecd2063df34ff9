/*
 * Runs the gold counters on screen: each registers itself on creation, stays hidden until Init,
 * and redraws its label on every goldChange. Init runs on enabling once the server is connected,
 * and it shows the counter only if the config allows. A static list in creation order keeps track
 * of the counters, so that coin flights can find the newest one. Destruction undoes both the
 * registration and the subscription.
 */
#include "red_packet/GoldPlane.h"

#include <algorithm>

#include "ads/AdSeams.h"
#include "red_packet/GoldComponents.h"
#include "red_packet/GoldInfoWindow.h"
#include "red_packet/RedEnvelopeManager.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"
#include "ui_framework/GameUIManager.h"

namespace vexa {

std::vector<GoldPlane*> GoldPlane::InstanceList() {
    // Refs whose counter is gone test as empty and are removed first, so the returned pointers are
    // live at the time of the call. They are plain pointers and should not be kept.
    std::erase_if(instances, [](const rt::Ref<GoldPlane>& p) { return !p; });
    std::vector<GoldPlane*> live;
    for (const auto& p : instances) live.push_back(p.get());
    return live;
}

GoldPlane* GoldPlane::LastInstance() {
    std::vector<GoldPlane*> live = InstanceList();
    return live.empty() ? nullptr : live.back();
}

void GoldPlane::Deserialize(const rt::TemplateProps& props) {
    Component::Deserialize(props);
    allObj = props.Node("allObj");
    moneyNum = props.Get<rt::Text>("moneyNum");
    showBtn = props.Get<rt::Button>("showBtn");
    show2Btn = props.Get<rt::Button>("show2Btn");
}

void GoldPlane::OnCreate() {
    instances.emplace_back(this);
    if (moneyNum) moneyNum->SetText("");
    if (allObj) allObj->SetActive(false);
    RedEnvelopeManager::goldChange.AddEventHandler({this, &GoldPlane::RefreshMoney});
    // The listener checks the Ref, so a tap arriving after this counter is gone does nothing.
    rt::Ref<GoldPlane> self(this);
    for (const auto& button : {showBtn, show2Btn})
        if (button)
            button->onClick.AddListener([self] {
                if (self) self->OnOpenGoldInfoWindow();
            });
}

void GoldPlane::OnEnable() {
    RedEnvelopeManager* manager = RedEnvelopeManager::Instance();
    if (manager && manager->isConnectServer()) Init();
}

void GoldPlane::OnDestroy() {
    // The entry must be removed by comparing pointers as well, because the Ref to this counter may
    // still test as live while it is being destroyed.
    std::erase_if(instances, [this](const rt::Ref<GoldPlane>& p) { return !p || p.get() == this; });
    // Names the same object and method pair that OnCreate added; a change to one needs the same
    // change in the other.
    RedEnvelopeManager::goldChange.RemoveEventHandler({this, &GoldPlane::RefreshMoney});
}

void GoldPlane::Init() {
    // The work is done once, so the manager and its config must be in place before the first call;
    // later calls return here whatever has changed since.
    if (isInit) return;
    isInit = true;
    RedEnvelopeManager* manager = RedEnvelopeManager::Instance();
    const bool enabled =
        manager && manager->redPacketConfig && manager->redPacketConfig->abroad_isGoldPlaneEnable;
    ApplyRedPacketVariants(object());
    if (allObj && enabled) allObj->SetActive(true);
    // A counter made after the login shows the balance at once, not at the next change.
    RefreshMoney();
}

void GoldPlane::RefreshMoney() {
    if (moneyNum) moneyNum->SetText(std::to_string(RedEnvelopeManager::GetPlayerGold()));
}

void GoldPlane::OnOpenGoldInfoWindow() {
    VexaGames::ad::AdSeams::TrackEvent("clickGoldPlane", PlayerTrackingParameters());
    if (auto* windows = uiframework::GameUIManager::GetInstance())
        windows->OpenUI<GoldInfoWindow>();
}

rt::SceneObject* GoldPlane::GetRedMoveEndTransform() const {
    return showBtn ? &showBtn->object() : nullptr;
}

}  // namespace vexa
