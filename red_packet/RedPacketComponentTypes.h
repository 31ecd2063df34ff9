#pragma once

namespace vexa {

/// Registers the gold and bubble component types with the template keys each takes.
void RegisterGoldComponentTypes();
/// Registers the rest of the red-packet layer's component types likewise.
void RegisterRedPacketComponentTypes();

}  // namespace vexa
