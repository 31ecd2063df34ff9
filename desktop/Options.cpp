#include "desktop/Options.h"
#include "runtime/core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace brimo {

const char* UsageText() {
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
  --frames N            stop after N frames (in a window too)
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
  --record FILE         write what the run takes from outside (seed, clock, input, HTTP
                        answers, ad decisions, device facts, settings) to FILE; a window
                        run always records, by default to session.brimorec in the data
                        directory (see README, "Recording and replay")
  --replay FILE         play a recording back, without a network; a window or headless as
                        for any run; other options come from the recording, except
                        --headless, --data-dir (a new or empty folder; default: a
                        temporary one), --frames, --screenshot, --draw-every-frame
  --replay-check        with --replay: compare the game's state every simulated second
                        with the recording's digests and name the first frame that
                        differs (exit code 3)
  --bug-report DIR      bug-report bundles go to DIR: one when the run ends, and one each
                        time F12 is pressed in the window (default for F12: bug-reports in
                        the data directory)
  -h, --help            show this text

Environment:
  BRIMO_ASSETS          the assets folder (default: "assets" next to the program or up to
                        three folders above it)

Exit codes:
  0                     the run ended as asked
  1                     a script expectation or action failed, or the script was cut
                        short (its quit never came, or an action had not run)
  2                     bad usage, a bad script, or a missing or damaged asset the game
                        cannot run without; nothing ran
  3                     --replay-check: the replay's state differed from the recording's
  130, 143              stopped by SIGINT or SIGTERM after the frame in progress (headless:
                        the report line is still printed)
)";
}

std::filesystem::path DefaultDataDir() {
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
    if (s.size() != 20 || std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ%c", &y, &mo, &d, &h, &mi,
                                      &sec, &tail) != 6)
        return false;
    if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 59)
        return false;
    // Days from the civil date (proleptic Gregorian calendar).
    const int yy = y - (mo <= 2);
    const int era = yy / 400;
    const int yoe = yy - era * 400;
    const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = std::int64_t(era) * 146097 + doe - 719468;
    ms = ((days * 24 + h) * 60 + mi) * 60000LL + sec * 1000LL;
    return true;
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            // An empty value would silently mean "the default"; say so instead.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "-h" || a == "--help") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--draw-every-frame") {
            o.drawEveryFrame = true;
        } else if (a == "--data-dir") {
            if (!value(v)) break;
            o.dataDir = v;
        } else if (a == "--lang") {
            if (!value(v)) break;
            if (v != "cn" && v != "en") {
                r.error = "--lang must be cn or en";
                break;
            }
            o.lang = v;
        } else if (a == "--seed") {
            if (!value(v)) break;
            std::uint64_t seed;
            if (!rt::ParseWholeNumber(v, seed)) {
                r.error = "--seed needs a non-negative integer";
                break;
            }
            o.seed = seed;
        } else if (a == "--frames") {
            if (!value(v)) break;
            long n;
            if (!rt::ParseWholeNumber(v, n) || n < 0) {
                r.error = "--frames needs a non-negative integer";
                break;
            }
            o.frames = n;
        } else if (a == "--fixed-dt") {
            if (!value(v)) break;
            double s;
            if (!rt::ParseFiniteNumber(v, s) || s < kMinFrameTime || s > kMaxFrameTime) {
                r.error = "--fixed-dt needs seconds from 0.0001 to 1";
                break;
            }
            o.frameTime = s;
        } else if (a == "--script") {
            if (!value(v)) break;
            o.script = v;
        } else if (a == "--screenshot") {
            if (!value(v)) break;
            o.screenshot = v;
        } else if (a == "--scene") {
            if (!value(v)) break;
            o.scene = v;
        } else if (a == "--config-url") {
            if (!value(v)) break;
            o.configUrl = v;
        } else if (a == "--server-url") {
            if (!value(v)) break;
            o.serverUrl = v;
        } else if (a == "--event-url") {
            if (!value(v)) break;
            o.eventUrl = v;
        } else if (a == "--error-url") {
            if (!value(v)) break;
            o.errorUrl = v;
        } else if (a == "--notifications") {
            if (!value(v)) break;
            if (v != "desktop" && v != "journal") {
                r.error = "--notifications must be desktop or journal";
                break;
            }
            o.notifications = v;
        } else if (a == "--bot") {
            if (!value(v)) break;
            std::uint64_t seed;
            if (!rt::ParseWholeNumber(v, seed)) {
                r.error = "--bot needs a non-negative integer seed";
                break;
            }
            o.bot = seed;
        } else if (a == "--minutes") {
            if (!value(v)) break;
            double m;
            if (!rt::ParseFiniteNumber(v, m) || m <= 0 || m > kMaxBotMinutes) {
                r.error = "--minutes needs minutes above 0, at most 10080";
                break;
            }
            o.botMinutes = m;
        } else if (a == "--clock-start") {
            if (!value(v)) break;
            if (!ParseUtcTime(v, o.clockStartMs)) {
                r.error = "--clock-start needs a time such as 2026-01-05T08:00:00Z";
                break;
            }
        } else if (a == "--bot-label") {
            if (!value(v)) break;
            o.botLabel = v;
        } else if (a == "--bot-shots") {
            if (!value(v)) break;
            o.botShots = v;
        } else if (a == "--record") {
            if (!value(v)) break;
            o.record = v;
        } else if (a == "--replay") {
            if (!value(v)) break;
            o.replay = v;
        } else if (a == "--replay-check") {
            o.replayCheck = true;
        } else if (a == "--bug-report") {
            if (!value(v)) break;
            o.bugReport = v;
        } else if (a == "--bot-session") {
            if (!value(v)) break;
            long n;
            if (!rt::ParseWholeNumber(v, n) || n < 0) {
                r.error = "--bot-session needs a non-negative integer";
                break;
            }
            o.botSession = n;
        } else {
            r.error = "unknown option " + a;
            break;
        }
    }
    if (r.error.empty() && !o.bot) {
        for (const char* only :
             {"--minutes", "--bot-label", "--bot-session", "--bot-shots"})
            if (std::find(args.begin(), args.end(), only) != args.end()) {
                r.error = std::string(only) + " needs --bot";
                break;
            }
    }
    if (r.error.empty() && o.bot && !o.script.empty())
        r.error = "--bot and --script exclude each other";
    if (r.error.empty() && o.replayCheck && o.replay.empty()) r.error = "--replay-check needs --replay";
    if (r.error.empty() && !o.replay.empty()) {
        // What the run plays comes from the recording.
        for (const char* taken :
             {"--record", "--script", "--bot", "--seed", "--lang", "--fixed-dt", "--clock-start",
              "--scene", "--config-url", "--server-url", "--event-url", "--error-url",
              "--notifications", "--minutes", "--bot-label", "--bot-session", "--bot-shots",
              "--bug-report"})
            if (std::find(args.begin(), args.end(), taken) != args.end()) {
                r.error = std::string(taken) + " cannot go with --replay: the recording says it";
                break;
            }
    }
    return r;
}

}  // namespace brimo
