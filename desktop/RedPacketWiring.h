#pragma once

namespace brimo {

class GameHost;

/// Puts the reward layer into the game scene: the red-packet layer, the gold counter, the
/// bubble and the toast, the reward server address of --server-url, the desktop's local
/// notifications (--notifications), and the report fields "player_id", "money", "gold",
/// "toast" (the last toast shown), "red_panel" (the uppermost panel on screen: "waitOpen",
/// "haveOpen", "cashTips", "fillInfo", "SubInfo", "cashRecord" or ""), "red_held" (a packet
/// waits to be opened), "red_amount" (the amount the opened panel shows, "" before any),
/// "red_opened" (packets opened on this device), "red_record" (a last withdrawal is known)
/// and "bubbles_paid" (bubbles the server paid gold for).
void AddRedPacketLayer(GameHost& host);

}  // namespace brimo
