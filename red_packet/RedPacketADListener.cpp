#include "red_packet/RedPacketADListener.h"

#include "ads/BrimoADManager.h"
#include "red_packet/RedEnvelopeManager.h"

using vexa::RedEnvelopeManager;

namespace {

// The manager of the moment: the ad may close after the layer was made anew.
void OpenWithTheLiveManager() {
    if (RedEnvelopeManager* manager = RedEnvelopeManager::Instance()) manager->OpenRedPacket();
}

}  // namespace

void RedPacketADListener::onOpen() {
    if (RedEnvelopeManager::isFirstGetRedPacket()) {
        OpenWithTheLiveManager();
        return;
    }
    BrimoADManager::Instance().ShowRewardVideo("openRedPacket", &OpenWithTheLiveManager);
}
