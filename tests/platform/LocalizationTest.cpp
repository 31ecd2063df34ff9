/*
 * Follows localized text from a CSV line to a label on screen. The splitter is checked first
 * against a table of cases and then against the regular expression it must agree with. The manager
 * tests write small tables into a temporary assets root and let a fake device report its language,
 * which selects the column to load. The last tests load the real tables in each language column
 * and check the separate Lang dictionary. Assets, preferences and Lang are shared by the process,
 * so tests reset them around their own use.
 */
#include <gtest/gtest.h>

// pcre2.h reads this width to map its generic names onto the 8-bit functions, so it has to be
// defined before the include.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <fstream>

#include "platform/GamePlugin.h"
#include "platform/Lang.h"
#include "platform/LanguageLocalizationManager.h"
#include "platform/LocalLanguageLocalizationManager.h"
#include "platform/LocalLocalizedText.h"
#include "platform/LocalizationCsv.h"
#include "platform/LocalizedText.h"
#include "platform/PlatformComponents.h"
#include "runtime/app/Engine.h"
#include "runtime/assets/Assets.h"
#include "runtime/storage/Prefs.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UIRegistration.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using rt::java::JavaArgs;
using rt::java::JavaValue;
using vexa::LanguageLocalizationManager;
using vexa::LocalizationCsv;
using vexa::NativeSystemLanguage;

TEST(LocalizationCsvTest, SplitsLinesByTheTablesExpression) {
    // A quoted field loses its outer quotes, but doubled quotes inside it stay doubled. An empty
    // field counts only when a comma or line break follows it, so "a,,b" has three fields and "a,"
    // has one.
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {R"(key,"a,b",c)", {"key", "a,b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {R"(k,"say ""hi""",x)", {"k", R"(say ""hi"")", "x"}},
        {"多少钱,${0},{0}元", {"多少钱", "${0}", "{0}元"}},
        {"a,", {"a"}},  // nothing after the last comma: no field
        {"one", {"one"}},
        {R"(k,"open,x)", {"k", R"("open)", "x"}},          // no closing quote: unquoted run
        {R"(k,"a,""b)", {"k", "a,", R"("b)"}},             // backtracks to the doubled quote
        {R"(k,""x,y)", {"k", R"(""x)", "y"}},              // "" first: not a quoted field
        {"a\rb,c", {"a", "", "b", "c"}},                  // a line break inside is skipped
    };
    for (const Case& c : cases) EXPECT_EQ(LocalizationCsv::SplitLine(c.line), c.fields) << c.line;
}

// The tables' expression run as a regular expression, for comparison on short lines.
std::vector<std::string> SplitByExpression(std::string_view line) {
    static pcre2_code* code = [] {
        int error = 0;
        PCRE2_SIZE offset = 0;
        // The group name x appears once in each of the three alternatives, which PCRE2 rejects
        // unless duplicate names are allowed.
        return pcre2_compile(
            reinterpret_cast<PCRE2_SPTR>(R"~((((?<x>(?=[,\r\n]+))|"(?<x>([^"]|"")+)"|(?<x>[^,\r\n]+)),?))~"),
            PCRE2_ZERO_TERMINATED, PCRE2_DUPNAMES, &error, &offset, nullptr);
    }();
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
    std::vector<std::string> fields;
    // The start may equal the length, so the expression is also tried on the empty rest of the
    // line. A failed match there ends the loop.
    for (PCRE2_SIZE start = 0; start <= line.size();) {
        if (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(), start, 0,
                        match, nullptr) < 0)
            break;
        PCRE2_UCHAR* field = nullptr;
        PCRE2_SIZE length = 0;
        // The lookup by name returns the alternative that took part in the match, as an allocated
        // copy that has to be freed. A zero-length field is still a success and is added as an
        // empty string.
        if (pcre2_substring_get_byname(match, reinterpret_cast<PCRE2_SPTR>("x"), &field, &length) == 0) {
            fields.emplace_back(reinterpret_cast<char*>(field), length);
            pcre2_substring_free(field);
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
        // An empty field before a line break matches without consuming anything. Starting again at
        // the same place would find it forever, so the search moves on by one character.
        start = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
    }
    pcre2_match_data_free(match);
    return fields;
}

TEST(LocalizationCsvTest, SplitsEveryShortLineAsTheExpressionDoes) {
    // One character stands for each kind the expression tells apart: plain text, comma, quote and
    // line break. Lengths 0 to 7 make 21845 lines in all.
    const char alphabet[] = {'a', ',', '"', '\r'};
    std::string line;
    for (std::size_t length = 0; length <= 7; ++length) {
        std::size_t count = 1;
        for (std::size_t i = 0; i < length; ++i) count *= 4;
        for (std::size_t n = 0; n < count; ++n) {
            line.clear();
            // The number n is read as base-4 digits, lowest first, so counting up yields each line
            // of this length once. With length 2, n = 6 gives digits 2 and 1, a quote and then a
            // comma.
            for (std::size_t i = 0, k = n; i < length; ++i, k /= 4) line += alphabet[k % 4];
            ASSERT_EQ(LocalizationCsv::SplitLine(line), SplitByExpression(line)) << line;
        }
    }
}

TEST(LocalizationCsvTest, LongLinesSplitWhole) {
    // The first comma ends "key", the next 99999 each end an empty field, and nothing follows the
    // last one: 100000 fields.
    EXPECT_EQ(LocalizationCsv::SplitLine("key" + std::string(100000, ',')).size(), 100000u);
    const std::string text(10'000'000, 'a');
    const auto fields = LocalizationCsv::SplitLine("k,\"" + text + "\",x");
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[1], text);
    EXPECT_EQ(fields[2], "x");
}

TEST(LocalizationCsvTest, ColumnByDeviceLanguage) {
    // The language part decides and its case does not matter, as "ES-es" shows. Chinese and
    // unlisted languages read English, and "in" is the older code for Indonesian that Java still
    // uses.
    struct Case {
        const char* code;
        NativeSystemLanguage column;
    } cases[] = {
        {"pt-BR", NativeSystemLanguage::PT},    {"zh-CN", NativeSystemLanguage::EN},
        {"ja-JP", NativeSystemLanguage::EN},    {"ko-KR", NativeSystemLanguage::EN},
        {"in-ID", NativeSystemLanguage::ID},    {"th-TH", NativeSystemLanguage::TH},
        {"fil-PH", NativeSystemLanguage::PH},   {"vi-VN", NativeSystemLanguage::VN},
        {"ms-MY", NativeSystemLanguage::MaLai}, {"ES-es", NativeSystemLanguage::ES},
        {"de-DE", NativeSystemLanguage::EN},    {"", NativeSystemLanguage::EN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vexa::NativeSystemFromLanguageCode(c.code), c.column) << c.code;
}

void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    // Binary mode keeps the tables' mixed line endings byte for byte. The temporary stream closes
    // at the end of the statement, so the file is complete when the function returns, and an
    // existing file is replaced.
    std::ofstream(p, std::ios::binary) << text;
}

// A scene with the two managers' templates and tables under a temporary assets root, and a
// device that reports `language`.
class LocalizationManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VexaGames::Utils::RegisterPlatformComponents();
        WriteFile(dir / "LanguageLocalizationManager.json",
                  R"({"components": [{"type": "LanguageLocalizationManager"}]})");
        WriteFile(dir / "LocalLanguageLocalizationManager.json",
                  R"({"components": [{"type": "LocalLanguageLocalizationManager"}]})");
        // The table mixes CRLF and LF endings and has a blank line to skip. The doubled backslash
        // puts a literal backslash and n into the cell, not a line break.
        const std::string table =
            "KEY,EN,CN,JP,PT\r\n"
            "hello,Hello,你好,こんにちは,Olá\r\n"
            "\r\n"
            "lines,one\\ntwo *,一\\n二,x,um\\ndois *\n"
            "swap,XXX and YYY,XXX和YYY,x,XXX e YYY\n";
        WriteFile(dir / "Localization.csv", table);
        WriteFile(dir / "LocalLocalization.csv", table);
        rt::Assets::SetRoot(dir.path());
        // The cache is cleared after each change of root, or assets loaded from the previous root
        // could be served under the same names.
        rt::Assets::ClearCache();
        rt::Prefs::Instance().DeleteAll();

        auto plugin = std::make_shared<rt::java::NativeJavaObject>("GamePlugin");
        // The language is read when the device is asked, not when the fake is built, so a test may
        // still change it before the table is loaded.
        plugin->Define("GetLanguage", [this](const JavaArgs&) { return JavaValue(language); });
        bridge.backend->RegisterStatic(VexaGames::Utils::GamePlugin::kGamePluginClass,
                                       "getInstance", [plugin](const JavaArgs&) { return plugin; });
    }
    void TearDown() override {
        rt::Assets::SetRoot(saved);
        rt::Assets::ClearCache();
    }

    brimo::test::TempDir dir;
    // Members are initialized before SetUp runs, so this holds the root that was in force before
    // the fixture replaced it.
    std::filesystem::path saved = rt::Assets::Root();
    brimo::test::BridgeScope bridge;
    brimo::test::LogLines log;
    std::string language = "pt-BR";
    // Declared last and so destroyed first, while the bridge, the log and the temporary directory
    // still exist.
    rt::Engine engine;
};

TEST_F(LocalizationManagerTest, TextsComeFromTheDeviceLanguagesColumn) {
    auto* vexaManager = LanguageLocalizationManager::GetInstance();
    auto* localManager = LocalLanguageLocalizationManager::GetInstance();
    ASSERT_NE(vexaManager, nullptr);
    ASSERT_NE(localManager, nullptr);

    // Columns are counted from 0 after the key: EN, CN, JP, PT. The device's pt-BR therefore
    // selects column 3, the number that is also saved in the preferences.
    EXPECT_EQ(vexaManager->GetString("hello"), "Olá");
    EXPECT_EQ(vexaManager->GetCurrentLanguage(), 3);
    EXPECT_EQ(rt::Prefs::Instance().GetInt("currentLanguage", -1), 3);
    EXPECT_EQ(vexaManager->GetString("swap", "A"), "A e YYY");
    EXPECT_EQ(vexaManager->GetString("swap", "A", "B"), "A e B");
    EXPECT_EQ(localManager->GetString("swap", "A", "B"), "A e B");
    for (const char* key : {"missing", "KEYX", ""}) {
        EXPECT_EQ(vexaManager->GetString(key), "String not found!");
        EXPECT_EQ(vexaManager->GetString(key, "A"), "String not found!");
        EXPECT_EQ(localManager->GetString(key, "A", "B"), "String not found!");
    }
}

TEST_F(LocalizationManagerTest, AChosenLanguageReplacesTheDevicesColumnUntilItIsLetGo) {
    auto* vexaManager = LanguageLocalizationManager::GetInstance();
    EXPECT_EQ(vexaManager->GetString("hello"), "Olá");
    // The Portuguese texts are already loaded at this point, so the choice has to replace them and
    // not only affect a later load.
    vexaManager->UseLanguage(vexa::NativeSystemLanguage::CN);
    EXPECT_EQ(vexaManager->GetString("hello"), "你好");
    EXPECT_EQ(vexaManager->GetCurrentLanguage(), 1);
    vexaManager->UseLanguage(std::nullopt);
    EXPECT_EQ(vexaManager->GetString("hello"), "Olá") << "the device's column again";
}

TEST_F(LocalizationManagerTest, OnlyTheRewardLayersManagerTurnsBackslashNIntoALineBreak) {
    language = "zh-CN";  // a Chinese device reads the EN column
    auto* vexaManager = LanguageLocalizationManager::GetInstance();
    auto* localManager = LocalLanguageLocalizationManager::GetInstance();
    // In the plain form the asterisk becomes "email" in both managers. The forms with arguments
    // leave it alone, as the checks below show.
    EXPECT_EQ(vexaManager->GetString("lines"), "one\ntwo email");
    EXPECT_EQ(localManager->GetString("lines"), "one\\ntwo email");
    // The resolved break is kept in the reward layer's table for its other forms too.
    EXPECT_EQ(vexaManager->GetString("lines", "-"), "one\ntwo *");
    EXPECT_EQ(localManager->GetString("lines", "-"), "one\\ntwo *");
}

TEST_F(LocalizationManagerTest, ARepeatedKeyOrAMissingColumnStopsTheLoad) {
    // These rows carry a single text after the key, so only column 0 can be read. That is why the
    // language is switched to English before the load.
    WriteFile(dir / "Localization.csv", "first,1\nsecond,2\nfirst,again\nthird,3\n");
    WriteFile(dir / "LocalLocalization.csv", "first,1\nshort\nthird,3\n");
    auto* vexaManager = LanguageLocalizationManager::GetInstance();
    language = "en-US";
    // Rows are stored as they are read. The third one repeats a key and throws, so "second" is
    // already present and "third" is never reached.
    EXPECT_THROW(vexaManager->LoadLocalization(), std::runtime_error);
    EXPECT_TRUE(log.Has(rt::LogType::Error, "first"));
    EXPECT_EQ(vexaManager->GetString("second"), "2") << "entries before it stay";
    EXPECT_EQ(vexaManager->GetString("third"), "String not found!");

    auto* localManager = LocalLanguageLocalizationManager::GetInstance();
    // The row "short" has a key but no field for column 0. The load stops there, with "first"
    // already stored.
    EXPECT_THROW(localManager->LoadLocalization(), std::runtime_error);
    EXPECT_TRUE(log.Has(rt::LogType::Error, "short"));
    EXPECT_EQ(localManager->GetString("first"), "1");
}

TEST_F(LocalizationManagerTest, LabelsTakeTheirTextWhenEnabled) {
    language = "en-US";
    // Both ends of the color range are the same red, so a random pick still gives an exact color
    // to compare. The text is filled in first and then capitalized as a whole, which turns the
    // remaining "and YYY" into capitals too.
    WriteFile(dir / "Label.json", R"({"components": [
        {"type": "Text", "text": "placeholder"},
        {"type": "LocalizedText", "textID": "swap", "XXX": "gold", "capitalized": true,
         "randomColor": true, "colorRange": {"keys": [{"time": 0, "color": "#FF0000"},
                                                        {"time": 1, "color": "#FF0000"}]}}]})");
    WriteFile(dir / "LocalLabel.json", R"({"components": [
        {"type": "Text"}, {"type": "LocalLocalizedText", "textID": "hello"}]})");
    rt::RegisterUIComponents();
    auto label = rt::Assets::LoadTemplate("Label");
    auto localLabel = rt::Assets::LoadTemplate("LocalLabel");
    ASSERT_TRUE(label && localLabel);

    // No call follows the clone before the text is read, so entering the scene must be enough for
    // the label to fill itself.
    auto* text = engine.scene().Clone(*label)->GetComponent<rt::Text>();
    EXPECT_EQ(text->text(), "GOLD AND YYY");
    EXPECT_EQ(text->color(), (rt::Color{1, 0, 0, 1}));
    auto* localText = engine.scene().Clone(*localLabel)->GetComponent<rt::Text>();
    EXPECT_EQ(localText->text(), "Hello");
}

// The committed tables must load in every language column and carry the texts the app asks
// for, with the placeholders their callers fill in.
TEST(LocalizationAssetsTest, CommittedTablesServeEveryColumnAndKey) {
    struct Table {
        const char* asset;
        std::vector<std::string> keys;
        std::vector<std::string> withPlaceholder;
    } tables[] = {
        {"Localization",
         {"WINNERS", "cashLimit", "cashNumPush", "cashnum", "dingdanhao", "everydayPush",
          "goldLimit", "gongxi", "jine", "receivedreward", "riqi", "satisfyWithdraw",
          "shipinshibai", "shuruxingming", "shuruzhanghao", "watchvideo", "yue", "多少钱",
          // The reward layer's own words abroad, in the device's language.
          "records", "openIt", "tapToOpen", "canWithdraw", "withdrawNow", "notice", "gotIt",
          "withdrawDetails", "fullName", "fullNameHint", "payoutAccount", "payoutAccountHint",
          "submit", "payoutDays", "submitted", "payoutWait", "lastWithdrawal", "cash", "cashOut",
          "myGold", "aboutGold", "goldHelp", "youWon", "collect", "gold", "networkError",
          "myBalance"},
         {"cashLimit", "cashNumPush", "cashnum", "dingdanhao", "jine", "riqi", "satisfyWithdraw",
          "yue", "多少钱", "goldHelp"}},
        {"LocalLocalization", {"击败玩家"}, {"击败玩家"}},
    };
    for (const Table& t : tables) {
        auto text = rt::Assets::LoadText(t.asset);
        ASSERT_TRUE(text) << t.asset;
        for (int column = 0; column <= static_cast<int>(NativeSystemLanguage::ES); ++column) {
            // A new map for each column keeps an entry of one language from hiding its absence in
            // the next.
            std::map<std::string, std::string> entries;
            ASSERT_NO_THROW(LocalizationCsv::Load(*text, column, entries))
                << t.asset << " column " << column;
            for (const auto& key : t.keys) {
                // Presence is tested with count before the entry is read, because operator[] would
                // add an empty entry for an absent key.
                ASSERT_TRUE(entries.count(key)) << t.asset << " " << key;
                EXPECT_FALSE(entries[key].empty()) << key;
            }
            for (const auto& key : t.withPlaceholder)
                EXPECT_NE(entries[key].find("{0}"), std::string::npos) << key << " " << column;
            // The variant puts the currency into {0}: a column never names one of its own.
            for (const auto& [key, value] : entries)
                for (const char* sign : {"$", "元", "¥"})
                    EXPECT_EQ(value.find(sign), std::string::npos)
                        << t.asset << " " << key << " column " << column << ": " << value;
        }
    }
}

TEST(LangTest, TranslatesByTheAppLanguageAndFallsBackToTheKey) {
    struct Case {
        VexaGames::Utils::SystemLanguage system;
        const char* language;
        const char* score;
        const char* firstName;
    } cases[] = {
        {VexaGames::Utils::SystemLanguage::ChineseTraditional, "cn", "得分", "张伟"},
        {VexaGames::Utils::SystemLanguage::French, "en", "Score", "Olivia"},
    };
    for (const Case& c : cases) {
        VexaGames::Utils::PlatformFacts facts;
        facts.systemLanguage = c.system;
        brimo::test::FactsScope scope(facts);
        // Lang settles its language when the instance is made, so the old one is dropped after the
        // facts are in place and before Instance is called. French has no dictionary here and ends
        // up with English.
        VexaGames::i18n::Lang::ResetInstance();
        auto& lang = VexaGames::i18n::Lang::Instance();
        EXPECT_EQ(lang.Language, c.language);
        EXPECT_EQ(lang.translate("Score"), c.score);
        EXPECT_EQ(lang.translate("no such key"), "no such key");
        ASSERT_FALSE(lang.LangNames.names.empty());
        EXPECT_EQ(lang.LangNames.names.front(), c.firstName);
    }
    // The last instance was built from facts that no longer apply, so it is dropped for the tests
    // that follow.
    VexaGames::i18n::Lang::ResetInstance();
}

}  // namespace
