// The red-packet manager's part in gold: merges offer their point for a gold drop.
#include "red_packet/GoldListManager.h"
#include "red_packet/RedEnvelopeManager.h"

namespace vexa {

void RedEnvelopeManager::CheckGold(rt::Vec3 pos) {
    if (!isInit || !redPacketConfig || !redPacketConfig->abroad_isGoldPlaneEnable) return;
    GoldListManager::Instance().CheckGoldList(pos);
}

}  // namespace vexa
