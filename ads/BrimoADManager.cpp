/*
 * Turns a game request for an ad into either a show or a tip. Both kinds of request first ask the
 * façade whether an ad is ready. They share one count of misses, so a rewarded video that is found
 * also ends a run of missed interstitials.
 */
#include "ads/BrimoADManager.h"

#include <memory>

#include "ads/AdManager.h"
#include "ads/AdSeams.h"
#include "config/BrimoConfig.h"
#include "config/ConfigManager.h"
#include "platform/LanguageLocalizationManager.h"
#include "platform/PlatformInfo.h"

namespace {

using VexaGames::ad::AdManager;
using VexaGames::ad::AdSeams;
using VexaGames::ad::AdShowListener;

// An empty callback still gets a listener, which then does nothing on close.
std::shared_ptr<AdShowListener> CloseRuns(BrimoADManager::Callback callback) {
    auto listener = std::make_shared<AdShowListener>();
    listener->onCloseListener = VexaGames::ad::TTListenerParams3::Function(
        [callback = std::move(callback)](const std::string&, double) {
            if (callback) callback();
        });
    return listener;
}

}  // namespace

BrimoADManager& BrimoADManager::Instance() {
    // Allocated once and never deleted, so the reference stays valid during static destruction at
    // exit.
    static auto* const instance = new BrimoADManager();
    return *instance;
}

std::string BrimoADManager::NoAdTips() const {
    if (!VexaGames::Utils::PlatformInfo::SystemLanguageIsChinese()) {
        // Without a text table the key itself is shown.
        auto* texts = vexa::LanguageLocalizationManager::GetInstance();
        return texts ? texts->GetString("shipinshibai") : std::string("shipinshibai");
    }
    const int limit =
        VexaGames::Config::ConfigManager<BrimoConfig>::Instance().GetConfig().noAdTipsNum;
    // The count holds earlier misses only. With a limit of 3, the first three misses in a row get
    // the wording below and the fourth gets this one.
    if (noAdTipsCount >= limit) return "视频还没准备好，请尝试重启游戏";
    return AdSeams::IsNetworkReachable() ? "视频还没准备好，请稍后再试"
                                         : "连接失败，请检查您的网络";
}

void BrimoADManager::ShowRewardVideo(const std::string& position, Callback callback) {
    AdManager* ads = AdManager::Instance();
    if (ads && ads->canShowRewardAd(true)) {
        noAdTipsCount = 0;
        ads->ShowRewardBasedVideoWithKey(CloseRuns(std::move(callback)), position);
        return;
    }
    // The tip is chosen before the count goes up; the other order would bring the limit's wording
    // one request early.
    AdSeams::ShowGameTips(NoAdTips());
    ++noAdTipsCount;
}

void BrimoADManager::ShowInterstitialWithKey(const std::string& position, bool needTips,
                                             Callback callback) {
    AdManager* ads = AdManager::Instance();
    if (ads && ads->canShowInterstitialAd()) {
        noAdTipsCount = 0;
        ads->ShowInterstitialWithKey(CloseRuns(std::move(callback)), position);
        return;
    }
    if (needTips) AdSeams::ShowGameTips(NoAdTips());
    ++noAdTipsCount;
}
