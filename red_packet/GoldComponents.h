#pragma once

#include <map>
#include <string>

namespace rt {
class SceneObject;
}

namespace vexa {

/// Makes the gold, bubble and reward-flight component types and windows known to templates
/// and to the window registry. Safe to call again.
void RegisterGoldComponents();

/// Puts every RedPacketVariant at or below `root` into the live manager's variant (domestic
/// without a manager).
void ApplyRedPacketVariants(rt::SceneObject& root);

/// "playerId" (of the login answer), "playerMoney" and "playerGold" (stored): the parameters
/// of the gold layer's tracking events.
std::map<std::string, std::string> PlayerTrackingParameters();

}  // namespace vexa
