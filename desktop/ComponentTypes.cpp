/*
 * Gathers the separate registration functions of the game, reward, ad and desktop layers into one
 * call, so a new component type must be reachable from here.
 */
#include "desktop/ComponentTypes.h"

#include "ads/NativeADSizeCalc.h"
#include "desktop/AdSimulatorOverlay.h"
#include "desktop/ClickCounter.h"
#include "desktop/NativeOverlay.h"
#include "game/GameScene.h"
#include "red_packet/RedPacketVariant.h"

namespace brimo {

void RegisterEveryComponentType() {
    RegisterGameComponents();
    vexa::RegisterRedPacketComponents();
    VexaGames::ad::NativeADSizeCalc::RegisterType();
    RegisterDesktopComponents();
    RegisterNativeOverlayTypes();
    RegisterAdOverlays();
}

}  // namespace brimo
