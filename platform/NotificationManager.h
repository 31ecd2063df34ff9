#pragma once

#include <cstdint>
#include <string>

#include "ui_framework/Singleton.h"

namespace vexa {

/// The app's local notifications: two daily reminders (12:10 and 19:10 local time, each
/// repeating weekly, one per weekday) and a balance notification re-posted on every money
/// change. Posted through sdk::LocalNotifications; nothing happens while no service is
/// installed. The state is the run's: a new run starts from the initial values below.
class NotificationManager : public Singleton<NotificationManager> {
    friend class Singleton<NotificationManager>;

  public:
    static constexpr const char* kCashChannelId = "channel_cashNumPush";
    static constexpr const char* kDailyChannelId = "channel_everydayPush";
    static constexpr const char* kSmallIcon = "icon_push_1";
    static constexpr const char* kLargeIcon = "icon_push_0";
    /// Minutes after local midnight of the two daily slots.
    static constexpr int kDailySlots[2] = {730, 1150};
    /// A slot closer than this to now is not posted.
    static constexpr std::int64_t kLeadMillis = 5000;
    static constexpr std::int64_t kWeekMillis = 7 * 86400000LL;

    /// The manager of the current run; made (with its money-change subscription) on first use.
    static NotificationManager& Instance();

    bool areNotificationEnable = false;
    /// The schedule has been made in this run.
    bool isInit = false;
    /// Id of the posted balance notification; -1 when none.
    int cashPushId = -1;

    /// Stores the switch. Off: cancels everything. On: the first time in a run (or after an
    /// Init(false)), cancels everything and makes the schedule; later calls keep it.
    void Init(bool areNotificationEnable);
    void SendEveryDayPush();
    void SendCashNumPush();

    /// Unix ms of local `minutes` after midnight, `days` after the local date of `nowMillis`
    /// (by the calendar, so a change of daylight saving time keeps the wall-clock time).
    static std::int64_t LocalSlotMillis(std::int64_t nowMillis, int days, int minutes);

  private:
    NotificationManager();
    void StartRun();
    static void OnCashChange();

    std::uint64_t run_ = 0;
};

}  // namespace vexa
