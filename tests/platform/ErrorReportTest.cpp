/*
 * Follows an error from the log, or from a direct AddError call, to the POST a local peer
 * receives. ErrorReport keeps static state, so the fixture starts it and stops it around each test
 * and supplies a clock that moves only when the test advances it. The filters for bursts and
 * repeats depend on that clock and on the errors seen before, so the order of calls and the steps
 * between them are part of each test. Reports leave on a worker thread; the tests wait for a
 * number of posts and compare them unordered.
 */
#include "platform/ErrorReport.h"

#include <gtest/gtest.h>

#include <regex>

#include "config/DefaultGameConfig.h"
#include "config/GameConfigHelper.h"
#include "desktop/plugins/DesktopPlugins.h"
#include "platform/GameUtils.h"
#include "platform/HttpReport.h"
#include "platform/LocalTime.h"
#include "runtime/storage/Prefs.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/PostPeer.h"
#include "tests/support/TempDir.h"

namespace {

using VexaGames::Config::DefaultGameConfig;
using VexaGames::Config::GameConfigHelper;
using VexaGames::Net::ErrorReport;
using VexaGames::Net::HttpReport;
using namespace std::chrono_literals;

class ErrorReportTest : public ::testing::Test {
  protected:
    // Plug-ins, endpoint and clock are set before StaticStart, so that reporting begins with all
    // three in place.
    ErrorReportTest() {
        brimo::DesktopPluginSettings settings;
        settings.lang = "en";
        settings.dataDir = dir.path();
        brimo::RegisterDesktopPlugins(*bridge.backend, settings);
        ErrorReport::SetEndpoint(peer.Url(""));
        VexaGames::Utils::GameUtils::SetTimeSource([this] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
        });
        ErrorReport::StaticStart();
    }
    // Stops reporting first, while the peer and the clock still exist. The time source refers to
    // this fixture and has to be withdrawn before it is gone.
    ~ErrorReportTest() override {
        ErrorReport::Stop();
        VexaGames::Utils::GameUtils::SetTimeSource(nullptr);
        ErrorReport::SetEndpoint("");
        GameConfigHelper::Reset();
        // No preferences were passed to the plug-ins here, so the installation id lands in the
        // shared instance and is cleared there.
        rt::Prefs::Instance().DeleteAll();
    }
    // Installs a fresh configuration that differs from the defaults only in this switch.
    void Reporting(bool on) {
        auto config = std::make_shared<DefaultGameConfig>();
        config->openErrorReport = on;
        GameConfigHelper::SetGameConfig(config);
    }
    // Conditions of the reports the endpoint got, after waiting for `count`.
    std::vector<std::string> Reported(std::size_t count) {
        std::vector<std::string> out;
        // Captures the rest of the line after the label, so a condition must be a single line to
        // be compared whole.
        static const std::regex condition("\nErrorCondition:([^\n]*)\n");
        for (const auto& p : peer.WaitFor(count)) {
            std::smatch m;
            if (p.path == "/MusicError" && std::regex_search(p.body, m, condition))
                out.push_back(m[1]);
        }
        return out;
    }

    brimo::test::TempDir dir;
    brimo::test::BridgeScope bridge;
    brimo::test::FactsScope facts{VexaGames::Utils::PlatformInfo::Get()};
    brimo::test::PostPeer peer;
    brimo::test::LogLines log;
    // The app's calendar, as time since the epoch.
    std::chrono::milliseconds now{1'700'000'000'000};
};

TEST_F(ErrorReportTest, OnlyErrorLinesAndOnlyWhileTheServerConfigurationAsks) {
    rt::Log::Error("before any configuration");
    // The clock moves on a second after each line, so a missing report is due to the switch or the
    // type and not to the burst filter.
    now += 1s;
    Reporting(false);
    rt::Log::Error("switched off");
    now += 1s;
    Reporting(true);
    for (rt::LogType type :
         {rt::LogType::Log, rt::LogType::Warning, rt::LogType::Error, rt::LogType::Exception}) {
        const std::string n = std::to_string(static_cast<int>(type));
        // Each line gets a different trace, since a repeated trace would be dropped as a
        // duplicate.
        rt::Log::Write(type, "line of type " + n, "trace " + n);
        now += 1s;
    }
    EXPECT_THAT(Reported(2), testing::UnorderedElementsAre("line of type 2", "line of type 3"));
    // Reported(2) waits for two posts only; the count shows that no third report was accepted.
    EXPECT_EQ(ErrorReport::ReportedCount(), 2u);
}

TEST_F(ErrorReportTest, BurstsAndRepeatsAreReportedOnce) {
    // No configuration is set in this test, so the switch applies to log lines and not to direct
    // calls of AddError.
    ErrorReport::AddError("A", "");
    now += 50ms;
    ErrorReport::AddError("B", "");  // within the gap: dropped, and the gap starts again
    now += 70ms;
    ErrorReport::AddError("C", "");  // 0.12 s after A, but 0.07 s after B
    now += 200ms;
    // 0.2 s after C, so the gap is over. The first B was dropped and does not count as reported,
    // which is why this one goes out.
    ErrorReport::AddError("B", "");
    now += 60s;
    ErrorReport::AddError("A", "");  // already reported in this run
    now += 1s;
    ErrorReport::AddError("D", "at Ball.cs:10");
    now += 1s;
    ErrorReport::AddError("E", "at Ball.cs:10");  // the same stack trace
    now += 1s;
    ErrorReport::AddError("F", "");  // empty traces match nothing
    EXPECT_THAT(Reported(4), testing::UnorderedElementsAre("A", "B", "D", "F"));
    EXPECT_EQ(ErrorReport::ReportedCount(), 4u);
}

TEST_F(ErrorReportTest, TheReportCarriesTheIdentityInItsFrame) {
    ErrorReport::AddError("NullReference", "at Main()");
    auto posts = peer.WaitFor(1);
    ASSERT_EQ(posts.size(), 1u);
    const std::string body = posts[0].body;
    // Keeps the subtractions below from wrapping around on a short body.
    ASSERT_GE(body.size(), 4u);
    EXPECT_EQ(body.substr(body.size() - 4), std::string(4, '\0'));
    const std::string text = body.substr(0, body.size() - 4);
    const std::string id = rt::Prefs::Instance().GetString("__desktop_installation_id__");
    EXPECT_EQ(ErrorReport::userInfo(),
              "APPIdentifier:cn.vexa.brimomerge\nAppVersion:1.0.0\nUDID:" +
                  VexaGames::Utils::PlatformInfo::Get().deviceUniqueIdentifier + "\nIDFA:" + id +
                  "\nIMEI:");
    const std::string head = ErrorReport::userInfo() + "\nTime:";
    const std::string tail = "\nErrorCondition:NullReference\nErrorStackTraceat Main()\n";
    // Makes sure that something is left between head and tail, which is then compared as the time.
    ASSERT_GT(text.size(), head.size() + tail.size());
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // The time is the app's calendar's, not the machine's.
    EXPECT_EQ(text.substr(head.size(), text.size() - head.size() - tail.size()),
              VexaGames::Utils::LocalTime::DefaultText(now.count()))
        << text;
    EXPECT_TRUE(std::regex_match(VexaGames::Utils::LocalTime::DefaultText(now.count()),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
}

// A short body just gets four zero bytes appended: 100 bytes become 104. A long one gets two zero
// bytes, the total length in four bytes, the body and two more zero bytes: 40000 become 40008.
TEST(HttpReportTest, ShortAndLongFrames) {
    const std::string hundred(100, 'x');
    const std::string framed = HttpReport::FrameBody(hundred);
    EXPECT_EQ(framed.size(), 104u);
    EXPECT_EQ(framed, hundred + std::string(4, '\0'));

    const std::string big(40000, 'y');
    const std::string long_ = HttpReport::FrameBody(big);
    ASSERT_EQ(long_.size(), 40008u);
    EXPECT_EQ(long_.substr(0, 2), std::string(2, '\0'));
    // char may be signed, and 40008 is 00 00 9C 48 in hex with the highest byte first; without the
    // cast 9C could turn negative and spoil the sum.
    const auto byte = [&](int i) { return static_cast<unsigned char>(long_[i]); };
    EXPECT_EQ((byte(2) << 24) | (byte(3) << 16) | (byte(4) << 8) | byte(5), 40008);
    EXPECT_EQ(long_.substr(6, 40000), big);
    EXPECT_EQ(long_.substr(40006), std::string(2, '\0'));

    // The short form holds while the whole body stays under 32 768 bytes.
    EXPECT_EQ(HttpReport::FrameBody(std::string(32763, 'z')).size(), 32767u);
    // 32764 + 4 would be 32768 and reaches the limit, so the long form is used: 32764 + 8 = 32772.
    EXPECT_EQ(HttpReport::FrameBody(std::string(32764, 'z')).size(), 32772u);
}

// Sends a body long enough for the long form straight through HttpReport, without ErrorReport. The
// peer is declared first and so outlives the report object.
TEST(HttpReportTest, ThePostGoesOutFromAWorkerWithTheFramedBody) {
    brimo::test::PostPeer peer;
    HttpReport report;
    report.HttpPost(peer.Url("/MusicError"), std::string(40000, 'q'), report.timeOut);
    auto posts = peer.WaitFor(1);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].body, HttpReport::FrameBody(std::string(40000, 'q')));
}

}  // namespace
