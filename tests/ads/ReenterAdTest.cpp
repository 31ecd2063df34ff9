/*
 * Checks when a return to the foreground shows a splash ad again. Most tests set a fake clock,
 * call the listener's foreground handler and count the showSplash calls of a fake network. The
 * listener keeps the time of its last splash as text in the preferences and compares it with the
 * configured minutes, so results depend on the stored text, the clock and the configuration in
 * force. One test lets the desktop plugins raise the event from another thread and runs engine
 * frames to let the queued work through.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ads/ReenterAd.h"
#include "ads/SplashApplicationStateListener.h"
#include "config/GameConfigHelper.h"
#include "desktop/plugins/DesktopPlugins.h"
#include "platform/GameUtils.h"
#include "platform/MainThreadDispatcher.h"
#include "tests/ads/AdTestSupport.h"

namespace brimo::test {
namespace {

using VexaGames::Utils::GameUtils;
using Listener = VexaGames::ad::SplashApplicationStateListener;

// The clock reads now through a lambda that holds this, so the destructor has to remove it.
class ReenterAdTest : public AdTest {
  protected:
    ReenterAdTest() {
        GameUtils::SetTimeSource([this] { return now; });
    }
    ~ReenterAdTest() override { GameUtils::SetTimeSource(nullptr); }

    // Minutes count from kStart, not from the call before: AtMinutes(3.5) sets the clock to kStart
    // + 210'000 ms whatever came earlier.
    void AtMinutes(double minutes) {
        now = kStart + static_cast<std::int64_t>(minutes * 60000);
        Listener::HandleForeground();
    }
    /// One network that shows splashes; the start-up splash is not counted.
    void InitWithSplashNetwork() {
        AdConfig c = Fake("A");
        c.enableSplash = true;
        c.enableReenterAd = false;
        Ads().InitAd({c}, &settings);
        networks.back()->calls.clear();
    }
    int Splashes() { return networks.at(0)->Count("showSplash"); }
    std::string StoredTime() { return rt::Prefs::Instance().GetString(Listener::TimeKey); }

    static constexpr std::int64_t kStart = 1714550400000;  // 2024-05-01 08:00 UTC
    std::int64_t now = kStart;
};

// Splashes come at 0, 3.5 and 6.5 minutes. At 6 only 2.5 minutes have passed since the last one;
// at 6.5 it is exactly 3, so the limit is inclusive.
TEST_F(ReenterAdTest, ASplashAtMostOncePerConfiguredMinutesSinceTheLastOne) {
    settings.ReenterAdTime = 3;
    InitWithSplashNetwork();
    AtMinutes(0);
    EXPECT_EQ(Splashes(), 1) << "nothing stored yet";
    EXPECT_EQ(Listener::ParseTimeText(StoredTime()), kStart);
    EXPECT_TRUE(log.Has(rt::LogType::Log, "SplashApplicationStateListener onForeground"));
    for (double m : {1.0, 2.0, 2.99}) AtMinutes(m);
    EXPECT_EQ(Splashes(), 1);
    AtMinutes(3.5);
    EXPECT_EQ(Splashes(), 2);
    AtMinutes(6);
    EXPECT_EQ(Splashes(), 2) << "counted from the last splash, not from leaving";
    AtMinutes(6.5);
    EXPECT_EQ(Splashes(), 3);

    // With zero minutes even returns at the same instant qualify, so three of them take the count
    // from 3 to 6.
    settings.ReenterAdTime = 0;
    for (int i = 0; i < 3; ++i) AtMinutes(6.5);
    EXPECT_EQ(Splashes(), 6) << "every return";
}

// The minutes are read at each return and not fixed by InitAd. The 3 from the start would allow a
// splash at 5 minutes; the later copy's 10 holds it back until 10.
TEST_F(ReenterAdTest, AfterAStartOnTheBuiltInCopyTheServerCopysMinutesCount) {
    settings.ReenterAdTime = 3;  // the built-in copy the ads started on
    InitWithSplashNetwork();
    AtMinutes(0);
    auto server = std::make_shared<VexaGames::Config::DefaultGameConfig>();
    server->ReenterAdTime = 10;
    VexaGames::Config::GameConfigHelper::SetGameConfig(server);
    AtMinutes(5);
    EXPECT_EQ(Splashes(), 1) << "5 minutes are below the server copy's 10";
    AtMinutes(10);
    EXPECT_EQ(Splashes(), 2);
    // The configuration is static, so it is cleared here to keep the server copy out of later
    // tests.
    VexaGames::Config::GameConfigHelper::Reset();
}

TEST_F(ReenterAdTest, AnUnreadableTimeOrNoConfigurationShowsTheSplash) {
    InitWithSplashNetwork();
    // Plain text, nothing, a month 13 and a valid time with text after it: each counts as no last
    // splash, so four texts give four splashes.
    for (const char* bad :
         {"garbage", "", "2024-13-01 10:00:00.000+00:00", "2024-05-01 10:00:00.000+00:00 extra"}) {
        rt::Prefs::Instance().SetString(Listener::TimeKey, bad);
        AtMinutes(0);
        EXPECT_EQ(Listener::ParseTimeText(StoredTime()), kStart) << "a valid time replaces " << bad;
    }
    EXPECT_EQ(Splashes(), 4);
    EXPECT_TRUE(log.Contains("onForeground Error unreadable time"));

    Ads().InitAd({Fake("B")}, nullptr);
    AtMinutes(0);
    EXPECT_TRUE(log.Contains("onForeground Error no game configuration loaded"));
    EXPECT_TRUE(log.Has(rt::LogType::Log, "SplashApplicationStateListener onForeground"));
}

TEST_F(ReenterAdTest, StoredTimesReadBackExactly) {
    // The 999 catches a text form that drops or rounds milliseconds, and 0 must read back as a
    // real time, not as a missing one.
    for (std::int64_t t : {kStart, kStart + 999, std::int64_t{0}, std::int64_t{4102444800123}})
        EXPECT_EQ(Listener::ParseTimeText(Listener::TimeText(t)), t) << Listener::TimeText(t);
    // Each field is within its range, but the day does not exist in that month.
    EXPECT_FALSE(Listener::ParseTimeText("2024-02-30 10:00:00.000+00:00"));
    EXPECT_FALSE(Listener::ParseTimeText("2024-05-01 10:00:00.000*00:00"));
    // 10:00 at +02:00 is 08:00 UTC, which is kStart, so the offset is subtracted and not ignored.
    EXPECT_EQ(Listener::ParseTimeText("2024-05-01 10:00:00.000+02:00"), kStart);
}

TEST_F(ReenterAdTest,
       TheDesktopWindowsFocusReachesTheListenerFromAnotherThreadAndTheSplashTheMainOne) {
    auto backend = std::make_shared<rt::java::DesktopJavaBackend>();
    rt::java::JavaBridge::SetBackend(backend);
    brimo::RegisterDesktopPlugins(*backend, {});
    AdConfig splashing = Fake("A");
    splashing.enableSplash = true;
    Ads().InitAd({splashing}, &settings);
    FakeNetwork& net = *networks.at(0);
    EXPECT_EQ(net.Count("showSplash"), 1) << "the start-up splash";
    engine.Frame();  // the re-entry component registers its listener before its first frame

    now += 10 * 60000;
    auto& queue = VexaGames::Thread::MainThreadDispatcher::Queue();
    brimo::NotifyDesktopForeground();
    // Waits for the other thread for at most 500 × 10 ms = 5 s and stops as soon as something is
    // queued. Only the queue is watched; the splash itself must wait for the next frame.
    for (int i = 0; i < 500 && queue.Size() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(queue.Size(), 1u) << "the listener hands its work to the main thread";
    EXPECT_EQ(net.Count("showSplash"), 1);
    engine.Frame();
    EXPECT_EQ(net.Count("showSplash"), 2);
    rt::java::JavaBridge::SetBackend(nullptr);
}

}  // namespace
}  // namespace brimo::test
