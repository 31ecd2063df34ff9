#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brimo {

/// The range --fixed-dt accepts: a finite step keeps frame counts of script times in range.
inline constexpr double kMinFrameTime = 1e-4;
inline constexpr double kMaxFrameTime = 1.0;

/// What the command line asked for. Parsing never exits the process; main decides.
struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool verbose = false;           // every log line on the terminal, not only warnings and errors
    std::filesystem::path dataDir;  // empty: the default data directory
    std::string lang;               // "cn", "en" or empty for the device language
    std::optional<std::uint64_t> seed;
    std::optional<long> frames;
    double frameTime = 1.0 / 60.0;  // simulated seconds per headless frame
    bool drawEveryFrame = false;    // headless: draw every frame, not only for screenshots
    std::filesystem::path script;
    std::filesystem::path screenshot;
    std::string scene;  // a template to show instead of the game, e.g. "Demo/MediaTest"
    std::string configUrl;
    std::string serverUrl;  // reward server base address instead of the configured ones
    std::string eventUrl;  // the maker's event server instead of the build configuration's
    std::string errorUrl;  // the error-collection endpoint instead of the build configuration's
    std::string notifications;  // "desktop", "journal" or empty: desktop in a window

    // Bot mode: a seeded bot plays for `botMinutes` simulated minutes and one session line is
    // printed instead of the report.
    std::optional<std::uint64_t> bot;
    double botMinutes = 20;
    /// Unix milliseconds of simulated time 0: the game's calendar and the servers' clock header.
    std::int64_t clockStartMs = kDefaultClockStartMs;
    std::string botLabel;            // "economy" of the session line, when given
    std::optional<long> botSession;  // "session" of the session line, when given
    std::filesystem::path botShots;  // a picture of the first time each moment happens

    // Recording and replay: what the run takes from outside goes to `record` (a window run
    // always records, by default into the data directory); `replay` plays such a file back.
    std::filesystem::path record;
    std::filesystem::path replay;
    bool replayCheck = false;  // compare the replay's state with the recording's digests
    std::filesystem::path bugReport;  // where the bug-report bundles go

    /// 2026-01-05T08:00:00Z.
    static constexpr std::int64_t kDefaultClockStartMs = 1767600000000;
};

/// The longest bot session: a week of simulated play.
inline constexpr double kMaxBotMinutes = 7 * 24 * 60;

struct ParseResult {
    Options options;
    std::string error;  // non-empty: bad usage, exit code 2
};

ParseResult ParseOptions(const std::vector<std::string>& args);
const char* UsageText();

/// $XDG_DATA_HOME/brimo, or ~/.local/share/brimo when unset.
std::filesystem::path DefaultDataDir();

}  // namespace brimo
