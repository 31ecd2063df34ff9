#include "red_packet/GoldListManager.h"

#include "red_packet/RedEnvelopeManager.h"

namespace vexa {

void GoldListManager::Init(const GCLogin& gcLogin) {
    RedEnvelopeManager::SetPlayerGold(gcLogin.currentGold);
    remainList.clear();
    useCount = 0;
    for (int amount : gcLogin.GoldList()) remainList.push_back(amount);
}

}  // namespace vexa
