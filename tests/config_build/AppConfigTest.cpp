/*
 * Checks the app configuration from JSON text to the values that callers read: defaults, event
 * maps, channel, language entry, application ID and the shared instance. Most tests parse a small
 * literal with ParseOrFail and query the result, while two go through the cached instance and
 * reset it before and after. Parsing alone leaves the event maps empty; init has to run before an
 * event can be looked up. The fixture answers the manifest query from a field and empties the
 * settings store around each test, because a channel stored there outlives the configuration
 * object that wrote it.
 */
#include "config/AppConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "config/Utils.h"
#include "platform/GamePlugin.h"
#include "runtime/assets/Assets.h"
#include "runtime/storage/Prefs.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using rt::LogType;
using rt::java::JavaArgs;
using rt::java::JavaValue;
using VexaGames::BuildTools::Config::AppConfig;
using VexaGames::Utils::SystemLanguage;

// A failed parse is recorded with its error text and a default configuration is returned, so the
// test goes on to its other checks instead of dereferencing an empty result.
AppConfig ParseOrFail(const std::string& json) {
    std::string error;
    auto config = AppConfig::Parse(json, &error);
    EXPECT_TRUE(config) << error;
    return config ? *config : AppConfig{};
}

// A device whose manifest reports `manifestChannel` ("" = no such meta-data).
class AppConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::Prefs::Instance().DeleteAll();
        // The handler reads manifestChannel when it is called, so a test changes the device's
        // channel by assigning the field, without registering again.
        bridge.backend->RegisterStatic(VexaGames::Utils::GamePlugin::kGamePluginClass,
                                       "getAndroidMetaData", [this](const JavaArgs& a) {
                                           EXPECT_EQ(a.at(0).As<std::string>(), "VXChannelID");
                                           return JavaValue(manifestChannel);
                                       });
    }
    void TearDown() override { rt::Prefs::Instance().DeleteAll(); }

    // Declared before bridge and therefore destroyed after it, so the field outlives the scope
    // whose handler reads it.
    std::string manifestChannel;
    brimo::test::BridgeScope bridge;
    brimo::test::LogLines log;
};

TEST_F(AppConfigTest, MissingKeysKeepTheirDefaultsAndUnknownKeysAreIgnored) {
    AppConfig c = ParseOrFail(R"({"applicationID": "cn.vexa.test", "noSuchKey": [1, 2],
                                  "isPercentADChose": true, "subAds": ["topon"]})");
    EXPECT_EQ(c.applicationID, "cn.vexa.test");
    EXPECT_TRUE(c.isPercentADChose);
    EXPECT_EQ(c.subAds, std::vector<std::string>{"topon"});
    EXPECT_EQ(c.channelID, "default");
    EXPECT_TRUE(c.isRequestPermission);
    EXPECT_FALSE(c.isGooglePlay);
    EXPECT_FALSE(c.trackingIOManualInit);
    EXPECT_TRUE(c.libs.empty());
    EXPECT_TRUE(c.localizedConfigs.empty());
    EXPECT_EQ(c.adjustKey, "");
    EXPECT_TRUE(c.thinkingdatEventDict.empty()) << "the maps are filled by init only";

    std::string error;
    // A known key with the wrong type fails the whole parse and the error names the key, whereas
    // an unknown key is passed over.
    EXPECT_FALSE(AppConfig::Parse(R"({"channelID": 5})", &error));
    EXPECT_NE(error.find("channelID"), std::string::npos) << error;
    EXPECT_FALSE(AppConfig::Parse("{oops", &error));
}

// The lists are flat pairs of name and target. They are handled in the order Reyun, ThinkingData,
// Adjust, and an odd one stops init but keeps the maps already filled. In the first case
// "a","b","a","c" gives {a: c}, as the later duplicate wins; the three ThinkingData entries then
// end the run, so the even Adjust list is never paired.
TEST_F(AppConfigTest, InitPairsTheEventArraysAndStopsAtAnOddOne) {
    using Map = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        const char* json;
        // What init must leave in each map. An odd Adjust list is an error only when adjustKey is
        // set; without a key "p","q","r" becomes {p: q} and the leftover "r" is dropped.
        Map reyun, thinkingData, adjust;
        const char* error;  // nullptr: none, and the channel line is logged
    } cases[] = {
        {"odd ThinkingData list",
         R"({"trackingIOEvent": ["a", "b", "a", "c"], "thinkingdatEvent": ["x", "y", "z"],
             "adjustTrackEvent": ["p", "q"]})",
         {{"a", "c"}},
         {},
         {},
         "热云事件配置长度必须是偶数!"},
        {"odd Reyun list",
         R"({"trackingIOEvent": ["a"], "thinkingdatEvent": ["x", "y"]})",
         {},
         {},
         {},
         "热云事件配置长度必须是偶数!"},
        {"odd Adjust list without a key",
         R"({"thinkingdatEvent": ["x", "y"], "adjustTrackEvent": ["p", "q", "r"]})",
         {},
         {{"x", "y"}},
         {{"p", "q"}},
         nullptr},
        {"odd Adjust list with a key",
         R"({"adjustKey": "k", "trackingIOEvent": ["a", "b"], "adjustTrackEvent": ["p", "q", "r"]})",
         {{"a", "b"}},
         {},
         {},
         "adjust事件配置有误!"},
        {"all even",
         R"({"adjustKey": "k", "adjustTrackEvent": ["p", "q"]})",
         {},
         {},
         {{"p", "q"}},
         nullptr},
    };
    for (const Case& c : cases) {
        // Needed for the check on exactly one logged line, which would otherwise count lines from
        // earlier cases.
        log.Clear();
        AppConfig config = ParseOrFail(c.json);
        config.init();
        EXPECT_EQ(config.trackingIOEventDict, c.reyun) << c.name;
        EXPECT_EQ(config.thinkingdatEventDict, c.thinkingData) << c.name;
        EXPECT_EQ(config.adjustTrackEventDict, c.adjust) << c.name;
        if (c.error) {
            EXPECT_TRUE(log.Has(LogType::Error, c.error)) << c.name;
            // The channel line marks a run that got through all the lists, so it must be missing
            // after an error.
            EXPECT_FALSE(log.Contains("channelID is")) << c.name;
        } else {
            EXPECT_TRUE(log.lines().size() == 1 && log.Has(LogType::Log, "channelID is default"))
                << c.name;
        }
    }
    AppConfig config = ParseOrFail(R"({"thinkingdatEvent": ["merge", "td_merge"]})");
    config.init();
    EXPECT_EQ(config.GetThinkingdatEvent("merge"), "td_merge");
    // An unknown event gives no value rather than its own name, and the maps are separate: "merge"
    // is known to ThinkingData alone.
    EXPECT_EQ(config.GetThinkingdatEvent("other"), std::nullopt);
    EXPECT_EQ(config.GetAdjustTrackEvent("merge"), std::nullopt);
    EXPECT_EQ(config.GetTrackingIOEvent("merge"), std::nullopt);
}

TEST_F(AppConfigTest, TheFirstChannelEverReportedSticks) {
    manifestChannel = "A";
    AppConfig firstBuild = ParseOrFail(R"({"channelID": "asset"})");
    // Manifest "A" wins over the asset's "asset", and the first call also writes it to the store.
    EXPECT_EQ(firstBuild.GetChannelID(), "A");
    EXPECT_EQ(firstBuild.channelID, "A");
    EXPECT_EQ(rt::Prefs::Instance().GetString(AppConfig::CHANNEL_ID_KEY), "A");

    manifestChannel = "B";  // an update that carries another channel
    AppConfig update = ParseOrFail(R"({"channelID": "asset"})");
    // The store decides the returned value, "A", while the channelID field still takes the
    // manifest's "B". The two can therefore differ after an update.
    EXPECT_EQ(update.GetChannelID(), "A");
    EXPECT_EQ(update.channelID, "B");

    rt::Prefs::Instance().DeleteAll();
    manifestChannel = "";
    AppConfig plain = ParseOrFail("{}");
    // With neither stored value nor meta-data the configuration's own channel is used, and this
    // call stores it. That is why the next configuration gets "default" and not "asset".
    EXPECT_EQ(plain.GetChannelID(), "default");
    AppConfig fromAsset = ParseOrFail(R"({"channelID": "asset"})");
    EXPECT_EQ(fromAsset.GetChannelID(), "default") << "already stored";

    // A failing native call counts as no meta-data.
    rt::Prefs::Instance().DeleteAll();
    // Removes the registered method, so the native call fails. The store is empty as well, which
    // leaves the asset's channel as the last source.
    bridge.backend->Clear();
    EXPECT_EQ(fromAsset.GetChannelID(), "asset");
}

TEST_F(AppConfigTest, LanguageAndTheLocalizedEntry) {
    struct Case {
        SystemLanguage system;
        const char* lang;
    } cases[] = {
        {SystemLanguage::ChineseTraditional, "cn"},
        {SystemLanguage::ChineseSimplified, "cn"},
        {SystemLanguage::Chinese, "cn"},
        {SystemLanguage::Japanese, "en"},
        {SystemLanguage::English, "en"},
        {SystemLanguage::Unknown, "en"},
    };
    // English stands first on purpose: an unmatched code falls back to the first entry, so "fr"
    // gives en-url.
    AppConfig c = ParseOrFail(R"({"localizedConfigs": [
        {"lang": "en", "configURL": "en-url"}, {"lang": "cn", "configURL": "cn-url"}]})");
    for (const Case& k : cases) {
        VexaGames::Utils::PlatformFacts facts;
        facts.systemLanguage = k.system;
        brimo::test::FactsScope scope(facts);
        EXPECT_EQ(AppConfig::lang(), k.lang);
        // Without an argument the lookup uses the device language.
        EXPECT_EQ(c.GetLocalizedConfig()->lang, k.lang);
    }
    EXPECT_EQ(c.GetLocalizedConfig("cn")->configURL, "cn-url");
    EXPECT_EQ(c.GetLocalizedConfig("fr")->configURL, "en-url") << "the first entry";
    EXPECT_EQ(c.GetLocalizedConfig("CN")->configURL, "en-url") << "codes match exactly";
    // With no entries there is nothing to fall back to, so callers have to expect null.
    EXPECT_EQ(ParseOrFail("{}").GetLocalizedConfig("cn"), nullptr);
}

TEST_F(AppConfigTest, FakeOrRealApplicationId) {
    VexaGames::Utils::PlatformFacts facts;
    facts.identifier = "cn.vexa.running";
    brimo::test::FactsScope scope(facts);
    // An empty fake ID counts as not set, and the identifier of the running app is used.
    EXPECT_EQ(ParseOrFail(R"({"fakeApplicationID": ""})").GetFakeOrRealApplicationID(),
              "cn.vexa.running");
    EXPECT_EQ(ParseOrFail(R"({"fakeApplicationID": "cn.other"})").GetFakeOrRealApplicationID(),
              "cn.other");
}

TEST_F(AppConfigTest, InstanceReadsTheAssetOnceAndRetriesWhileItIsMissing) {
    // The asset root is global, so it is saved here and put back before the real asset is read.
    const auto savedRoot = rt::Assets::Root();
    brimo::test::TempDir empty;
    // Drops an instance that an earlier test may have cached, which would hide the missing file.
    AppConfig::ResetInstance();
    rt::Assets::SetRoot(empty.path());
    EXPECT_EQ(AppConfig::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("Configs/AppConfig"));

    std::filesystem::create_directories(empty / "Configs");
    std::ofstream(empty / "Configs" / "AppConfig.json") << R"({"channelID": [)";
    EXPECT_EQ(AppConfig::Instance(), nullptr) << "malformed";

    // There is no reset before the next read: a missing or malformed asset must not be remembered,
    // so correcting the root is enough.
    rt::Assets::SetRoot(savedRoot);
    AppConfig* config = AppConfig::Instance();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(AppConfig::Instance(), config) << "read once";
    EXPECT_EQ(config->GetLocalizedConfig("cn")->configURL,
              "http://127.0.0.1:8730/config/cn/GameConfig.json?v={0}&t={1}");
    EXPECT_EQ(config->GetLocalizedConfig("en")->configURL,
              "http://127.0.0.1:8730/config/en/GameConfig.json?v={0}&t={1}");
    EXPECT_TRUE(config->thinkingdataKey.empty()) << "no vendor on the desktop";
    EXPECT_FALSE(config->vexaMd5Key.empty());
    EXPECT_FALSE(log.Contains(config->vexaMd5Key));
    AppConfig::ResetInstance();
}

TEST_F(AppConfigTest, TheSigningKeyCanComeFromTheEnvironment) {
    AppConfig::ResetInstance();
    ::setenv(AppConfig::kSigningKeyVariable, "deployment-secret-123", 1);
    // The variable is read while the instance is being built, which is why the cache was reset
    // beforehand; the instance keeps the key after the variable is gone.
    AppConfig* config = AppConfig::Instance();
    ::unsetenv(AppConfig::kSigningKeyVariable);
    // Asserted after the variable is removed, so a failure here cannot leave it set for later
    // tests.
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->vexaMd5Key, "deployment-secret-123");
    EXPECT_FALSE(log.Contains("deployment-secret-123"));
    AppConfig::ResetInstance();
}

// The first character can be more than one byte: "é" becomes "É" as a whole. "ß" stays, as do
// digits and Chinese characters, and the rest of the word keeps its case, so "tOPON" becomes
// "TOPON".
TEST(CapitializeTest, UpperCasesOnlyTheFirstCharacter) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"admob", "Admob"},   {"", ""},         {"Max", "Max"},   {"tOPON", "TOPON"},
        {"éclair", "Éclair"}, {"中文", "中文"}, {"1abc", "1abc"}, {"ß", "ß"},
    };
    using VexaGames::BuildTools::Config::Utils;
    for (const Case& c : cases) EXPECT_EQ(Utils::Capitialize(c.in), c.out) << c.in;
}

}  // namespace
