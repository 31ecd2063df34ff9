#pragma once

#include <memory>

#include "red_packet/RedPacketListener.h"

namespace brimo {

class GameHost;

/// Puts the reward layer into the game scene: the red-packet layer and the toast, the reward
/// server address of --server-url, and the report fields "player_id", "money", "gold" and
/// "toast" (the last toast shown).
void AddRedPacketLayer(GameHost& host);

/// The red-packet layer's listener that the start-up wiring hands to the layer: for now a
/// stand-in that logs what the layer reports and opens nothing.
std::shared_ptr<vexa::RedPacketListener> MakeRedPacketListener();

}  // namespace brimo
