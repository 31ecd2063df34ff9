/*
 * Exercises the analytics journal end to end: calls go in through Write or through the vendor
 * clients, and the journal file is read back to see what reached the disk. The first test checks
 * that concurrent writers leave one parseable JSON object per line. The second installs the
 * desktop clients over a shared journal, sends personal data through them and checks both the raw
 * text and the parsed lines. Those clients are process-wide, so the test removes them before it
 * reads the file.
 */
#include "desktop/AnalyticsJournal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "sdk/AppsFlyer.h"
#include "sdk/TalkingData.h"
#include "tests/support/TempDir.h"

namespace {

using brimo::AnalyticsJournal;
using Json = nlohmann::ordered_json;

// Json::parse throws on a line that is not complete JSON, so merely reading the file checks that
// no two writes were interleaved.
std::vector<Json> Lines(const std::filesystem::path& file) {
    std::vector<Json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
}

TEST(AnalyticsJournalTest, OneWholeLinePerCallEvenFromManyThreads) {
    brimo::test::TempDir dir;
    AnalyticsJournal journal(dir.path());
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&journal, t] {
            for (int i = 0; i < 200; ++i)
                journal.Write("TalkingData", "OnEvent",
                              {{"eventId", "e" + std::to_string(t)},
                               {"n", i},
                               {"padding", std::string(300, 'p')}});
        });
    for (auto& w : writers) w.join();
    const auto lines = Lines(journal.File());  // throws on a torn line
    ASSERT_EQ(lines.size(), 800u);
    EXPECT_EQ(lines[0]["vendor"], "TalkingData");
    EXPECT_EQ(lines[0]["operation"], "OnEvent");
    EXPECT_TRUE(lines[0]["arguments"].contains("eventId"));
}

TEST(AnalyticsJournalTest, KeysAreMaskedAndPayoutDetailsNeverWritten) {
    brimo::test::TempDir dir;
    auto journal = std::make_shared<AnalyticsJournal>(dir.path());
    brimo::InstallDesktopAnalyticsClients(journal);
    sdk::TalkingData::Client()->SessionStarted("td-secret-key", "desktop");
    sdk::TalkingData::Client()->OnEvent(
        "cashOut", "UserA",
        {{"aliPayAccount", "z@example.com"}, {"phoneNumber", "13812345678"}, {"cashNum", "1"}});
    // An absent value is not a secret: position must come out as JSON null, while realName, which
    // has a value, is masked.
    sdk::AppsFlyer::Values values = {{"realName", "张三"}, {"position", std::nullopt}};
    sdk::AppsFlyer::Client()->trackRichEvent("cashOut", &values);
    sdk::AppsFlyer::Client()->trackRichEvent("Vexa_BannerShow", nullptr);
    journal->Write("ThinkingData", "track",
                   {{"properties", AnalyticsJournal::Embedded(
                                       R"({"form":{"name":"李四","account":"x"},"amount":1})")}});
    sdk::TalkingData::SetClient(nullptr);
    sdk::AppsFlyer::SetClient(nullptr);

    // The raw text is searched first, because a secret could sit in a field that the comparisons
    // below do not look at.
    std::ifstream in(journal->File());
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* secret : {"td-secret-key", "z@example.com", "13812345678", "张三", "李四"})
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;

    const auto lines = Lines(journal->File());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["arguments"], Json({{"appKey", "set"}, {"channelId", "desktop"}}));
    EXPECT_EQ(
        lines[1]["arguments"]["parameters"],
        Json({{"aliPayAccount", "[redacted]"}, {"phoneNumber", "[redacted]"}, {"cashNum", "1"}}));
    EXPECT_EQ(lines[2]["arguments"]["eventValues"],
              Json({{"realName", "[redacted]"}, {"position", nullptr}}));
    EXPECT_TRUE(lines[3]["arguments"]["eventValues"].is_null());
    EXPECT_EQ(lines[4]["arguments"]["properties"],
              Json({{"form", {{"name", "[redacted]"}, {"account", "[redacted]"}}}, {"amount", 1}}));
}

}  // namespace
