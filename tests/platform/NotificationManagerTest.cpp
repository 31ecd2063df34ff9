/*
 * Runs the notification manager against a fake phone service, a clock the test sets by hand and a
 * fixed time zone. Init cancels what is posted and builds the reminder schedule, and each
 * broadcast cash change then replaces the balance notification. Tests read the fake's live
 * notifications by channel and its post counter. The manager belongs to the current engine, so
 * creating another Engine stands for a new run of the app.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Format.h"
#include "platform/GameUtils.h"
#include "platform/NotificationManager.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketTexts.h"
#include "runtime/app/Engine.h"
#include "runtime/storage/Prefs.h"
#include "sdk/LocalNotifications.h"
#include "tests/platform/PlatformTestSupport.h"

namespace {

using vexa::NotificationManager;
using vexa::RedEnvelopeManager;
using VexaGames::Utils::GameUtils;

/// The service as a phone keeps it: what is posted and not cancelled.
class FakeNotifications : public sdk::LocalNotifications {
  public:
    struct Posted {
        sdk::LocalNotification notification;
        std::string channel;
    };
    std::map<std::string, sdk::NotificationChannel> channels;
    std::map<int, Posted> live;
    // The post counter also supplies the ids, so they start at 1 and are not reused after a
    // cancellation. It never goes down, which lets a test tell "nothing posted" from "posted and
    // cancelled".
    int posts = 0, cancelAlls = 0;

    void RegisterChannel(const sdk::NotificationChannel& channel) override {
        channels[channel.id] = channel;
    }
    int SendNotification(const sdk::LocalNotification& n, const std::string& channel) override {
        live[++posts] = {n, channel};
        return posts;
    }
    void CancelNotification(int id) override { live.erase(id); }
    void CancelAllNotifications() override {
        ++cancelAlls;
        live.clear();
    }

    std::vector<Posted> On(const std::string& channel) const {
        std::vector<Posted> out;
        // The map is ordered by id, so the copies come out in posting order, and tests may compare
        // them by position.
        for (const auto& [id, p] : live)
            if (p.channel == channel) out.push_back(p);
        return out;
    }
};

/// Unix ms of a wall-clock time in UTC+8 (the zone the tests run in), from its fields.
std::int64_t China(int year, int month, int day, int hour, int minute, int second) {
    // tm counts years from 1900 and months from 0. timegm reads the fields as UTC whatever TZ
    // says, and taking off eight hours gives the instant: 13:00 in China is 05:00 UTC.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return (static_cast<std::int64_t>(timegm(&t)) - 8 * 3600) * 1000;
}

class NotificationManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The old value is copied into a string because the pointer from getenv may not survive
        // the setenv below. POSIX offsets count westward, so "CST-8" means eight hours ahead of
        // UTC.
        const char* tz = std::getenv("TZ");
        savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        ::setenv("TZ", "CST-8", 1);
        ::tzset();
        rt::Prefs::Instance().DeleteAll();
        client_ = std::make_shared<FakeNotifications>();
        sdk::LocalNotifications::SetClient(client_);
        // The clock reads now_ through this, so a test moves time by assigning it. The lambda must
        // be removed in TearDown, before the fixture is destroyed.
        GameUtils::SetTimeSource([this] { return now_; });
    }
    void TearDown() override {
        GameUtils::SetTimeSource(nullptr);
        sdk::LocalNotifications::SetClient(nullptr);
        if (savedTz_)
            ::setenv("TZ", savedTz_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        rt::Prefs::Instance().DeleteAll();
    }

    static void SetMoney(float money) {
        // The event carries no amount, so the new balance has to be stored before listeners are
        // told of the change.
        rt::Prefs::Instance().SetFloat(RedEnvelopeManager::PLAYER_MONEY_KEY(), money);
        RedEnvelopeManager::cashChange.BroadCastEvent();
    }

    rt::Engine engine_{std::make_unique<rt::SimulatedClock>(0.02)};
    std::shared_ptr<FakeNotifications> client_;
    std::int64_t now_ = 0;
    std::optional<std::string> savedTz_;
    brimo::test::LogLines log_;
};

TEST_F(NotificationManagerTest, AStartAt1300PostsTodaysEveningAndSixWholeDaysOfReminders) {
    now_ = China(2024, 3, 5, 13, 0, 0);
    NotificationManager& manager = NotificationManager::Instance();
    manager.Init(true);

    EXPECT_EQ(client_->cancelAlls, 1) << "the schedule is rebuilt from scratch";
    const auto daily = client_->On(NotificationManager::kDailyChannelId);
    // At 13:00 today's 12:10 slot has passed, which leaves one for today and two for each of the
    // next six days: 1 + 6 * 2 = 13.
    ASSERT_EQ(daily.size(), 13u);
    std::vector<std::int64_t> expected{China(2024, 3, 5, 19, 10, 0)};
    for (int d = 6; d <= 11; ++d) {
        expected.push_back(China(2024, 3, d, 12, 10, 0));
        expected.push_back(China(2024, 3, d, 19, 10, 0));
    }
    for (std::size_t i = 0; i < daily.size(); ++i) {
        const sdk::LocalNotification& n = daily[i].notification;
        EXPECT_EQ(n.fireTimeMillis, expected[i]) << i;
        // Each slot repeats after seven days, so the week of reminders goes on even if the app is
        // not started again.
        EXPECT_EQ(n.repeatIntervalMillis, 7 * 86400000LL);
        EXPECT_EQ(n.text, vexa::redpacket::Loc("everydayPush"));
        EXPECT_TRUE(n.title.empty());
        EXPECT_EQ(n.smallIcon, "icon_push_1");
        EXPECT_EQ(n.largeIcon, "icon_push_0");
        EXPECT_TRUE(n.bigTextStyle && n.userCanDismiss && n.autoCancelOnTap);
    }
    EXPECT_TRUE(log_.Contains("添加推送2024/03/05 19:10:00"));
    const sdk::NotificationChannel& channel =
        client_->channels.at(NotificationManager::kDailyChannelId);
    EXPECT_EQ(channel.title, "everydayPush");
    EXPECT_EQ(channel.importance, sdk::NotificationImportance::High);
    EXPECT_TRUE(channel.enableLights && channel.enableVibration);
    EXPECT_TRUE(client_->On(NotificationManager::kCashChannelId).empty()) << "no money yet";

    // A second start of the layer in the same run keeps the schedule.
    manager.Init(true);
    EXPECT_EQ(client_->cancelAlls, 1);
    EXPECT_EQ(client_->On(NotificationManager::kDailyChannelId).size(), 13u);
}

TEST_F(NotificationManagerTest, ThreeSecondsBeforeTheEveningSlotItIsSkipped) {
    // A slot this close is dropped, though it still lies ahead. The limit is between the three
    // seconds here and the six used below.
    now_ = China(2024, 3, 5, 19, 9, 57);
    NotificationManager::Instance().Init(true);
    const auto daily = client_->On(NotificationManager::kDailyChannelId);
    ASSERT_EQ(daily.size(), 12u);
    EXPECT_EQ(daily.front().notification.fireTimeMillis, China(2024, 3, 6, 12, 10, 0));

    // Six seconds before, it is still posted (a new run: the schedule is made again).
    rt::Engine next(std::make_unique<rt::SimulatedClock>(0.02));
    now_ = China(2024, 3, 5, 19, 9, 54);
    NotificationManager::Instance().Init(true);
    // 13 and not 25: the new run's Init cancels the twelve earlier reminders before it posts its
    // own.
    EXPECT_EQ(client_->On(NotificationManager::kDailyChannelId).size(), 13u);
}

TEST_F(NotificationManagerTest, EveryCashChangeReplacesTheOneBalanceNotification) {
    now_ = China(2024, 3, 5, 13, 0, 0);
    NotificationManager::Instance().Init(true);
    for (float money : {1.5f, 2.25f, 3.0f}) {
        // Time moves between changes, so the fire time checked below can only belong to the last
        // of the three posts.
        now_ += 1000;
        SetMoney(money);
    }
    auto cash = client_->On(NotificationManager::kCashChannelId);
    ASSERT_EQ(cash.size(), 1u);
    // The balance in the layer's currency: yuan while no layer says it plays abroad.
    EXPECT_EQ(cash[0].notification.text,
              VexaGames::Utils::Format(vexa::redpacket::Loc("cashNumPush"), {"3元"}));
    EXPECT_EQ(cash[0].notification.fireTimeMillis, now_) << "shown now";
    EXPECT_FALSE(cash[0].notification.userCanDismiss);
    EXPECT_FALSE(cash[0].notification.autoCancelOnTap);
    EXPECT_EQ(client_->channels.at(NotificationManager::kCashChannelId).importance,
              sdk::NotificationImportance::Low);
    EXPECT_EQ(client_->On(NotificationManager::kDailyChannelId).size(), 13u)
        << "the reminders stay";

    // Money 0 (a withdrawal of everything) posts nothing and takes the earlier balance down.
    const int posts = client_->posts;
    SetMoney(0);
    EXPECT_EQ(client_->posts, posts);
    EXPECT_TRUE(client_->On(NotificationManager::kCashChannelId).empty());
    SetMoney(0.5f);
    EXPECT_EQ(client_->On(NotificationManager::kCashChannelId).size(), 1u);
}

TEST_F(NotificationManagerTest, SwitchedOffEverythingIsCancelledAndNothingIsPosted) {
    now_ = China(2024, 3, 5, 13, 0, 0);
    SetMoney(4);  // before Init: the feature is off, nothing goes out
    EXPECT_EQ(client_->posts, 0);
    NotificationManager::Instance().Init(true);
    // Something must be live first, or the empty list after Init(false) would prove nothing.
    ASSERT_FALSE(client_->live.empty());

    NotificationManager::Instance().Init(false);
    EXPECT_TRUE(client_->live.empty());
    EXPECT_TRUE(log_.Contains("关闭推送"));
    const int posts = client_->posts;
    SetMoney(8);
    EXPECT_EQ(client_->posts, posts) << "later cash changes post nothing";

    // Switched on again in the same run, the schedule comes back.
    NotificationManager::Instance().Init(true);
    EXPECT_EQ(client_->On(NotificationManager::kDailyChannelId).size(), 13u);
    // No cash change follows this Init, so it must itself post the balance of 8 that was stored
    // while the feature was off.
    EXPECT_EQ(client_->On(NotificationManager::kCashChannelId).size(), 1u);
}

TEST_F(NotificationManagerTest, EachRunStartsWithAFreshManager) {
    now_ = China(2024, 3, 5, 13, 0, 0);
    NotificationManager::Instance().Init(true);
    EXPECT_TRUE(NotificationManager::Instance().isInit);
    rt::Engine next(std::make_unique<rt::SimulatedClock>(0.02));
    EXPECT_FALSE(NotificationManager::Instance().isInit);
    EXPECT_FALSE(NotificationManager::Instance().areNotificationEnable);
    // No money was set in the first run, so the cash channel starts empty, and a post here could
    // only come from a switch that was still on.
    SetMoney(5);
    EXPECT_TRUE(client_->On(NotificationManager::kCashChannelId).empty())
        << "the last run's switch does not carry over";
}

}  // namespace
