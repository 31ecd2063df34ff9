// The game program reads the machine's clocks only through the runtime's time sources, so a
// headless run is on its simulated clock whatever code it runs. The development server, the
// economy tool, the benchmarks and the tests are not the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Judges one line of text by itself, with no memory of the line before, so a clock named in a
// comment or a string counts as a read too. The patterns are static, so they are compiled on the
// first call only.
bool ReadsAMachineClock(const std::string& line) {
    // The character class before time keeps out names that end in it and members reached through a
    // dot, an arrow or a scope: rt::Time::time() has "Time" before its last colons and does not
    // match. An unqualified time( needs an argument such as nullptr, 0 or &now, so a declaration
    // time() passes.
    static const std::vector<std::regex> reads = {
        std::regex(R"(\b(steady_clock|system_clock|high_resolution_clock|utc_clock|file_clock)\b)"),
        std::regex(R"((^|[^\w:.>])(std)?::time\s*\()"),
        std::regex(R"((^|[^\w:.>])time\s*\(\s*(nullptr|NULL|0|&\s*\w+)\s*\))"),
        std::regex(R"(\b(clock_gettime|gettimeofday|timespec_get|ftime)\s*\()"),
        std::regex(R"(\bstd::clock\s*\()"),
    };
    for (const std::regex& r : reads)
        if (std::regex_search(line, r)) return true;
    return false;
}

// Tries the rule on lines with known verdicts, so the scan below cannot pass merely because the
// patterns match nothing.
TEST(ClockReadsTest, TheRuleTellsAReadOfTheMachinesClockFromOurOwnTimeCalls) {
    struct Case {
        const char* line;
        bool read;
    };
    for (const Case& c : {
             Case{"auto t = std::chrono::steady_clock::now();", true},
             Case{"using Clock = std::chrono::system_clock;", true},
             Case{"std::time_t t = time(nullptr);", true},
             Case{"const auto t = std::time(nullptr);", true},
             Case{"::time(&now);", true},
             Case{"time(0)", true},
             Case{"clock_gettime(CLOCK_MONOTONIC, &ts);", true},
             Case{"gettimeofday(&tv, nullptr);", true},
             Case{"float t = rt::Time::time();", false},
             Case{"float Time::time() {", false},
             Case{"const double now = engine()->clock().Now();", false},
             Case{"std::int64_t now = rt::Calendar::NowMillis();", false},
             Case{"localtime_r(&seconds, &local);", false},
             Case{"static float time();", false},
         }) {
        EXPECT_EQ(ReadsAMachineClock(c.line), c.read) << c.line;
    }
}

TEST(ClockReadsTest, NoCodeOfTheGameReadsTheMachinesClockOutsideTheTimeSources) {
    const fs::path root = BRIMO_SOURCE_DIR;
    // Only files lying directly in this folder are exempt, because the scan compares each file's
    // parent path with it; a subfolder would be scanned.
    const fs::path timeSources = root / "runtime" / "time";
    std::vector<std::string> found;
    int files = 0;
    for (const char* folder : {"runtime", "sdk", "ui_framework", "config", "platform", "tracking",
                               "net", "red_packet", "ads", "game", "desktop"}) {
        // A renamed or missing folder fails here instead of dropping out of the scan unnoticed.
        ASSERT_TRUE(fs::is_directory(root / folder)) << folder;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const fs::path& file = entry.path();
            const std::string ext = file.extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            if (file.parent_path() == timeSources) continue;
            ++files;
            std::ifstream in(file);
            std::string line;
            // Counts from 1, so a finding reads path:line as editors number lines.
            for (int number = 1; std::getline(in, line); ++number)
                if (ReadsAMachineClock(line))
                    found.push_back(fs::relative(file, root).string() + ":" +
                                    std::to_string(number) + ": " + line);
        }
    }
    // With no file scanned the list of findings would be empty as well, and the test would prove
    // nothing.
    EXPECT_GT(files, 0);
    std::string all;
    for (const std::string& f : found) all += f + "\n";
    EXPECT_TRUE(found.empty()) << "read rt::WallClock or rt::Calendar instead:\n" << all;
}

}  // namespace
