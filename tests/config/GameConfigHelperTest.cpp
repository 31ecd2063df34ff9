/*
 * Covers the two sources GameConfigHelper serves: the built-in document read through the asset
 * root, and the remote configuration handed over by SetGameConfig. Both the helper's state and the
 * asset root are global to the process, so the fixture resets the one and restores the other
 * around each test. Most tests write their own document into a temporary folder and read it back
 * through the helper.
 */
#include "config/GameConfigHelper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "config/BrimoConfig.h"
#include "runtime/assets/Assets.h"
#include "runtime/json/Record.h"
#include "tests/support/TempDir.h"

namespace {

using VexaGames::Config::GameConfigHelper;

class GameConfigHelperTest : public ::testing::Test {
  protected:
    void SetUp() override { GameConfigHelper::Reset(); }
    void TearDown() override {
        GameConfigHelper::Reset();
        rt::Assets::SetRoot(originalRoot);
    }

    /// A built-in copy of our own, or none when `text` is empty.
    void BuiltIn(const std::string& text) {
        rt::Assets::SetRoot(dir.path());
        std::filesystem::create_directories(dir / "Configs/GameConfig");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the helper reads it. Empty text writes nothing but also removes nothing: a file from an
        // earlier call stays.
        if (!text.empty()) std::ofstream(dir / "Configs/GameConfig/GameConfig.json") << text;
    }

    brimo::test::TempDir dir;
    // Taken when the fixture is constructed, before a test can move the root.
    std::filesystem::path originalRoot = rt::Assets::Root();
};

TEST_F(GameConfigHelperTest, TheShippedBuiltInCopyFeedsTheLocalReaders) {
    const std::string text = GameConfigHelper::GetLocalAdConfigJson();
    ASSERT_FALSE(text.empty());
    auto first = rt::json::Parse<BrimoConfig>(GameConfigHelper::GetLocalConfig());
    ASSERT_TRUE(first) << first.error;
    EXPECT_EQ(first->userLabel, "UserA") << "the labels of the server documents";
    // Comparing parsed values and not text keeps spacing out of the result: the local
    // configuration is the first entry of configs.
    EXPECT_EQ(rt::json::Json::parse(GameConfigHelper::GetLocalConfig()),
              rt::json::Json::parse(text)["configs"][0]);
    auto ad = GameConfigHelper::GetLocalAdConfig();
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->adID, "max");
    EXPECT_EQ(ad->getRewardIDs(), std::vector<std::string>{"max_reward"});
}

TEST_F(GameConfigHelperTest, LocalReadersGiveNothingOnAnyFailure) {
    struct Case {
        const char* name;
        std::string text;
        bool hasText;
        bool hasConfig;
    };
    // The last two rows separate the readers: the first entry exists and is returned as text,
    // while the ad is absent because there is no list, or because adID is a number where text is
    // expected.
    const std::vector<Case> cases = {
        {"missing asset", "", false, false},
        {"malformed", "{\"configs\": [", true, false},
        {"no configs", R"({"other": 1})", true, false},
        {"empty configs", R"({"configs": []})", true, false},
        {"no ad list", R"({"configs": [{"userLabel": "X"}]})", true, true},
        {"ad of the wrong kind", R"({"configs": [{"adConfigs": [{"adID": 5}]}]})", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset a later case would get the text cached by an earlier one; without
        // removing the folder, a case with empty text would find the previous file.
        GameConfigHelper::Reset();
        std::filesystem::remove_all(dir / "Configs");
        BuiltIn(c.text);
        EXPECT_EQ(GameConfigHelper::GetLocalAdConfigJson(), c.text);
        EXPECT_EQ(GameConfigHelper::GetLocalConfig().empty(), !c.hasConfig);
        EXPECT_FALSE(GameConfigHelper::GetLocalAdConfig());
        (void)c.hasText;
    }
}

TEST_F(GameConfigHelperTest, TheBuiltInTextIsReadOnceButAMissingOneIsAskedForAgain) {
    // Three steps in order: the missing file gives an empty result that is not kept, the next read
    // finds "First" and keeps it, and the overwrite with "Second" goes unnoticed.
    BuiltIn("");
    EXPECT_EQ(GameConfigHelper::GetLocalAdConfigJson(), "");
    BuiltIn(R"({"configs": [{"userLabel": "First"}]})");
    EXPECT_NE(GameConfigHelper::GetLocalAdConfigJson(), "");
    BuiltIn(R"({"configs": [{"userLabel": "Second"}]})");
    EXPECT_NE(GameConfigHelper::GetLocalConfig().find("First"), std::string::npos) << "cached";
}

TEST_F(GameConfigHelperTest, TheRemoteConfigIsPresentOnlyOnceSet) {
    EXPECT_FALSE(GameConfigHelper::IsRemoteConfigLoaded());
    EXPECT_FALSE(GameConfigHelper::GetRemoteConfig<BrimoConfig>());
    auto config = std::make_shared<BrimoConfig>();
    config->showCommentLevel = 9;
    GameConfigHelper::SetGameConfig(config);
    EXPECT_TRUE(GameConfigHelper::IsRemoteConfigLoaded());
    ASSERT_TRUE(GameConfigHelper::GetRemoteConfig<BrimoConfig>());
    EXPECT_EQ(GameConfigHelper::GetRemoteConfig<BrimoConfig>()->showCommentLevel, 9);
    EXPECT_TRUE(GameConfigHelper::GetRemoteConfig<VexaGames::Config::DefaultGameConfig>());
    // The value 9 went only into the remote slot; GetConfig reads a different one and still shows
    // the default 3.
    EXPECT_EQ(GameConfigHelper::GetConfig<BrimoConfig>().showCommentLevel, 3)
        << "the loader's choice, still defaults: no document was parsed";
}

TEST_F(GameConfigHelperTest, AMissingAppWideHandlerIsIgnored) {
    // An absent handler must not be stored as an entry, or the checks below would report handlers
    // where there is nothing to call.
    GameConfigHelper::SetonConfigLoadedEvent(std::nullopt);
    GameConfigHelper::SetonRemoteConfigLoadedEvent(std::nullopt);
    EXPECT_FALSE(GameConfigHelper::HasConfigLoadedHandlers());
    EXPECT_FALSE(GameConfigHelper::HasRemoteConfigLoadedHandlers());
}

}  // namespace
