// What the game reads back from its settings store, however damaged: the input is stored under
// every key the game reads (as text, an integer or a float, chosen by its first byte) and
// every reader runs. A damaged value is logged and read as its default; nothing crashes,
// overflows or aborts.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "ads/AdManager.h"
#include "ads/SplashApplicationStateListener.h"
#include "config/GameConfigManager.h"
#include "desktop/DesktopNotifications.h"
#include "game/GameLoseWindow.h"
#include "game/example.h"
#include "net/CGBase.h"
#include "platform/GameUtils.h"
#include "red_packet/RedEnvelopeManager.h"
#include "runtime/storage/Prefs.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tracking/ThinkingDataTracker.h"

namespace {

using VexaGames::Utils::GameUtils;

const std::string_view kKeys[] = {
    brimo::DesktopNotifications::kScheduleKey,
    vexa::CGBase::PLAYERID_KEY,
    GameLoseWindow::kPlayerMaxScoreKey,
    vexa::RedEnvelopeManager::kOpenAllCountKey,
    "RedPacketOpenCount",
    "RedPacketCloseCount",
    VexaGames::ad::SplashApplicationStateListener::TimeKey,
    VexaGames::ad::AdManager::SAVE_CONFIG_NAME,
    VexaGames::ad::AdManager::kRewardShowCountKey,
    GameUtils::CommonUtils_UDID,
    GameUtils::CommonUtils_OpenRewardAdTimes,
    GameUtils::kAccountKey,
    GameUtils::kUserLabelKey,
    example::kServerUrlsKey,
    example::kLocalServerUrlsKey,
    example::kUseLocalServerKey,
    GameConfigManager::kShowCommentKey,
    VexaGames::Tracking::ThinkingDataTracker::kFirstActiveTimeKey,
};

template <class T>
T Bytes(std::string_view text) {
    T value{};
    std::memcpy(&value, text.data(), std::min(sizeof value, text.size()));
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brimo::fuzz::Quiet();
    if (size == 0) return 0;
    rt::Prefs& prefs = rt::Prefs::Instance();  // in memory
    prefs.DeleteAll();
    const std::string_view value = brimo::fuzz::Text(data + 1, size - 1);
    auto store = [&](std::string_view key) {
        switch (data[0] % 3) {
            case 0:
                prefs.SetString(key, value);
                break;
            case 1:
                prefs.SetLong(key, Bytes<std::int64_t>(value));
                break;
            default:
                prefs.SetFloat(key, Bytes<float>(value));
        }
    };
    for (std::string_view key : kKeys) store(key);
    // The balances' keys are named after the stored player id.
    store(vexa::RedEnvelopeManager::PLAYER_MONEY_KEY());
    store(vexa::RedEnvelopeManager::PLAYER_GOLD_KEY());

    {
        brimo::DesktopNotifications notifications({});
        notifications.ShowDue(GameUtils::CurrentTimeMillis());
        notifications.SendNotification({}, "cash");
        notifications.CancelAllNotifications();
        notifications.Flush();
    }
    (void)vexa::CGBase::UserId();
    (void)GameLoseWindow::PlayerMaxScore();
    (void)vexa::RedEnvelopeManager::RedPacketOpenAllCount();
    (void)vexa::RedEnvelopeManager::GetPlayerMoney();
    (void)vexa::RedEnvelopeManager::GetPlayerGold();
    (void)VexaGames::ad::SplashApplicationStateListener::ParseTimeText(
        prefs.GetString(VexaGames::ad::SplashApplicationStateListener::TimeKey));
    (void)VexaGames::ad::AdManager::LoadStoredConfig();
    (void)GameUtils::GetUDID();
    (void)GameUtils::GetUserLabel();
    (void)example::ServerUrls();
    return 0;
}
