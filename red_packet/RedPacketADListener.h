#pragma once

#include "red_packet/RedPacketListener.h"

/// The game's listener of the red-packet layer: Open pays a new player's packet at once and
/// otherwise asks the ad glue for a rewarded video ("openRedPacket") that pays it when the
/// reward is earned; with no ad ready the glue shows its tip and the panel stays for another
/// try. The layer's other reports need nothing from the game.
class RedPacketADListener : public vexa::RedPacketListener {
  public:
    void onOpen() override;
    void onInitSuccess(const vexa::GCLogin&) override {}
    void onRedPacketOpenCount() override {}
    void onRedPacketCloseCount() override {}
    void onShowWaitOpen() override {}
    void onCloseWaitOpen() override {}
};
