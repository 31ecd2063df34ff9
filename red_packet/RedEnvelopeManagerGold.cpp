// The red-packet manager's part in gold: merges offer their point for a gold drop.
#include "red_packet/GoldListManager.h"
#include "red_packet/RedEnvelopeManager.h"

namespace vexa {

void RedEnvelopeManager::CheckGold(rt::Vec3 pos) {
    if (!isInit || !redPacketConfig || !redPacketConfig->abroad_isGoldPlaneEnable) return;
    // Gold waits for the login: the list it hands out is the one the server counts on, so a
    // list asked for before it would be paid from in vain.
    if (!isConnectServer()) return;
    GoldListManager::Instance().CheckGoldList(pos);
}

}  // namespace vexa
