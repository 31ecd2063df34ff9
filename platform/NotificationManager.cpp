/*
 * Schedules a week of daily reminders and keeps one notification in step with the player's
 * balance. Init is the entry: it stores the switch, cancels what was posted and posts both kinds.
 * After that the cash change event leads through a static handler to SendCashNumPush, which
 * replaces the balance notification. The handler goes through Instance(), so state left by an
 * earlier run is reset before it is used. Each sender registers its channel before it posts on it.
 */
#include "platform/NotificationManager.h"

#include <ctime>

#include "platform/Format.h"
#include "platform/GameUtils.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketTexts.h"
#include "runtime/app/Engine.h"
#include "runtime/log/Log.h"
#include "sdk/LocalNotifications.h"

namespace vexa {

using VexaGames::Utils::GameUtils;

namespace {

std::string LocalTimeText(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &local);
    return buf;
}

sdk::NotificationChannel CashChannel() {
    sdk::NotificationChannel c;
    c.id = NotificationManager::kCashChannelId;
    c.title = "cashNumPush";
    c.description = "Generic notifications";
    c.importance = sdk::NotificationImportance::Low;
    return c;
}

sdk::NotificationChannel DailyChannel() {
    sdk::NotificationChannel c;
    c.id = NotificationManager::kDailyChannelId;
    c.title = "everydayPush";
    c.description = "Generic notifications";
    c.importance = sdk::NotificationImportance::High;
    c.enableLights = true;
    c.enableVibration = true;
    return c;
}

}  // namespace

NotificationManager::NotificationManager() {
    // One subscription for the process; the handler reaches the manager of the run it fires in.
    RedEnvelopeManager::cashChange.AddEventHandler(&NotificationManager::OnCashChange);
}

NotificationManager& NotificationManager::Instance() {
    NotificationManager& manager = Singleton<NotificationManager>::Instance();
    manager.StartRun();
    return manager;
}

// Compares the engine's serial with the one last seen and resets the state only when they differ,
// so repeated Instance() calls within a run keep it. Without an engine the run counts as 0, the
// initial value of run_.
void NotificationManager::StartRun() {
    const rt::Engine* engine = rt::Engine::Current();
    const std::uint64_t run = engine ? engine->serial() : 0;
    if (run == run_) return;
    run_ = run;
    areNotificationEnable = false;
    isInit = false;
    cashPushId = -1;
}

void NotificationManager::OnCashChange() {
    Instance().SendCashNumPush();
}

void NotificationManager::Init(bool enable) {
    areNotificationEnable = enable;
    // A repeated Init(true) keeps the run's schedule: cancelling it without posting again
    // would leave no reminders until the next start.
    if (enable && isInit) return;
    // The ids of the daily reminders are not kept, so they can only be withdrawn all together.
    // This takes the balance notification along, hence the reset of cashPushId.
    if (auto client = sdk::LocalNotifications::Client()) client->CancelAllNotifications();
    cashPushId = -1;
    if (!enable) {
        isInit = false;
        rt::Log::Info("关闭推送");
        return;
    }
    isInit = true;
    SendEveryDayPush();
    SendCashNumPush();
}

std::int64_t NotificationManager::LocalSlotMillis(std::int64_t nowMillis, int days, int minutes) {
    const std::time_t seconds = static_cast<std::time_t>(nowMillis / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The day may run past the end of the month, because mktime normalises it: 30 January plus 3
    // days is day 33, which becomes 2 February. The slot splits into hour and minute, so 1150
    // gives 19:10.
    local.tm_mday += days;
    local.tm_hour = minutes / 60;
    local.tm_min = minutes % 60;
    local.tm_sec = 0;
    // Lets mktime decide whether daylight saving time applies on the target date; today's flag
    // could move the slot by an hour.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local)) * 1000;
}

void NotificationManager::SendEveryDayPush() {
    if (!areNotificationEnable) return;
    auto client = sdk::LocalNotifications::Client();
    if (!client) return;
    client->RegisterChannel(DailyChannel());
    const std::int64_t now = GameUtils::CurrentTimeMillis();
    for (int d = 0; d < 7; ++d)
        for (int slot : kDailySlots) {
            const std::int64_t t = LocalSlotMillis(now, d, slot);
            // Leaves out slots of today that have passed: at 13:00 the 12:10 slot of day 0 is
            // dropped and 13 of the 14 are posted.
            if (t - now <= kLeadMillis) continue;
            sdk::LocalNotification n;
            n.text = redpacket::Loc("everydayPush");
            n.smallIcon = kSmallIcon;
            n.largeIcon = kLargeIcon;
            n.bigTextStyle = true;
            n.fireTimeMillis = t;
            n.repeatIntervalMillis = kWeekMillis;
            client->SendNotification(n, kDailyChannelId);
            rt::Log::Info("添加推送" + LocalTimeText(t));
        }
}

void NotificationManager::SendCashNumPush() {
    if (!areNotificationEnable) return;
    const money::Cents cents = RedEnvelopeManager::GetPlayerCents();
    auto client = sdk::LocalNotifications::Client();
    if (!client) return;
    // The old notification goes before the new one is posted, so balance changes do not pile up.
    if (cashPushId != -1) client->CancelNotification(cashPushId);
    cashPushId = -1;
    // Nothing to cash out: an earlier notification would show a balance that is gone.
    if (cents <= 0) return;
    client->RegisterChannel(CashChannel());
    sdk::LocalNotification n;
    n.text = VexaGames::Utils::Format(redpacket::Loc("cashNumPush"),
                                      {RedEnvelopeManager::MoneyText(cents)});
    n.smallIcon = kSmallIcon;
    n.largeIcon = kLargeIcon;
    n.bigTextStyle = true;
    n.fireTimeMillis = GameUtils::CurrentTimeMillis();
    // Asks for a notification that outlasts swipes and taps; this class takes it down through
    // cashPushId or by cancelling everything.
    n.userCanDismiss = false;
    n.autoCancelOnTap = false;
    cashPushId = client->SendNotification(n, kCashChannelId);
}

}  // namespace vexa
