#pragma once

struct BrimoConfig;

namespace brimo {

class GameHost;

/// Puts the reward layer into the game scene: the red-packet layer and the toast, the reward
/// server address of --server-url, and the report fields "player_id", "money", "gold" and
/// "toast" (the last toast shown).
void AddRedPacketLayer(GameHost& host);

/// Once the first configuration is in force: initialises the red-packet manager with the
/// configuration's red-packet record and a listener, and shows the layer.
void StartRedPacketLayer(const BrimoConfig& config);

}  // namespace brimo
