/*
 * Holds what the gold layer's windows share: registration of its components and windows, switching
 * a view tree between its domestic and abroad variants, and the player's tracking parameters.
 */
#include "red_packet/GoldComponents.h"

#include "red_packet/BubblePlane.h"
#include "red_packet/GoldInfoWindow.h"
#include "red_packet/GoldPlane.h"
#include "red_packet/ReceiveGoldWindow.h"
#include "red_packet/Red1AbroadPayImg.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketComponentTypes.h"
#include "red_packet/RedPacketRedMoveManager.h"
#include "red_packet/RedPacketVariant.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "ui_framework/WindowRegistry.h"

namespace vexa {

void RegisterGoldComponents() {
    RegisterGoldComponentTypes();
    uiframework::WindowRegistry::Register<GoldInfoWindow>();
    uiframework::WindowRegistry::Register<GoldHelpWindow>();
    uiframework::WindowRegistry::Register<ReceiveGoldWindow>();
}

// Walks the tree with an explicit stack instead of recursion, handling a node before its children.
// The variant is read once up front, so the whole tree gets the same one; nodes added later need
// another call.
void ApplyRedPacketVariants(rt::SceneObject& root) {
    RedEnvelopeManager* manager = RedEnvelopeManager::Instance();
    const bool abroad = manager && manager->isAbroad;
    std::vector<rt::SceneObject*> pending{&root};
    while (!pending.empty()) {
        rt::SceneObject* node = pending.back();
        pending.pop_back();
        for (auto* variant : node->GetComponents<RedPacketVariant>()) variant->Apply(abroad);
        for (auto* child : node->children()) pending.push_back(child);
    }
}

// Without a manager "playerId" is "0", while money and gold still come from the static getters.
std::map<std::string, std::string> PlayerTrackingParameters() {
    RedEnvelopeManager* manager = RedEnvelopeManager::Instance();
    std::map<std::string, std::string> parameters;
    parameters["playerId"] = std::to_string(manager ? manager->GcLogin.id : 0);
    parameters["playerMoney"] = money::Text(RedEnvelopeManager::GetPlayerCents());
    parameters["playerGold"] = std::to_string(RedEnvelopeManager::GetPlayerGold());
    return parameters;
}

}  // namespace vexa
