/*
 * Runs the desktop notification client through its public calls and judges it by three traces: the
 * journal file, the schedule read back from the settings store, and the count a real notification
 * daemon reports. The fixture gives each test a store in a temporary directory and a clock that
 * the test moves by hand. Notifications are sent with a due time, ShowDue delivers what is due at
 * the time passed to it, and Flush comes before the journal or the daemon is looked at. The last
 * test stands outside the fixture: it starts its own program again in a private session bus and
 * checks the daemon there.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/DesktopNotifications.h"
#include "platform/GameUtils.h"
#include "platform/NotificationManager.h"
#include "red_packet/RedEnvelopeManager.h"
#include "runtime/app/Engine.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"
#include "tests/support/TempDir.h"

// Handed to the spawned daemon so that it inherits the session bus address and the display of the
// surrounding session.
extern char** environ;

namespace {

using brimo::DesktopNotifications;
using nlohmann::json;
using VexaGames::Utils::GameUtils;

constexpr std::int64_t kNow = 1'700'000'000'000;

/// The lines of a journal file, parsed.
std::vector<json> Journal(const std::filesystem::path& file) {
    // A missing file yields an empty list, since the first getline fails; a line that is not JSON
    // makes parse throw, which fails the test.
    std::vector<json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(json::parse(line));
    return lines;
}

/// Standard output of a command line run by the shell (fixed commands of the test only).
std::optional<std::string> Output(const std::string& command) {
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    // pclose gives the exit status, so a command that fails yields nullopt even if it printed
    // something. One that succeeds silently yields an empty string, which is why Installed asks
    // has_value.
    return ::pclose(p) == 0 ? std::optional(out) : std::nullopt;
}

bool Installed(const char* program) {
    return Output(std::string("command -v ") + program + " >/dev/null 2>&1").has_value();
}

class DesktopNotificationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::Prefs::Instance() = rt::Prefs::Open(dir_ / "prefs.db");
        GameUtils::SetTimeSource([this] { return now_; });
    }
    void TearDown() override {
        // The time source points into this fixture and the store lies in dir_, so both are let go
        // here, before the members are destroyed.
        GameUtils::SetTimeSource(nullptr);
        sdk::LocalNotifications::SetClient(nullptr);
        rt::Prefs::Instance() = rt::Prefs();
    }
    DesktopNotifications::Settings Journaled(DesktopNotifications::Output output =
                                                 DesktopNotifications::Output::Journal) {
        DesktopNotifications::Settings s;
        s.output = output;
        s.journal = dir_ / "notifications.jsonl";
        return s;
    }
    static sdk::LocalNotification At(std::int64_t when, const std::string& text,
                                     std::int64_t repeat = 0) {
        sdk::LocalNotification n;
        n.text = text;
        n.fireTimeMillis = when;
        n.repeatIntervalMillis = repeat;
        return n;
    }

    brimo::test::TempDir dir_;
    std::int64_t now_ = kNow;
};

TEST_F(DesktopNotificationsTest, DueNotificationsGoToTheJournalAndTheScheduleOutlivesTheRun) {
    const std::int64_t week = 7 * 86400000LL;
    int soon = 0, weekly = 0;
    {
        // The block ends this instance before the next is built, so what the second one knows must
        // have come from the store.
        DesktopNotifications n(Journaled());
        n.RegisterChannel({"daily", "everydayPush", "Generic notifications",
                           sdk::NotificationImportance::High});
        n.SendNotification(At(kNow, "now"), "cash");
        soon = n.SendNotification(At(kNow + 60'000, "in a minute"), "cash");
        weekly = n.SendNotification(At(kNow + 3'600'000, "it's \"weekly\"\nline two", week), "daily");
        n.ShowDue(now_);
        n.ShowDue(now_);  // shown once
        n.Flush();
        const auto lines = Journal(dir_ / "notifications.jsonl");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["operation"], "show");
        EXPECT_EQ(lines[0]["text"], "now");
        EXPECT_EQ(lines[0]["channel"], "cash");
        EXPECT_EQ(lines[0]["time"], kNow);
    }
    // The next run finds the schedule in the settings store.
    DesktopNotifications n(Journaled());
    auto schedule = n.Schedule();
    ASSERT_EQ(schedule.size(), 3u);
    EXPECT_TRUE(schedule[0].shown);
    EXPECT_FALSE(schedule[1].shown);
    EXPECT_EQ(schedule[2].repeatIntervalMillis, week);

    // With T as the first due time, T, T + 1 week and T + 2 weeks have passed. One line is written
    // for all of them, and the next due time is T + 3 weeks, the first still ahead.
    now_ = kNow + 3'600'000 + 2 * week + 5;  // missed twice: shown once, then next week's time
    n.ShowDue(now_);
    n.Flush();
    auto lines = Journal(dir_ / "notifications.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["text"], "in a minute");
    EXPECT_EQ(lines[2]["text"], "it's \"weekly\"\nline two");
    schedule = n.Schedule();
    EXPECT_EQ(schedule[2].fireTimeMillis, kNow + 3'600'000 + 3 * week);
    n.ShowDue(now_ + 1000);
    n.Flush();
    EXPECT_EQ(Journal(dir_ / "notifications.jsonl").size(), 3u);

    n.CancelNotification(soon);
    n.Flush();
    lines = Journal(dir_ / "notifications.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3]["operation"], "close") << "a shown one is taken off";
    n.CancelAllNotifications();
    n.Flush();
    EXPECT_TRUE(n.Schedule().empty());
    // The four earlier lines plus a close each for "now" and the weekly one, the two shown entries
    // left after soon was cancelled.
    EXPECT_EQ(Journal(dir_ / "notifications.jsonl").size(), 6u) << "two more were up";
    EXPECT_EQ(DesktopNotifications(Journaled()).Schedule().size(), 0u);
    (void)weekly;
}

TEST_F(DesktopNotificationsTest, WithoutAReachableServiceTheDesktopModeFallsBackToTheJournal) {
    // A bus address that leads nowhere.
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied into a string because the pointer from getenv may no longer hold after setenv changes
    // the variable.
    const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir_ / "no-bus").string()).c_str(), 1);
    std::vector<std::string> logged;
    const int listener = rt::Log::AddListener(
        [&](const std::string& m, const std::string&, rt::LogType) { logged.push_back(m); });
    {
        DesktopNotifications n(Journaled(DesktopNotifications::Output::DesktopService));
        n.SendNotification(At(kNow, "a"), "cash");
        n.SendNotification(At(kNow, "b"), "cash");
        n.ShowDue(now_);
        n.Flush();
    }
    // Removed after the block, so warnings logged while the instance is destroyed are counted too,
    // and before logged goes out of scope.
    rt::Log::RemoveListener(listener);
    if (before)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", before->c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const auto lines = Journal(dir_ / "notifications.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["via"], "journal (no notification service)");
    int warnings = 0;
    for (const std::string& m : logged)
        if (m.find("no desktop notification service") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1) << "said once";
}

// Whatever another version or a damaged disk left under the key, the game starts: each damaged
// value is logged and replaced by its default, and ids of new notifications never repeat.
TEST_F(DesktopNotificationsTest, DamagedStoredValuesAreLoggedAndReplacedByTheirDefaults) {
    using Check = std::function<void(const DesktopNotifications&)>;
    // Each row stores a text as it might be found on disk, then gives the ids that must survive,
    // the id the next notification gets, an optional closer check and whether a warning is due.
    const struct {
        const char* name;
        std::string stored;
        std::vector<int> ids;  // of the schedule read back
        int nextId;            // of the next notification sent
        Check check;
        bool damaged = true;  // logged
    } cases[] = {
        {"not JSON", "{not json", {}, 1, {}},
        {"a text id counter", R"({"nextId":"x"})", {}, 1, {}},
        {"a text id", R"({"items":[{"id":"7","channel":"cash"}]})", {}, 1, {}},
        {"an id beyond int", R"({"items":[{"id":1e300}]})", {}, 1, {}},
        {"no list", R"({"nextId":4,"items":{"id":1},"channels":[1]})", {}, 4, {}},
        {"the largest id",
         R"({"nextId":2147483647,"items":[{"id":2147483647},{"id":1}]})",
         {2147483647, 1},
         2,
         {},
         false},
        {"an id counter behind its ids", R"({"nextId":1,"items":[{"id":9}]})", {9}, 10, {}, false},
        {"damaged fields",
         R"({"items":[{"id":3,"channel":5,"text":["t"],"fireTime":-5,"repeatInterval":1e300,)"
         R"("shown":"yes","userCanDismiss":0,"serviceId":-1}]})",
         {3},
         4,
         [](const DesktopNotifications& n) {
             // The entry survives because its id is sound; each unusable field falls back alone. A
             // negative due time and an interval of 1e300 become 0, and userCanDismiss, whose 0 is
             // not a boolean, falls back to true.
             const auto s = n.Schedule().at(0);
             EXPECT_EQ(s.channel, "");
             EXPECT_EQ(s.text, "");
             EXPECT_EQ(s.fireTimeMillis, 0);
             EXPECT_EQ(s.repeatIntervalMillis, 0);
             EXPECT_FALSE(s.shown);
             EXPECT_TRUE(s.userCanDismiss);
             EXPECT_EQ(s.serviceId, 0u);
         }},
        {"damaged channels",
         R"({"channels":{"daily":{"title":1,"importance":"high"},"cash":{"importance":7},"x":3}})",
         {},
         1,
         [](const DesktopNotifications& n) {
             // x is dropped because its value is not an object. The other two stay, with the
             // unusable title and importances replaced.
             const auto channels = n.Channels();
             ASSERT_EQ(channels.size(), 2u);
             EXPECT_EQ(channels.at("daily").title, "");
             EXPECT_EQ(channels.at("daily").importance, sdk::NotificationImportance::Default);
             EXPECT_EQ(channels.at("cash").importance, sdk::NotificationImportance::Default);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt::Prefs::Instance().SetString(DesktopNotifications::kScheduleKey, c.stored);
        int warnings = 0;
        const int listener =
            rt::Log::AddListener([&](const std::string&, const std::string&, rt::LogType t) {
                warnings += t == rt::LogType::Warning;
            });
        // The stored text is read in this constructor, so the listener is attached around it alone
        // and the count leaves out what sending logs later.
        DesktopNotifications n(Journaled());
        rt::Log::RemoveListener(listener);
        std::vector<int> ids;
        for (const auto& s : n.Schedule()) ids.push_back(s.id);
        EXPECT_EQ(ids, c.ids);
        if (c.check) c.check(n);
        EXPECT_EQ(warnings > 0, c.damaged) << warnings << " warnings";
        n.ShowDue(now_);
        // The expected id must be free as well as positive: with 2147483647 and 1 taken and the
        // counter at the largest int, counting wraps past 1 to 2. A counter of 1 behind an id of 9
        // moves on to 10.
        EXPECT_EQ(n.SendNotification(At(kNow, "x"), "cash"), c.nextId);
        n.Flush();
    }
}

// Under a session bus of its own with a notification daemon (dunst on a virtual display):
// the test starts itself again inside `xvfb-run dbus-run-session`, where the part below runs.
TEST(DesktopNotificationsBusTest, ThreeCashChangesLeaveOneNotificationOnTheDesktop) {
    // The variable marks the inner run. Without it the test would start itself again without end.
    if (!std::getenv("BRIMO_IN_TEST_SESSION_BUS")) {
        for (const char* tool : {"xvfb-run", "dbus-run-session", "dunst", "dunstctl"})
            if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed";
        char self[4096];
        // readlink does not end the path with a zero byte, so one byte is held back for it.
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(n, 0);
        self[n] = 0;
        const std::string command =
            std::string("xvfb-run -a dbus-run-session -- env BRIMO_IN_TEST_SESSION_BUS=1 '") +
            self + "' --gtest_filter=DesktopNotificationsBusTest.* 2>&1";
        FILE* p = ::popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        const int status = ::pclose(p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        // A zero exit status is not proof enough: a filter that matches no test, or a skipped
        // test, also ends with success.
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
        return;
    }

    // Inside the session: the daemon first.
    brimo::test::TempDir dir;
    const std::string config = (dir / "dunstrc").string();
    std::ofstream(config) << "[global]\n";
    std::vector<std::string> args{"dunst", "-config", config};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change or go away before the spawn;
    // the null pointer marks the end.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t daemon = 0;
    ASSERT_EQ(::posix_spawnp(&daemon, "dunst", nullptr, nullptr, argv.data(), environ), 0);
    auto displayed = [] {
        auto out = Output("dunstctl count displayed 2>/dev/null");
        return out ? std::atoi(out->c_str()) : -1;
    };
    // displayed gives -1 until the daemon answers. Up to 100 tries with 50 ms between them give it
    // about five seconds to appear.
    for (int i = 0; i < 100 && displayed() < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(displayed(), 0) << "dunst answers";

    rt::Prefs::Instance() = rt::Prefs::Open(dir / "prefs.db");
    rt::Engine engine(std::make_unique<rt::SimulatedClock>(0.02));
    std::int64_t now = kNow;
    GameUtils::SetTimeSource([&] { return now; });
    DesktopNotifications::Settings settings;
    settings.output = DesktopNotifications::Output::DesktopService;
    settings.journal = dir / "notifications.jsonl";
    auto notifications = std::make_shared<DesktopNotifications>(settings);
    sdk::LocalNotifications::SetClient(notifications);

    vexa::NotificationManager::Instance().Init(true);
    for (float money : {1.5f, 2.0f, 7.25f}) {
        // The amount is stored before the event is sent, so a handler that reads the store finds
        // the new value.
        rt::Prefs::Instance().SetFloat(vexa::RedEnvelopeManager::PLAYER_MONEY_KEY(), money);
        vexa::RedEnvelopeManager::cashChange.BroadCastEvent();
        notifications->ShowDue(now);
        notifications->Flush();
        now += 1000;
    }
    EXPECT_EQ(displayed(), 1) << "each change replaced the last";
    EXPECT_FALSE(std::filesystem::exists(dir / "notifications.jsonl")) << "nothing missed the desktop";
    std::size_t shown = 0;
    for (const auto& s : notifications->Schedule())
        if (s.shown) {
            ++shown;
            EXPECT_NE(s.serviceId, 0u) << "the daemon's id is kept for closing it later";
        }
    EXPECT_EQ(shown, 1u);

    vexa::NotificationManager::Instance().Init(false);
    notifications->Flush();
    // The daemon is a separate process and gets a moment to act on the close before it is asked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(displayed(), 0) << "switched off, it is taken off the desktop";

    // The time source refers to the local now and the store lies in dir, so the shared hooks are
    // cleared before these go out of scope.
    sdk::LocalNotifications::SetClient(nullptr);
    GameUtils::SetTimeSource(nullptr);
    rt::Prefs::Instance() = rt::Prefs();
    ::kill(daemon, SIGTERM);
    ::waitpid(daemon, nullptr, 0);
}

}  // namespace
