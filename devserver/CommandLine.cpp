/*
 * Turns the server's arguments into a CommandLine, and throws std::invalid_argument when they do
 * not parse. parse first fills in the default paths, then lets a table of options write over them
 * through closures, and reads the economy file last. The help, version and print-economy switches
 * are only recorded here; acting on them is left to the caller. usage describes the same options
 * by hand, so a change to the table has to be repeated there.
 */
#include "devserver/CommandLine.h"

#include "cli/OptionParser.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#ifndef BRIMO_DEVSERVER_CONFIG_DIR
// A relative fallback, resolved against the working directory; the build can define another
// folder.
#define BRIMO_DEVSERVER_CONFIG_DIR "assets/Configs/GameConfig"
#endif

namespace brimo::devserver {

namespace {

// Reads the complete text as a decimal number between min and max, both included. from_chars takes
// no leading space or plus sign and, for unsigned types, no minus; the ptr test refuses a tail, as
// in 80x. For --port, 70000 fits an int but exceeds 65535, so it is refused too.
template <class T>
T number(const std::string& flag, const std::string& text, T min, T max) {
    T value{};
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < min || value > max)
        throw std::invalid_argument(flag + ": bad value \"" + text + "\"");
    return value;
}

}  // namespace

// A variable that is set but empty counts as unset. With neither variable the file lands in the
// working directory.
std::filesystem::path CommandLine::defaultDbPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "brimo" / "devserver.db";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "brimo" / "devserver.db";
    return "devserver.db";
}

std::filesystem::path CommandLine::defaultConfigDir() {
    // Installed, the documents are in the prefix's data folder, beside the game's assets.
    std::error_code ec;
    // Linux's link to the running program. For /usr/bin/brimo-devserver the two parent steps give
    // /usr, and /usr/share/brimo/assets/Configs/GameConfig is used if it is a folder. The
    // error_code overloads lead to the fallback below where the others would throw.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto installed =
            self.parent_path().parent_path() / "share/brimo/assets/Configs/GameConfig";
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return BRIMO_DEVSERVER_CONFIG_DIR;
}

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine cl;
    cl.options.dbPath = defaultDbPath();
    cl.options.configDir = defaultConfigDir();
    std::string economyFile;
    using Kind = cli::Option::Kind;
    // Each option's reading throws its own message; the table only routes the values.
    const auto set = [](auto& out, auto convert) {
        // out is captured by reference, so cl and economyFile must stay alive until cli::Parse has
        // run the closures. The returned text is always empty, since a bad value leaves by
        // exception.
        return [&out, convert](const std::string& v) {
            out = convert(v);
            return std::string();
        };
    };
    // Ignores the option's text, because a flag's presence is its value.
    const auto as = [](auto value) { return [value](const std::string&) { return value; }; };
    const auto text = [](const std::string& v) { return v; };
    const std::vector<cli::Option> table = {
        {"help", 'h', Kind::Flag, set(cl.help, as(true))},
        {"version", 0, Kind::Flag, set(cl.version, as(true))},
        {"print-economy", 0, Kind::Flag, set(cl.printEconomy, as(true))},
        {"client-clock", 0, Kind::Flag, set(cl.options.clientClock, as(true))},
        {"port", 0, Kind::Value,
         set(cl.options.port,
             [](const std::string& v) { return number<int>("--port", v, 0, 65535); })},
        {"db", 0, Kind::Value, set(cl.options.dbPath, text)},
        {"config-dir", 0, Kind::Value, set(cl.options.configDir, text)},
        {"economy", 0, Kind::Value, set(economyFile, text)},
        {"seed", 0, Kind::Value,
         [&cl](const std::string& v) {
             cl.options.seed = number<std::uint64_t>("--seed", v, 0, UINT64_MAX);
             // Tells a given seed from the default, which the number cannot do: every 64-bit
             // value, 0 included, is accepted.
             cl.seedGiven = true;
             return std::string();
         }},
        {"fault", 0, Kind::Value,
         [&cl](const std::string& v) {
             // Appends, so repeated faults add up, while the other valued options overwrite what
             // was there.
             cl.options.faults.push_back(FaultSwitches::parse(v));
             return std::string();
         }},
    };
    const cli::Parsed parsed = cli::Parse(args, table);
    if (!parsed.error.empty()) throw std::invalid_argument(parsed.error);
    if (!parsed.operands.empty())
        throw std::invalid_argument("unexpected argument " + parsed.operands.front());
    // Read once the whole line has been accepted, so a bad argument is reported before the file is
    // opened, and of several --economy options the last one counts.
    if (!economyFile.empty()) cl.options.economy = EconomyConfig::fromFile(economyFile);
    return cl;
}

std::string CommandLine::usage() {
    // The configuration folder is looked up while the text is built, so it names the one this
    // installation would use. The other defaults are fixed text and must be kept in step with the
    // code.
    return "Usage: brimo-devserver [options]\n"
           "\n"
           "Local reward server, remote-configuration server and event/error collector for\n"
           "Brimo Merge, on 127.0.0.1.\n"
           "\n"
           "Options:\n"
           "  --port N          port to listen on (default 8730; 0 picks a free one and prints "
           "it)\n"
           "  --db FILE         SQLite database (default $XDG_DATA_HOME/brimo/devserver.db,\n"
           "                    ~/.local/share/brimo/devserver.db when XDG_DATA_HOME is unset)\n"
           "  --config-dir DIR  folder of GameConfig_<lang>.json / GameConfig.json\n"
           "                    (default " +
           defaultConfigDir().string() +
           ")\n"
           "  --economy FILE    JSON file overriding economy settings (see --print-economy)\n"
           "  --print-economy   print the economy settings in force as JSON and exit\n"
           "  --seed N          seed of the economy's random draws (default: random, printed);\n"
           "                    each player's draws depend only on the seed, its device id and\n"
           "                    its own earlier draws, not on other players' requests\n"
           "  --client-clock    simulation aid: a request's X-Brimo-Clock header (Unix\n"
           "                    milliseconds, 1-16 digits; else 400) is its time for every rule\n"
           "                    (packet interval, gold pacing, bubble day, stored times); real\n"
           "                    time without the header. Ignored without this option\n"
           "  --fault PATH=KIND:COUNT[:DELAY_MS]\n"
           "                    answer the next COUNT requests on PATH with a fault; KIND is\n"
           "                    delay, http500, empty, malformed or tips; DELAY_MS (default 1000)\n"
           "                    is the wait of a delay. Repeatable. Example:\n"
           "                    --fault /api/cash/v2=http500:2\n"
           "  -h, --help        show this text and exit\n"
           "  --version         print the version and exit\n"
           "\n"
           "Paths: POST /api/login/v2, /api/look/ad/v2, /api/cash/v2, /api/cash/trigger/v2,\n"
           "/api/cash/record/v2, /api/gold/list, /api/bubble/receive, /api/gold/cash (headers\n"
           "gamePackage and deviceudid required); GET /config/<lang>/GameConfig.json;\n"
           "POST /report/event, /report/login, /MusicError; loopback-only GET /admin/players,\n"
           "/admin/withdrawals, /admin/events[?kind=event|login|error&limit=N], /admin/faults\n"
           "and POST /admin/fault; GET /version names the server. Stop with Ctrl-C (SIGINT) or "
           "SIGTERM.\n";
}

}  // namespace brimo::devserver
