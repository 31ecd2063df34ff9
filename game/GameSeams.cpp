/*
 * Answers three questions of the game through replaceable static hooks: a hook that is set decides
 * alone, otherwise the ad manager or the BrimoConfig settings do. Hooks are looked up on each
 * call, so a change applies from the next one.
 */
#include "game/GameSeams.h"

#include "ads/AdManager.h"
#include "config/BrimoConfig.h"
#include "config/ConfigManager.h"

// With neither a hook nor an ad manager instance, the request is dropped silently.
void GameSeams::ShowBannerAd() {
    if (showBannerAd) {
        showBannerAd();
    } else if (auto* ads = VexaGames::ad::AdManager::Instance()) {
        ads->showBannerAd();
    }
}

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
    showBannerAd = nullptr;
    isCreateBrimo = nullptr;
    startMergeCountShowRed = nullptr;
}
