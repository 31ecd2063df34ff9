/*
 * Pins down what GamePlugin and the device helpers do when the Java side is absent and when it is
 * faked. The bridge starts out empty: some tests leave it so to provoke failures, others register
 * fake objects under the class names that get looked up. Guarded calls turn a failure into one log
 * line and a fallback value, while unguarded calls let the JavaException through. Tips also depend
 * on a static switch, which TipsConfig sets for a scope.
 */
#include "platform/GamePlugin.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/DeviceInfo.h"
#include "platform/DeviceUtils.h"
#include "tests/platform/PlatformTestSupport.h"

namespace {

using rt::LogType;
using rt::java::JavaArgs;
using rt::java::JavaException;
using rt::java::JavaValue;
using rt::java::NativeJavaObject;
using VexaGames::Utils::GamePlugin;

// A game configuration in force with native tips on or off, for the life of the object.
struct TipsConfig {
    explicit TipsConfig(bool tipsOn) {
        // tipsOn is captured by value, since the switch is called long after this constructor has
        // returned.
        GamePlugin::SetNativeTipsSwitch([tipsOn] { return tipsOn; });
    }
    // Clears the switch and doesn't bring back an earlier one, so two of these objects shouldn't
    // overlap.
    ~TipsConfig() { GamePlugin::SetNativeTipsSwitch(nullptr); }
};

VexaGames::Utils::PlatformFacts TestFacts() {
    VexaGames::Utils::PlatformFacts f;
    f.operatingSystem = "TestOS 13 / API-33";
    f.deviceModel = "Pixel Test";
    f.deviceUniqueIdentifier = "udid-1";
    f.version = "2.3.4";
    return f;
}

// The fallback is an empty string except for GetOSVersion, which returns operatingSystem from the
// platform facts. The language, country and version calls log an ordinary line that starts with
// their own name; the other four log the exception as an error.
TEST(GamePluginTest, GuardedCallsFallBackWhenThePluginIsMissing) {
    brimo::test::FactsScope facts(TestFacts());
    brimo::test::BridgeScope bridge;  // nothing registered
    struct Case {
        const char* name;
        std::function<std::string()> call;
        std::string fallback;
        LogType logType;
        std::string logPrefix;
    } cases[] = {
        {"getAndroidMetaData", [] { return GamePlugin::getAndroidMetaData("VXChannelID"); }, "",
         LogType::Error, "java.lang.ClassNotFoundException"},
        {"GetLanguage", [] { return GamePlugin::GetLanguage(); }, "", LogType::Log,
         "GetLanguage Error"},
        {"GetOSVersion", [] { return GamePlugin::GetOSVersion(); }, "TestOS 13 / API-33",
         LogType::Log, "GetOSVersion Error"},
        {"GetCountry", [] { return GamePlugin::GetCountry(); }, "", LogType::Log,
         "GetCountry Error"},
        {"GetAndroidID", [] { return GamePlugin::GetAndroidID(); }, "", LogType::Error,
         "java.lang.ClassNotFoundException"},
        {"GetIMEI", [] { return GamePlugin::GetIMEI(); }, "", LogType::Error,
         "java.lang.ClassNotFoundException"},
        {"GetOAID", [] { return GamePlugin::GetOAID(); }, "", LogType::Error,
         "java.lang.ClassNotFoundException"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the count of one line below concerns this call
        // alone.
        brimo::test::LogLines log;
        std::string value;
        ASSERT_NO_THROW(value = c.call()) << c.name;
        EXPECT_EQ(value, c.fallback) << c.name;
        auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0].type, c.logType) << c.name;
        // rfind with start position 0 can match only at the very beginning, so this tests for a
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(lines[0].message.rfind(c.logPrefix, 0), 0u) << c.name << ": " << lines[0].message;
    }
}

TEST(GamePluginTest, UnguardedCallsPassTheBridgeFailureOn) {
    brimo::test::BridgeScope bridge;
    // Needed for the ShowTips entry: with tips off it returns before it touches the bridge, and
    // nothing would be thrown.
    TipsConfig tips(true);
    std::function<void()> calls[] = {
        [] { GamePlugin::Dp2Px(10); },
        [] { GamePlugin::Px2Dp(10); },
        [] { GamePlugin::showCommentPrompt(); },
        [] { GamePlugin::openWebView("https://example.com/", "t"); },
        [] { GamePlugin::ShowTips("tip"); },
        [] { VexaGames::Utils::DeviceUtils::getDeviceIdfa(); },
        [] { vexa::DeviceUtils::getDeviceIdfa(); },
        [] { GamePlugin::getApplicationContext(); },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i)
        EXPECT_THROW(calls[i](), JavaException) << "call " << i;
}

TEST(GamePluginTest, ShowTipsIsSilentUntilAConfigurationSwitchesTipsOn) {
    brimo::test::BridgeScope bridge;
    std::vector<std::pair<std::string, int>> shown;
    auto plugin = std::make_shared<NativeJavaObject>(GamePlugin::kGamePluginClass);
    // Records the text and the second argument of each call that gets through to Java.
    plugin->Define("ShowTips", [&](const JavaArgs& a) {
        shown.emplace_back(a.at(0).As<std::string>(), a.at(1).As<int>());
        return JavaValue();
    });
    bridge.backend->RegisterStatic(GamePlugin::kGamePluginClass, "getInstance",
                                   [plugin](const JavaArgs&) { return plugin; });

    // No configuration yet.
    GamePlugin::ShowTips("提示开启");
    {
        // A switch that answers false must be as silent as no switch at all. The block ends its
        // life before the next one is set.
        TipsConfig off(false);
        GamePlugin::ShowTips("提示开启");
    }
    EXPECT_TRUE(shown.empty());

    TipsConfig on(true);
    GamePlugin::ShowTips("提示开启");
    GamePlugin::ShowTips("long", 1);
    // The first call gave no second argument, which reaches Java as 0.
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, int>>{{"提示开启", 0}, {"long", 1}}));
}

TEST(GamePluginTest, DeviceInfoIsFilledFromThePlatformAndTheAndroidId) {
    // Facts and fakes have to be in place before the first Instance() call, as the object takes
    // its values from them.
    brimo::test::FactsScope facts(TestFacts());
    brimo::test::BridgeScope bridge;
    auto resolver = std::make_shared<NativeJavaObject>("android.content.ContentResolver");
    auto activity = std::make_shared<NativeJavaObject>("Activity");
    // The id is looked up in three steps, each of which needs its fake: the activity from a static
    // field, the content resolver from the activity, and getString with that resolver and a key.
    activity->Define("getContentResolver", [resolver](const JavaArgs&) { return resolver; });
    bridge.backend->RegisterStaticField(std::string(rt::java::ActivityClass()),
                                        std::string(rt::java::kActivityField),
                                        [activity] { return activity; });
    bridge.backend->RegisterStatic(
        "android.provider.Settings$Secure", "getString", [resolver](const JavaArgs& a) {
            EXPECT_EQ(a.at(0).As<rt::java::JavaObjectPtr>(), resolver);
            // Other keys get an empty string, so "a1b2c3" in DeviceIdfa proves that android_id was
            // asked for.
            return JavaValue(a.at(1).As<std::string>() == "android_id" ? "a1b2c3" : "");
        });

    brimo::test::LogLines log;
    vexa::DeviceInfo& info = vexa::DeviceInfo::Instance();
    EXPECT_EQ(info.Device, "android");
    EXPECT_EQ(info.DeviceType, "Pixel Test");
    EXPECT_EQ(info.DeviceVersion, "TestOS 13 / API-33");
    EXPECT_EQ(info.DeviceUDID, "udid-1");
    EXPECT_EQ(info.AppVersion, "2.3.4");
    EXPECT_EQ(info.DeviceIdfa, "a1b2c3");
    EXPECT_EQ(info.DeviceIdfa, GamePlugin::GetAndroidID());
    EXPECT_EQ(&vexa::DeviceInfo::Instance(), &info);
    EXPECT_EQ(GamePlugin::GetIdfv(), "");
}

}  // namespace
