/*
 * Turns the command line into an Options value or an error text, and supplies the usage text and
 * the default data directory. ParseOptions builds a table in which each option carries a callback
 * that checks its value, writes it straight into the result and returns a problem text, empty for
 * success. Rules that involve two options wait until the whole line has been read, so the order of
 * options does not matter. The first problem found is the one reported.
 */
#include "desktop/Options.h"
#include "cli/OptionParser.h"
#include "runtime/core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace brimo {

const char* UsageText() {
    // The ranges and defaults in this text are typed by hand: 0.0001 to 1, 0.016667, 20 minutes
    // and the clock start repeat values in Options.h, so a change there needs one here too.
    return R"(Usage: brimo [options]

Brimo Merge: drop balls, merge equal balls into the next level, reach the top level.
Runs in a window when a display is available, otherwise (or with --headless) without one
on a simulated clock, printing one JSON report line at the end.

Options (a value may not be empty):
  --headless            no window; simulated clock, deterministic for a given seed
  --data-dir DIR        settings database, logs and journals (default:
                        $XDG_DATA_HOME/brimo, or ~/.local/share/brimo)
  --lang cn|en          language instead of the device's
  --seed N              seed of the game's random draws (default: the script's seed,
                        else a random one)
  --frames N            headless: stop after N frames
  --fixed-dt S          headless: simulated seconds per frame, 0.0001 to 1 (default
                        0.016667)
  --clock-start TIME    headless: the simulated clock's start, as YYYY-MM-DDTHH:MM:SSZ
                        (default 2026-01-05T08:00:00Z); the game's calendar, its pacing
                        and time stamps follow it, and every request carries it as
                        X-Brimo-Clock (Unix milliseconds)
  --script FILE         headless: JSON play script (see README, "Play scripts")
  --draw-every-frame    headless: draw every frame off screen (normally only screenshots
                        are drawn)
  --screenshot FILE     write a PNG of the last frame to FILE
  --scene TEMPLATE      show a template asset instead of the game (e.g. Demo/MediaTest)
  --config-url URL      remote configuration address template instead of the built-in
                        one ({0}: app version, {1}: Unix milliseconds)
  --server-url URL      reward server base address instead of the configuration's
                        (e.g. http://127.0.0.1:8730/api/)
  --event-url URL       base address of the event server ("report/event" and
                        "report/login" below it) instead of the built-in one
  --error-url URL       base address of the error-report endpoint (+ "/MusicError")
                        instead of the built-in one
  --notifications desktop|journal
                        where due notifications go: the desktop's notification service
                        (the default in a window) or notifications.jsonl in the data
                        directory and the log (the default headless)
  --bot SEED            headless: a bot seeded with SEED plays (drops, opens red packets
                        through rewarded videos, taps bubbles, withdraws when it can);
                        prints one session line instead of the report
  --minutes M           with --bot: simulated minutes to play, above 0 (default 20)
  --bot-label NAME      with --bot: the session line's "economy"
  --bot-session N       with --bot: the session line's "session"
  --bot-shots DIR       with --bot: a PNG in DIR of the first time each moment comes
                        (packet, video, opened, form, submitted, game-over, win, ...)
  --verbose             print every log line on the terminal (normally only warnings
                        and errors; the data directory's brimo.log has them all)
  -h, --help            show this text
  --version             print the version

Environment:
  BRIMO_ASSETS          the assets folder (default: "assets" next to the program or up to
                        three folders above it)

Exit codes:
  0                     the run ended as asked
  1                     a script expectation or action failed, or the script was cut
                        short (its quit never came, or an action had not run)
  2                     bad usage, a bad script, or a missing or damaged asset the game
                        cannot run without; nothing ran
  130, 143              stopped by SIGINT or SIGTERM after the frame in progress (headless:
                        the report line is still printed)
)";
}

std::filesystem::path DefaultDataDir() {
    // A variable that is set but empty counts as unset. XDG_DATA_HOME=/data gives /data/brimo;
    // with neither variable usable the path starts at ".", the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "brimo";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "brimo";
}

namespace {

// YYYY-MM-DDTHH:MM:SSZ, as Unix milliseconds.
bool ParseUtcTime(const std::string& s, std::int64_t& ms) {
    int y, mo, d, h, mi, sec;
    char tail = 0;
    // The final %c matches only when a character follows the Z, which would raise the count to
    // seven; exactly six conversions are wanted. ms is written only at the end, so a refused time
    // leaves the caller's value alone.
    if (s.size() != 20 || std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%c", &y, &mo, &d, &h, &mi,
                                      &sec, &tail) != 6)
        return false;
    if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 59)
        return false;
    // Days from the civil date (proleptic Gregorian calendar).
    const int yy = y - (mo <= 2);
    // The calendar repeats every 400 years, so the year is split into a 400-year era and a year
    // from 0 to 399 within it. January and February belong to the year before: January 2026 has yy
    // 2025, era 5 and yoe 25.
    const int era = yy / 400;
    const int yoe = yy - era * 400;
    // Day of a year that starts on 1 March, which puts the leap day last, where it shifts no other
    // month. March to July add up to 153 days, and so do August to December, hence 153 over 5. For
    // 5 January: (153 * 10 + 2) / 5 + 5 - 1 = 310.
    const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 is what the same sum gives for 1970-01-01, so that day
    // becomes 0. For 2026-01-05, doe is 9125 + 6 - 0 + 310 = 9441, and 730485 + 9441 - 719468 =
    // 20458 days.
    const std::int64_t days = std::int64_t(era) * 146097 + doe - 719468;
    // The arithmetic is 64-bit because days is; milliseconds since 1970 do not fit 32 bits. 20458
    // days and 8 hours are 491000 hours, or 1767600000000 ms, the value of kDefaultClockStartMs.
    ms = ((days * 24 + h) * 60 + mi) * 60000LL + sec * 1000LL;
    return true;
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    using Kind = cli::Option::Kind;
    // These helpers build the table's callbacks. Each keeps a reference to its target field, so
    // the Options object must stay in place while the table is in use; the auto parameter lets one
    // helper serve both strings and paths.
    const auto text = [](auto& out) {
        return [&out](const std::string& v) {
            out = v;
            return std::string();
        };
    };
    const auto flag = [](bool& out, bool value = true) {
        return [&out, value](const std::string&) {
            out = value;
            return std::string();
        };
    };
    const auto oneOf = [](std::string& out, std::vector<std::string> allowed, std::string problem) {
        // The allowed words and the problem text are captured by copy, because the callback runs
        // after oneOf has returned.
        return [&out, allowed, problem](const std::string& v) {
            if (std::find(allowed.begin(), allowed.end(), v) == allowed.end()) return problem;
            out = v;
            return std::string();
        };
    };
    const auto whole = [](auto& out, std::string problem) {
        return [&out, problem](const std::string& v) {
            using Number = std::remove_reference_t<decltype(*out)>;
            // Number is the type inside the optional, so the parse is limited to what the field
            // can hold. The field is set only after the checks pass and otherwise stays without a
            // value.
            Number n{};
            if (!rt::ParseWholeNumber(v, n)) return problem;
            // Signed fields such as frames need their own test for negatives, so "--frames -5" is
            // refused here; for unsigned types the comparison would be pointless and is compiled
            // out.
            if constexpr (std::is_signed_v<Number>)
                if (n < 0) return problem;
            out = n;
            return std::string();
        };
    };
    bool scriptGiven = false;
    // Names of the bot-only options in the order they were given. They are collected rather than
    // judged at once, because --bot may come later, as in "--minutes 5 --bot 1".
    std::vector<std::string> botOnly;
    const auto forBot = [&botOnly](const char* name, auto take) {
        return [&botOnly, name, take](const std::string& v) {
            botOnly.push_back(name);
            return take(v);
        };
    };
    const std::vector<cli::Option> table = {
        {"help", 'h', Kind::Flag, flag(o.help)},
        {"version", 0, Kind::Flag, flag(o.version)},
        {"verbose", 0, Kind::Flag, flag(o.verbose)},
        {"headless", 0, Kind::Flag, flag(o.headless)},
        {"draw-every-frame", 0, Kind::Flag, flag(o.drawEveryFrame)},
        {"data-dir", 0, Kind::Value, text(o.dataDir)},
        {"lang", 0, Kind::Value, oneOf(o.lang, {"cn", "en"}, "--lang must be cn or en")},
        {"seed", 0, Kind::Value, whole(o.seed, "--seed needs a non-negative integer")},
        {"frames", 0, Kind::Value, whole(o.frames, "--frames needs a non-negative integer")},
        {"fixed-dt", 0, Kind::Value,
         [&o](const std::string& v) {
             double s;
             // s has no value until the parse succeeds, so the parse has to stay first in the
             // condition. The limits are constants but the message spells them out; keep the two
             // in step.
             if (!rt::ParseFiniteNumber(v, s) || s < kMinFrameTime || s > kMaxFrameTime)
                 return std::string("--fixed-dt needs seconds from 0.0001 to 1");
             o.frameTime = s;
             return std::string();
         }},
        {"script", 0, Kind::Value,
         [&](const std::string& v) {
             // Remembered apart from the path, so that the clash with --bot is judged by whether
             // the option was given.
             scriptGiven = true;
             o.script = v;
             return std::string();
         }},
        {"screenshot", 0, Kind::Value, text(o.screenshot)},
        {"scene", 0, Kind::Value, text(o.scene)},
        {"config-url", 0, Kind::Value, text(o.configUrl)},
        {"server-url", 0, Kind::Value, text(o.serverUrl)},
        {"event-url", 0, Kind::Value, text(o.eventUrl)},
        {"error-url", 0, Kind::Value, text(o.errorUrl)},
        {"notifications", 0, Kind::Value,
         oneOf(o.notifications, {"desktop", "journal"},
               "--notifications must be desktop or journal")},
        {"bot", 0, Kind::Value, whole(o.bot, "--bot needs a non-negative integer seed")},
        {"minutes", 0, Kind::Value,
         forBot("--minutes",
                [&o](const std::string& v) {
                    double m;
                    // Zero is refused while the upper limit itself is accepted: kMaxBotMinutes is
                    // 7 * 24 * 60 = 10080, the number written out in the message.
                    if (!rt::ParseFiniteNumber(v, m) || m <= 0 || m > kMaxBotMinutes)
                        return std::string(
                            "--minutes needs minutes above 0, at "
                            "most 10080");
                    o.botMinutes = m;
                    return std::string();
                })},
        {"clock-start", 0, Kind::Value,
         [&o](const std::string& v) {
             return ParseUtcTime(v, o.clockStartMs)
                        ? std::string()
                        : std::string("--clock-start needs a time such as 2026-01-05T08:00:00Z");
         }},
        {"bot-label", 0, Kind::Value, forBot("--bot-label", text(o.botLabel))},
        {"bot-shots", 0, Kind::Value, forBot("--bot-shots", text(o.botShots))},
        {"bot-session", 0, Kind::Value,
         forBot("--bot-session",
                whole(o.botSession, "--bot-session needs a non-negative integer"))},
    };
    // The callbacks fill o through their references, so parsed is needed only for its error and
    // for the operands left over.
    const cli::Parsed parsed = cli::Parse(args, table);
    r.error = parsed.error;
    // Each later check runs only while the error is still empty, so it cannot overwrite an earlier
    // and more specific message.
    if (r.error.empty() && !parsed.operands.empty())
        r.error = "unexpected argument " + parsed.operands.front();
    // o.bot is an optional, so this asks whether --bot was given, not whether its seed is nonzero:
    // "--bot 0" counts. With "--minutes 5" alone the error is "--minutes needs --bot".
    if (r.error.empty() && !o.bot && !botOnly.empty()) r.error = botOnly.front() + " needs --bot";
    if (r.error.empty() && o.bot && scriptGiven) r.error = "--bot and --script exclude each other";
    return r;
}

}  // namespace brimo
