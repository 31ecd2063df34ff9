#include "game/GameSeams.h"

#include "config/BrimoConfig.h"
#include "config/ConfigManager.h"

bool GameSeams::IsCreateBrimo() {
    if (isCreateBrimo) return isCreateBrimo();
    return VexaGames::Config::ConfigManager<BrimoConfig>::Instance().GetConfig().isCreateBrimo;
}

int GameSeams::StartMergeCountShowRed() {
    if (startMergeCountShowRed) return startMergeCountShowRed();
    return VexaGames::Config::ConfigManager<BrimoConfig>::Instance()
        .GetConfig()
        .startMergeCountShowRed;
}

void GameSeams::Reset() {
    checkRedPacket = nullptr;
    checkGold = nullptr;
    showBannerAd = nullptr;
    isCreateBrimo = nullptr;
    startMergeCountShowRed = nullptr;
}
