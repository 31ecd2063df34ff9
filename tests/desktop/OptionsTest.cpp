/*
 * Pins down how command-line words become an Options value and which combinations are refused.
 * ParseOptions returns the options together with an error text, and an empty text means success,
 * so the tests check the error before they read a field. The cases cover single values, options
 * that need or exclude one another, and the bot and replay modes. The last test covers the default
 * data directory, which depends on environment variables of the whole process and therefore has to
 * restore them.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop/Options.h"

namespace {

// The flags that take no value stand first and last in the list. If --headless took a value it
// would swallow --data-dir, and --draw-every-frame would run out of arguments.
TEST(OptionsTest, ParsesEveryOption) {
    auto r = brimo::ParseOptions({"--headless",
                                  "--data-dir",
                                  "/tmp/x",
                                  "--lang",
                                  "en",
                                  "--seed",
                                  "42",
                                  "--frames",
                                  "120",
                                  "--fixed-dt",
                                  "0.02",
                                  "--script",
                                  "s.json",
                                  "--screenshot",
                                  "o.png",
                                  "--config-url",
                                  "http://c",
                                  "--server-url",
                                  "http://s/api/",
                                  "--scene",
                                  "Demo/MediaTest",
                                  "--draw-every-frame"});
    ASSERT_EQ(r.error, "");
    const auto& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.lang, "en");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.frames, 120);
    EXPECT_DOUBLE_EQ(o.frameTime, 0.02);
    EXPECT_EQ(o.script, "s.json");
    EXPECT_EQ(o.screenshot, "o.png");
    EXPECT_EQ(o.configUrl, "http://c");
    EXPECT_EQ(o.serverUrl, "http://s/api/");
    EXPECT_EQ(o.scene, "Demo/MediaTest");
    EXPECT_TRUE(o.drawEveryFrame);
}

// A refused command line comes back as a non-empty error in the result, which lets one process try
// all the cases in turn.
TEST(OptionsTest, BadUsageIsAnErrorNotAnExit) {
    // Each entry should break one rule only, or it could pass for the wrong reason. That is why
    // the bad --minutes and --clock-start values come with a valid --bot 1, while --minutes 5
    // alone tests the missing bot. "1x" catches a parser that stops at the first non-digit and
    // accepts 1.
    const std::vector<std::vector<std::string>> cases = {
        {"--frames"},
        {"--frames", "-1"},
        {"--frames", "1x"},
        {"--seed", "abc"},
        {"--lang", "fr"},
        {"--fixed-dt", "0"},
        {"--fixed-dt", "2"},
        {"--fixed-dt", "nan"},
        {"--fixed-dt", "inf"},
        {"--fixed-dt", "1e-300"},  // a frame count of any script time would overflow
        {"--bogus"},
        // An empty value would quietly mean the default.
        {"--data-dir", ""},
        {"--script", ""},
        {"--screenshot", ""},
        {"--scene", ""},
        {"--config-url", ""},
        {"--bot", "-3"},
        {"--bot", "1", "--minutes", "0"},
        {"--bot", "1", "--minutes", "20000"},
        {"--bot", "1", "--clock-start", "2026-01-05"},
        {"--bot", "1", "--clock-start", "2026-13-05T08:00:00Z"},
        {"--bot", "1", "--bot-session", "-1"},
        {"--bot", "1", "--script", "s.json"},
        {"--minutes", "5"},  // only with a bot
        {"--bot-label", "x"},
        {"--record", ""},
        {"--replay-check"},  // only with a replay
        {"--replay", "r.brimorec", "--seed", "3"},  // what the recording says
        {"--replay", "r.brimorec", "--script", "s.json"},
        {"--replay", "r.brimorec", "--record", "again.brimorec"},
        {"--replay", "r.brimorec", "--server-url", "http://s/api/"},
        {"--bug-report", ""},
    };
    // Only the presence of an error is checked, not its wording. EXPECT lets the loop go on after
    // a failure, and the first two arguments are printed to identify the case.
    for (const auto& args : cases)
        EXPECT_NE(brimo::ParseOptions(args).error, "")
            << args[0] << " " << (args.size() > 1 ? args[1] : "");
}

TEST(OptionsTest, RecordingAndReplayOptions) {
    auto r = brimo::ParseOptions({"--record", "r.brimorec", "--bug-report", "bugs"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.record, "r.brimorec");
    EXPECT_EQ(r.options.bugReport, "bugs");
    // A replay takes the options of how it is shown and where it runs.
    r = brimo::ParseOptions({"--replay", "r.brimorec", "--replay-check", "--headless",
                             "--data-dir", "/tmp/x", "--frames", "10", "--screenshot", "o.png"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.replay, "r.brimorec");
    EXPECT_TRUE(r.options.replayCheck);
}

TEST(OptionsTest, BotSessionOptions) {
    const brimo::ParseResult r = brimo::ParseOptions(
        {"--bot", "42", "--minutes", "2.5", "--clock-start", "2026-03-01T12:30:05Z", "--bot-label",
         "generous", "--bot-session", "7"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.bot, 42u);
    EXPECT_DOUBLE_EQ(r.options.botMinutes, 2.5);
    // Milliseconds since 1970 in UTC: 2026 begins at 1767225600 s, 59 days add 5097600 s and
    // 12:30:05 adds 45005 s, which gives 1772368205 s.
    EXPECT_EQ(r.options.clockStartMs, 1772368205000);  // date -d 2026-03-01T12:30:05Z +%s
    EXPECT_EQ(r.options.botLabel, "generous");
    EXPECT_EQ(r.options.botSession, 7);
    EXPECT_EQ(brimo::ParseOptions({"--bot", "1"}).options.clockStartMs,
              brimo::Options::kDefaultClockStartMs);
    // Every headless run has the simulated clock, the bot's or not.
    const brimo::ParseResult script =
        brimo::ParseOptions({"--headless", "--clock-start", "2026-03-01T12:30:05Z"});
    ASSERT_EQ(script.error, "");
    EXPECT_EQ(script.options.clockStartMs, 1772368205000);
}

// XDG_DATA_HOME wins when it is set, and without it the path is built from HOME. The environment
// belongs to the whole process, so the earlier values are put back at the end.
TEST(OptionsTest, DataDirFollowsXdg) {
    // Copied into a string because a later setenv or unsetenv may invalidate the pointer from
    // getenv. The null check is needed since a std::string must not be built from a null pointer.
    std::string saved = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(brimo::DefaultDataDir(), "/data/xdg/brimo");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(brimo::DefaultDataDir(), "/home/u/.local/share/brimo");
    // The variable is unset at this point, so only a non-empty earlier value has to be written
    // back.
    if (!saved.empty()) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
}

}  // namespace
