#include "ads/AdScriptSupport.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "ads/AdManager.h"
#include "ads/BrimoADManager.h"
#include "runtime/time/Time.h"

namespace {

constexpr double kWaitForAdsSeconds = 10;
constexpr const char* kPosition = "PlayScript";

}  // namespace

std::string ValidateAdAction(const nlohmann::ordered_json& argument) {
    if (argument.is_string()) {
        const std::string& kind = argument.get_ref<const std::string&>();
        if (kind == "reward" || kind == "interstitial") return "";
    }
    return "needs \"reward\" or \"interstitial\"";
}

bool RunAdAction(const nlohmann::ordered_json& argument) {
    // One wait at a time: script actions run one after the other.
    static std::optional<double> waitingSince;
    auto* ads = VexaGames::ad::AdManager::Instance();
    const double now = rt::Time::state().realtime;
    if (!ads || !ads->adapter()) {
        if (!waitingSince) waitingSince = now;
        if (now - *waitingSince < kWaitForAdsSeconds) return false;
    }
    waitingSince.reset();
    if (argument.get_ref<const std::string&>() == "reward")
        BrimoADManager::Instance().ShowRewardVideo(kPosition);
    else
        BrimoADManager::Instance().ShowInterstitialWithKey(kPosition, true);
    return true;
}

void AddAdReportFields(nlohmann::ordered_json& report) {
    VexaGames::ad::AdManager::ShownCounts counts;
    // The report is read at the end of a run too, when the scene may be gone: never create.
    if (VexaGames::ad::AdManager::IsInstantiated())
        counts = VexaGames::ad::AdManager::Instance()->shownCounts();
    report["ads_shown"] = {{"reward", counts.reward},
                           {"interstitial", counts.interstitial},
                           {"image_interstitial", counts.imageInterstitial}};
    report["ads_rewarded"] = counts.rewarded;
    // Asks the network directly: no tracking, no run counter moved.
    bool ready = false;
    if (VexaGames::ad::AdManager::IsInstantiated())
        if (const auto& adapter = VexaGames::ad::AdManager::Instance()->adapter())
            ready = adapter->canShowRewardAd();
    report["ad_reward_ready"] = ready;
}
