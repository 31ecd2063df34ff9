/*
 * Checks how the configuration records map to JSON: the values they take when keys are absent, the
 * order and names of the keys they write, and how ad ID lists are split. It then holds the shipped
 * documents against the same records, so a change to a field can fail here both as a changed
 * default and as a key no record knows. The record checks need no files; the last test reads the
 * documents below the asset root.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ads/AdConfig.h"
#include "config/BrimoConfig.h"
#include "config/ConfigManagerImpl.h"
#include "red_packet/RedPacketConfig.h"
#include "runtime/assets/Assets.h"
#include "runtime/json/Record.h"

namespace {

using vexa::RedPacketConfig;
using VexaGames::Config::AdConfig;

TEST(ConfigRecordsTest, ARecordThatOmitsEveryKeyReadsTheDefaults) {
    // The unknown key shows that a document may carry keys the record lacks without failing to
    // parse. The same tolerance hides misspelt keys, which is why the shipped documents get a
    // check of their own below.
    auto brimo = rt::json::Parse<BrimoConfig>(R"({"unknownKey": 1})");
    ASSERT_TRUE(brimo) << brimo.error;
    EXPECT_EQ(brimo->userLabel, "UserA");
    EXPECT_EQ(brimo->labelRatio, 100);
    EXPECT_EQ(brimo->adLoadInterval, 4);
    EXPECT_EQ(brimo->openDataTrackerProbability, 1.0);
    EXPECT_EQ(brimo->ReenterAdTime, 3);
    EXPECT_EQ(brimo->OpenRedTimes, 5);
    EXPECT_EQ(brimo->trackIOInit, 0);
    EXPECT_TRUE(brimo->showUserAgreement);
    EXPECT_FALSE(brimo->openDebugLog);
    EXPECT_EQ(brimo->noAdTipsNum, 15);
    EXPECT_EQ(brimo->startMergeCountShowRed, 3);
    EXPECT_EQ(brimo->showCommentLevel, 3);
    EXPECT_FALSE(brimo->isCreateBrimo);
    EXPECT_TRUE(brimo->adConfigs.empty());
    EXPECT_FALSE(brimo->redPacketConfig.isOpenRedEnvelope) << "an absent block is switched off";

    auto ad = rt::json::Parse<AdConfig>(R"({"adID": "max", "enableReward": true})");
    ASSERT_TRUE(ad) << ad.error;
    EXPECT_TRUE(ad->enableReenterAd);
    EXPECT_EQ(ad->reportInterval, 60);
    EXPECT_EQ(ad->bannerAutoSwitchInterval, 30);
    EXPECT_EQ(ad->defaultRewardPrice, 10.0f);
    EXPECT_EQ(ad->defaultInterPrice, 10.0f);
    EXPECT_EQ(ad->percentWeight, 1);
    EXPECT_EQ(ad->PercentWeight(), 1);
    EXPECT_EQ(ad->rewardID, "");
    EXPECT_EQ(ad->appID, "");
    EXPECT_EQ(ad->splashID, "");
    // With the key absent the default load timeout is not positive, so no timeout applies.
    EXPECT_FALSE(ad->checkLoadTimeout());

    auto red = rt::json::Parse<RedPacketConfig>("{}");
    ASSERT_TRUE(red) << red.error;
    EXPECT_FALSE(red->isOpenRedEnvelope);
    EXPECT_TRUE(red->isForceOpenRed);
    EXPECT_EQ(red->getRedPacketSuccessInterval, 50.0f);
    EXPECT_EQ(red->getRedPacketFailInterval, 30.0f);
    EXPECT_EQ(red->getRedPacketWaitInterval, 20.0f);
    EXPECT_EQ(red->firstRedPacketInterval, 15.0f);
    EXPECT_EQ(red->redPacketCloseEventNum, 3);
    EXPECT_EQ(red->redPacketOpenEventNum, 5);
    EXPECT_EQ(red->abroadCloseRedCpInterval, 1);
    EXPECT_EQ(red->red3_888InterVideoMinPiece, 0.01525f);
    EXPECT_EQ(red->red3_888ShowInterval, 500);
    EXPECT_EQ(red->abroad_BubbleInterval, 100.0f);
    EXPECT_EQ(red->abroad_GoldInterval, 3.0f);
    EXPECT_TRUE(red->abroad_isGoldPlaneEnable);
    EXPECT_TRUE(red->abroad_areNotificationsEnable);
    EXPECT_TRUE(red->winnersUrl.empty()) << "no winners page unless the configuration names one";
    EXPECT_TRUE(red->redPacketServerUrl.empty());
}

// Returns the keys in the order the JSON object yields them, so the order checks below depend on
// an object type that keeps insertion order.
std::vector<std::string> Keys(const rt::json::Json& object) {
    std::vector<std::string> keys;
    for (auto& [k, v] : object.items()) keys.push_back(k);
    return keys;
}

// The counts and zero-based positions are fixed numbers: adding, removing or moving a field shifts
// them, and they must be updated together with the record.
TEST(ConfigRecordsTest, RecordsWriteTheirKeysInWireOrderBaseFirst) {
    auto brimo = Keys(rt::json::ToJson(BrimoConfig{}));
    ASSERT_EQ(brimo.size(), 28u);
    EXPECT_EQ(brimo.front(), "userLabel");
    EXPECT_EQ(brimo[21], "showUserAgreement");
    EXPECT_EQ(brimo[22], "redPacketConfig");
    EXPECT_EQ(brimo[23], "adConfigs");
    EXPECT_EQ(brimo.back(), "isCreateBrimo");

    auto ad = Keys(rt::json::ToJson(AdConfig{}));
    ASSERT_EQ(ad.size(), 35u);
    EXPECT_EQ(ad.front(), "adID");
    EXPECT_EQ(ad[27], "app_id");
    EXPECT_EQ(ad.back(), "percentWeight");

    auto red = Keys(rt::json::ToJson(RedPacketConfig{}));
    EXPECT_EQ(red.front(), "isOpenRedEnvelope");
    EXPECT_EQ(red.back(), "abroad_GoldInterval");

    // Writing a record and reading it back must preserve nested records and lists as well as plain
    // values, so one of each is set away from its default.
    BrimoConfig c;
    c.userLabel = "B";
    c.adConfigs.push_back(AdConfig{});
    c.adConfigs[0].adID = "debug";
    c.redPacketConfig.redPacketServerUrl = {"http://127.0.0.1:8730/api/"};
    auto back = rt::json::Parse<BrimoConfig>(rt::json::ToString(c));
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(back->userLabel, "B");
    ASSERT_EQ(back->adConfigs.size(), 1u);
    EXPECT_EQ(back->adConfigs[0].adID, "debug");
    EXPECT_EQ(back->redPacketConfig.redPacketServerUrl, c.redPacketConfig.redPacketServerUrl);
}

TEST(ConfigRecordsTest, AdIdListsSplitOnCommasKeepingEmptyPieces) {
    struct Case {
        std::string value;
        std::vector<std::string> pieces;
    };
    // An empty value gives one empty piece, not an empty list. Spaces are kept, and a trailing
    // comma adds an empty piece: " r1 ,r2," yields three. Code that walks the IDs has to expect
    // empty ones.
    const std::vector<Case> cases = {
        {"", {""}},
        {"r1", {"r1"}},
        {"r1,,r3", {"r1", "", "r3"}},
        {" r1 ,r2,", {" r1 ", "r2", ""}},
    };
    for (const Case& c : cases) {
        AdConfig ad;
        ad.rewardID = c.value;
        ad.interstitialID = c.value;
        EXPECT_EQ(ad.getRewardIDs(), c.pieces) << '"' << c.value << '"';
        EXPECT_EQ(ad.getInterstitialIDs(), c.pieces) << '"' << c.value << '"';
    }
    // Zero and negative values both mean no timeout; 1 is the smallest that switches it on.
    for (int timeout : {-5, 0, 1}) {
        AdConfig ad;
        ad.loadTimeout = timeout;
        EXPECT_EQ(ad.checkLoadTimeout(), timeout > 0) << timeout;
    }
}

// Every key of `doc` is a key of `record`, recursively into objects and arrays of objects: a
// misspelt key in a shipped document would silently read as the default.
void ExpectKnownKeys(const rt::json::Json& doc, const rt::json::Json& record,
                     const std::string& where) {
    for (auto& [key, value] : doc.items()) {
        // A failed ASSERT leaves this call, not the whole test, so the remaining keys of this
        // object go unchecked while its callers carry on.
        ASSERT_TRUE(record.contains(key)) << where << "." << key << " is no field";
        const rt::json::Json& field = record.at(key);
        if (value.is_object()) ExpectKnownKeys(value, field, where + "." + key);
        // The first element of the record's array serves as the model for every element of the
        // document's. If the record's array is empty the elements are skipped without a failure,
        // so the caller must put one in.
        if (value.is_array() && !value.empty() && value[0].is_object() && field.is_array() &&
            !field.empty())
            for (auto& element : value) ExpectKnownKeys(element, field[0], where + "." + key);
    }
}

// A file that cannot be opened yields an empty string, so a missing document shows up later, when
// its text is parsed.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ConfigRecordsTest, TheShippedDocumentsAreCompleteAndShareTheirGroupLabels) {
    const auto folder = rt::Assets::Root() / "Configs/GameConfig";
    std::vector<std::vector<std::string>> labelSets;
    for (const char* name : {"GameConfig.json", "GameConfig_cn.json", "GameConfig_en.json"}) {
        SCOPED_TRACE(name);
        const std::string text = ReadFile(folder / name);
        auto group = VexaGames::Config::detail::ParseConfigGroup<BrimoConfig>(text);
        ASSERT_TRUE(group) << group.error;
        // Leaving the test unless there are exactly two groups also protects the reads of
        // labels[0] and labels[1] below.
        ASSERT_EQ(group->configs.size(), 2u);
        int ratios = 0;
        std::vector<std::string> labels;
        for (const BrimoConfig& c : group->configs) {
            ratios += c.labelRatio;
            labels.push_back(c.userLabel);
            ASSERT_FALSE(c.adConfigs.empty());
            EXPECT_EQ(c.adConfigs[0].adID, "max");
            EXPECT_EQ(c.redPacketConfig.redPacketServerUrl,
                      std::vector<std::string>{"http://127.0.0.1:8730/api/"});
            EXPECT_TRUE(c.redPacketConfig.isOpenRedEnvelope);
            // An interstitial every third packet let go, not after each one (a record without
            // the key keeps 1).
            EXPECT_EQ(c.redPacketConfig.abroadCloseRedCpInterval, 3);
        }
        // The shares are percentages of one draw, so the two groups together must cover the full
        // 100.
        EXPECT_EQ(ratios, 100);
        EXPECT_NE(labels[0], labels[1]);
        labelSets.push_back(labels);

        BrimoConfig full;
        // A default record has no ad configurations. One is added so that ExpectKnownKeys has a
        // model for the entries of adConfigs.
        full.adConfigs.emplace_back();
        // The model of a whole document: one group as the pattern for all groups, plus the two
        // top-level loader keys. Their values do not matter, only that the names exist.
        rt::json::Json record = {{"configs", {rt::json::ToJson(full)}},
                                 {"enableConfigLoader", false},
                                 {"configLoaderTimeout", 3}};
        ExpectKnownKeys(rt::json::Json::parse(text), record, "document");
    }
    // A device keeps its group whichever copy is in force.
    EXPECT_EQ(labelSets[0], labelSets[1]);
    // The vectors are compared in order, so the groups must be listed in the same sequence in all
    // three documents, not merely carry the same labels.
    EXPECT_EQ(labelSets[0], labelSets[2]);
}

}  // namespace
