#include "devserver/CommandLine.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#ifndef BRIMO_DEVSERVER_CONFIG_DIR
#define BRIMO_DEVSERVER_CONFIG_DIR "assets/Configs/GameConfig"
#endif

namespace brimo::devserver {

namespace {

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

std::filesystem::path CommandLine::defaultDbPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "brimo" / "devserver.db";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "brimo" / "devserver.db";
    return "devserver.db";
}

std::filesystem::path CommandLine::defaultConfigDir() {
    return BRIMO_DEVSERVER_CONFIG_DIR;
}

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine cl;
    cl.options.dbPath = defaultDbPath();
    cl.options.configDir = defaultConfigDir();
    std::string economyFile;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(flag + " needs a value");
            return args[++i];
        };
        if (flag == "--help" || flag == "-h") {
            cl.help = true;
        } else if (flag == "--print-economy") {
            cl.printEconomy = true;
        } else if (flag == "--port") {
            cl.options.port = number<int>(flag, value(), 0, 65535);
        } else if (flag == "--db") {
            cl.options.dbPath = value();
        } else if (flag == "--config-dir") {
            cl.options.configDir = value();
        } else if (flag == "--economy") {
            economyFile = value();
        } else if (flag == "--seed") {
            cl.options.seed = number<std::uint64_t>(flag, value(), 0, UINT64_MAX);
            cl.seedGiven = true;
        } else if (flag == "--client-clock") {
            cl.options.clientClock = true;
        } else if (flag == "--fault") {
            cl.options.faults.push_back(FaultSwitches::parse(value()));
        } else {
            throw std::invalid_argument("unknown option \"" + flag + "\" (see --help)");
        }
    }
    if (!economyFile.empty()) cl.options.economy = EconomyConfig::fromFile(economyFile);
    return cl;
}

std::string CommandLine::usage() {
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
           "                    (default " BRIMO_DEVSERVER_CONFIG_DIR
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
           "\n"
           "Paths: POST /api/login/v2, /api/look/ad/v2, /api/cash/v2, /api/cash/trigger/v2,\n"
           "/api/cash/record/v2, /api/gold/list, /api/bubble/receive, /api/gold/cash (headers\n"
           "gamePackage and deviceudid required); GET /config/<lang>/GameConfig.json;\n"
           "POST /report/event, /report/login, /MusicError; loopback-only GET /admin/players,\n"
           "/admin/withdrawals, /admin/events[?kind=event|login|error&limit=N&before=ID],\n"
           "/admin/faults"
           " and POST /admin/fault. Stop with Ctrl-C (SIGINT) or SIGTERM.\n";
}

}  // namespace brimo::devserver
