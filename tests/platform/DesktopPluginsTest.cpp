/*
 * Checks the desktop versions of the Java plug-ins by registering them in a Java bridge backend
 * and then calling the same wrappers the game calls. The answers come from the settings passed to
 * Register, from the locale and from a preferences file in a temporary directory, while callbacks
 * in the settings stand in for tips, rating prompt and browser. Registration has to come before
 * the first wrapper call, and it also fills in the shared PlatformInfo. The address filter and the
 * locale mapping are tested directly, without a bridge.
 */
#include "desktop/plugins/DesktopPlugins.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <regex>
#include <thread>

#include "config/AppConfig.h"
#include "desktop/plugins/BrowserLauncher.h"
#include "desktop/plugins/DesktopLocale.h"
#include "platform/AppUpdatePlugin.h"
#include "platform/ApplicationStateListener.h"
#include "platform/GamePlugin.h"
#include "platform/GameUtils.h"
#include "runtime/app/Engine.h"
#include "runtime/java/JavaBridge.h"
#include "runtime/storage/Prefs.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using brimo::BrowserLauncher;
using brimo::DesktopLocale;
using VexaGames::Utils::GamePlugin;
using VexaGames::Utils::SystemLanguage;

// An address passes only with the https scheme, in either case, and a host that is not empty; user
// name, port, query and fragment are allowed. A space or newline anywhere, even in front, refuses
// it, as does text that looks like a command line option.
TEST(BrowserLauncherTest, OnlyHttpsAddressesAreOpened) {
    struct Case {
        const char* url;
        bool open;
    } cases[] = {
        {"https://example.com/winners?id=3", true},
        {"HTTPS://example.com", true},
        {"https://user@example.com:8443/a#b", true},
        {"http://example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:443/", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {"--version", false},
        {"", false},
        {" https://example.com", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrowserLauncher::IsOpenableWebAddress(c.url), c.open) << c.url;
    // Open is called with a refused address only, so running the test starts no browser. The
    // refusal has to show in the log as well as in the result.
    brimo::test::LogLines log;
    EXPECT_FALSE(BrowserLauncher::Open("http://example.com/"));
    EXPECT_TRUE(log.Contains("refused"));
}

// For a POSIX locale name the encoding after the dot and the modifier after @ are dropped and the
// underscore becomes a hyphen, so pt_BR@euro gives pt-BR. C and POSIX name no language and count
// as en-US, while a language without a region, like de, stays without one.
TEST(DesktopLocaleTest, LanguageFromTheLocaleOrTheLangSetting) {
    // Tag and language are checked apart because they can differ in detail. Indonesian gets Java's
    // old code "in" in its tag, zh is split by region into traditional (TW, HK) and simplified
    // (CN), and fil keeps its tag although its language is Unknown. Detect is given "cn", which
    // settles the result regardless of the machine's locale.
    struct Case {
        DesktopLocale locale;
        const char* tag;
        SystemLanguage system;
    } cases[] = {
        {DesktopLocale::FromPosix("zh_TW.UTF-8"), "zh-TW", SystemLanguage::ChineseTraditional},
        {DesktopLocale::FromPosix("zh_HK"), "zh-HK", SystemLanguage::ChineseTraditional},
        {DesktopLocale::FromPosix("zh_CN.UTF-8"), "zh-CN", SystemLanguage::ChineseSimplified},
        {DesktopLocale::FromPosix("ja_JP.UTF-8"), "ja-JP", SystemLanguage::Japanese},
        {DesktopLocale::FromPosix("pt_BR@euro"), "pt-BR", SystemLanguage::Portuguese},
        {DesktopLocale::FromPosix("id_ID.UTF-8"), "in-ID", SystemLanguage::Indonesian},
        {DesktopLocale::FromPosix("fil_PH"), "fil-PH", SystemLanguage::Unknown},
        {DesktopLocale::FromPosix("C.UTF-8"), "en-US", SystemLanguage::English},
        {DesktopLocale::FromPosix("POSIX"), "en-US", SystemLanguage::English},
        {DesktopLocale::FromPosix("de"), "de", SystemLanguage::German},
        {DesktopLocale::FromAppLanguage("cn"), "zh-CN", SystemLanguage::ChineseSimplified},
        {DesktopLocale::FromAppLanguage("en"), "en-US", SystemLanguage::English},
        {DesktopLocale::Detect("cn"), "zh-CN", SystemLanguage::ChineseSimplified},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.locale.Tag(), c.tag);
        EXPECT_EQ(c.locale.systemLanguage, c.system) << c.tag;
    }
}

// Gives each plug-in test its own directory, preferences and bridge. The order of the members
// matters: they are destroyed in reverse, so the preferences go before the directory holding their
// file, and the bridge goes before the preferences whose address the plug-ins were given.
class DesktopPluginsTest : public ::testing::Test {
  protected:
    // Overwrites prefs and dataDir whatever the caller set, so that the tests keep to the
    // temporary directory. The other settings pass through unchanged.
    void Register(brimo::DesktopPluginSettings settings) {
        settings.prefs = &prefs;
        settings.dataDir = dir / "data";
        brimo::RegisterDesktopPlugins(*bridge.backend, std::move(settings));
    }

    brimo::test::TempDir dir;
    rt::Prefs prefs = rt::Prefs::Open(dir / "prefs.db");
    brimo::test::BridgeScope bridge;
    // Takes the platform facts as they are before Register, which writes its own values, such as
    // the data path, into the shared ones.
    brimo::test::FactsScope facts{VexaGames::Utils::PlatformInfo::Get()};
    brimo::test::LogLines log;
};

TEST_F(DesktopPluginsTest, GamePluginAnswersFromTheLocaleAndTheSettings) {
    std::vector<std::string> tips;
    int prompts = 0;
    brimo::DesktopPluginSettings s;
    s.lang = "cn";
    s.density = 2;
    s.manifestMetaData = {{"VXChannelID", "desktop-test"}};
    // The callbacks refer to locals of this test, so they must not be called after its body has
    // returned.
    s.showTip = [&](const std::string& t) { tips.push_back(t); };
    s.showRatePrompt = [&] { ++prompts; };
    Register(s);

    EXPECT_EQ(GamePlugin::GetLanguage(), "zh-CN");
    EXPECT_EQ(GamePlugin::GetCountry(), "CN");
    EXPECT_FALSE(GamePlugin::GetOSVersion().empty());
    EXPECT_FALSE(log.Contains("Error"));
    EXPECT_EQ(GamePlugin::getAndroidMetaData("VXChannelID"), "desktop-test");
    // An unknown meta-data name gives an empty string, not an error.
    EXPECT_EQ(GamePlugin::getAndroidMetaData("other"), "");
    EXPECT_EQ(GamePlugin::Dp2Px(100), 200);
    // 301 px at density 2 are 150.5 dp, which is rounded up to 151 and not cut off to 150.
    EXPECT_EQ(GamePlugin::Px2Dp(301), 151);
    EXPECT_EQ(VexaGames::BuildTools::Config::AppConfig::lang(), "cn");
    EXPECT_EQ(VexaGames::Utils::PlatformInfo::Get().persistentDataPath, dir / "data");

    // Tips pass through a switch that is asked first, so it is turned on for this one call. It is
    // static and would otherwise carry over into later tests.
    GamePlugin::SetNativeTipsSwitch([] { return true; });
    GamePlugin::ShowTips("===TrackIOInit===");
    GamePlugin::SetNativeTipsSwitch(nullptr);
    EXPECT_EQ(tips, std::vector<std::string>{"===TrackIOInit==="});
    GamePlugin::showCommentPrompt();
    EXPECT_EQ(prompts, 1);
}

// The address is checked before the openInBrowser callback is reached, so replacing the callback
// does not get round the https rule. The refused page is logged and the callback sees only the
// second address.
TEST_F(DesktopPluginsTest, WebPagesOpenOnlyForHttps) {
    std::vector<std::string> opened;
    brimo::DesktopPluginSettings s;
    s.openInBrowser = [&](const std::string& url) { opened.push_back(url); };
    Register(s);
    GamePlugin::openWebView("http://example.com/winners", "WINNERS");
    GamePlugin::openWebView("https://example.com/winners", "WINNERS");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/winners"});
    EXPECT_TRUE(log.Contains("refused"));
}

TEST_F(DesktopPluginsTest, DeviceIdentifiersAsOnAModernPhone) {
    Register({});
    // The pattern is that of a random (version 4) UUID: the third group starts with 4 and the
    // fourth with 8, 9, a or b.
    std::string androidId = GamePlugin::GetAndroidID();
    EXPECT_TRUE(std::regex_match(
        androidId,
        std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << androidId;
    // The Android id is the installation id kept in the preferences, so it lasts as long as they
    // do. The device identifier is a separate value of 32 characters.
    EXPECT_EQ(brimo::DesktopInstallationId(prefs), androidId);
    EXPECT_EQ(VexaGames::Utils::PlatformInfo::Get().deviceUniqueIdentifier.size(), 32u);
    EXPECT_NE(VexaGames::Utils::PlatformInfo::Get().deviceUniqueIdentifier, androidId);

    // Drops the lines from registration and the calls above, so that the loop judges GetIMEI
    // alone.
    log.Clear();
    EXPECT_EQ(GamePlugin::GetIMEI(), "");
    for (const auto& line : log.lines())
        EXPECT_NE(line.type, rt::LogType::Error) << "no IMEI is no error: " << line.message;
    EXPECT_EQ(GamePlugin::GetOAID(), "");
    EXPECT_NE(GamePlugin::getApplicationContext(), nullptr);
}

TEST(DesktopInstallationIdTest, StableAcrossReopeningTheStoreAndNewForAFreshOne) {
    brimo::test::TempDir dir;
    std::string id;
    {
        // The inner scope closes the store before the file is opened again, so the same id
        // afterwards must have come from the file and not from memory.
        rt::Prefs prefs = rt::Prefs::Open(dir / "prefs.db");
        id = brimo::DesktopInstallationId(prefs);
        EXPECT_EQ(brimo::DesktopInstallationId(prefs), id);
    }
    rt::Prefs reopened = rt::Prefs::Open(dir / "prefs.db");
    EXPECT_EQ(brimo::DesktopInstallationId(reopened), id);
    // Another file on the same machine gets another id, so the id belongs to the store and not to
    // the machine.
    rt::Prefs fresh = rt::Prefs::Open(dir / "other.db");
    EXPECT_NE(brimo::DesktopInstallationId(fresh), id);
}

// Records that the foreground callback ran and on which thread. The callback comes from another
// thread, so thread and called are written under the mutex and must be read under it.
struct CountingListener : VexaGames::Android::ApplicationStateListener {
    std::mutex mutex;
    std::condition_variable cv;
    std::thread::id thread;
    bool called = false;
    void onForeground() override {
        // Runs before called is set, so the line it logs is already there when the waiting test
        // wakes up.
        ApplicationStateListener::onForeground();
        std::lock_guard lock(mutex);
        thread = std::this_thread::get_id();
        called = true;
        cv.notify_all();
    }
};

TEST_F(DesktopPluginsTest, ForegroundReachesTheRegisteredListenerFromAnotherThread) {
    Register({});
    auto listener = std::make_shared<CountingListener>();
    rt::java::JavaClass("cn.vexa.game.android.MyApplication")
        .CallStatic("setStateListener", listener);
    brimo::NotifyDesktopForeground();
    // The wait gives up the mutex while sleeping and holds it again on return, so the thread id
    // can be read below. The predicate covers a callback that ran before the wait began; ten
    // seconds bound the test if none comes.
    std::unique_lock lock(listener->mutex);
    ASSERT_TRUE(
        listener->cv.wait_for(lock, std::chrono::seconds(10), [&] { return listener->called; }));
    EXPECT_NE(listener->thread, std::this_thread::get_id());
    EXPECT_TRUE(log.Has(rt::LogType::Log, "ApplicationStateListener onForeground"));
}

// First checks that the updater binds to the registered desktop plug-in, then puts a recording
// fake in its place to see the address it is given. The {0} in the address has to be replaced by
// the current time in milliseconds.
TEST_F(DesktopPluginsTest, AppUpdateCheckFillsInTheTime) {
    Register({});
    // The updater is an object in the engine's scene, so the engine must exist before Instance is
    // called.
    rt::Engine engine;
    auto* updater = VexaGames::Android::AppUpdatePlugin::Instance();
    ASSERT_NE(updater, nullptr);
    ASSERT_NE(updater->plugin(), nullptr) << "bound to the desktop plug-in on creation";
    EXPECT_NO_THROW(updater->Init(false));

    std::string checked;
    auto fake = std::make_shared<rt::java::NativeJavaObject>("AppUpdatePlugin");
    fake->Define("checkUpdate", [&](const rt::java::JavaArgs& a) {
        checked = a.at(0).As<std::string>();
        return rt::java::JavaValue();
    });
    bridge.backend->RegisterStatic(VexaGames::Android::AppUpdatePlugin::kJavaClass, "GetInstance",
                                   [fake](const rt::java::JavaArgs&) { return fake; });
    // The updater fetches its plug-in when it is created, so registering the fake does not change
    // the present one. It is destroyed, a frame completes that, and the next Instance call creates
    // one bound to the fake.
    engine.scene().Destroy(&updater->object());
    engine.Frame();
    updater = VexaGames::Android::AppUpdatePlugin::Instance();
    // A fixed time makes the address predictable. The source is global, so it is reset right after
    // the call.
    VexaGames::Utils::GameUtils::SetTimeSource([] { return std::int64_t{1700000000000}; });
    updater->CheckUpdate("https://example.com/update.json?t={0}");
    VexaGames::Utils::GameUtils::SetTimeSource(nullptr);
    EXPECT_EQ(checked, "https://example.com/update.json?t=1700000000000");
}

}  // namespace
