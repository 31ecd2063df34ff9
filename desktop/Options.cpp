#include "desktop/Options.h"

#include <charconv>
#include <cmath>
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
  --frames N            headless: stop after N frames
  --fixed-dt S          headless: simulated seconds per frame, 0.0001 to 1 (default
                        0.016667)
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

template <class T>
bool ParseNumber(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool ParseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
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
            if (!ParseNumber(v, seed)) {
                r.error = "--seed needs a non-negative integer";
                break;
            }
            o.seed = seed;
        } else if (a == "--frames") {
            if (!value(v)) break;
            long n;
            if (!ParseNumber(v, n) || n < 0) {
                r.error = "--frames needs a non-negative integer";
                break;
            }
            o.frames = n;
        } else if (a == "--fixed-dt") {
            if (!value(v)) break;
            double s;
            if (!ParseDouble(v, s) || s < kMinFrameTime || s > kMaxFrameTime) {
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
        } else {
            r.error = "unknown option " + a;
            break;
        }
    }
    return r;
}

}  // namespace brimo
