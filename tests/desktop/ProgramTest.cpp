// Runs the brimo program in a child process, with a temporary data directory and a copy of
// the assets where a case damages them. The configuration address is a closed port, so no
// server of the machine is ever asked.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "tests/support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using brimo::test::TempDir;

constexpr const char* kClosedPort = "http://127.0.0.1:1/config";

struct Outcome {
    int code = -1;  // the exit status
    std::string out, err;
};

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the program headless on `data` with `args`; `env` overrides variables ("" removes
// one). `whileRunning` gets the child's id before the run is awaited.
Outcome RunProgram(const fs::path& data, std::vector<std::string> args,
                   const std::map<std::string, std::string>& env = {},
                   const std::function<void(pid_t)>& whileRunning = {}, bool headless = true) {
    std::vector<std::string> argv = {
        BRIMO_PROGRAM,  "--headless",          "--data-dir",   data.string(),
        "--config-url", kClosedPort,           "--server-url", "http://127.0.0.1:1/api/",
        "--event-url",  "http://127.0.0.1:1/", "--error-url",  "http://127.0.0.1:1"};
    if (!headless) argv.erase(argv.begin() + 1);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (!env.contains(entry.substr(0, entry.find('=')))) envs.push_back(entry);
    }
    for (const auto& [key, value] : env)
        if (!value.empty()) envs.push_back(key + "=" + value);
    std::vector<char*> cargv, cenv;
    for (auto& a : argv) cargv.push_back(a.data());
    for (auto& e : envs) cenv.push_back(e.data());
    cargv.push_back(nullptr);
    cenv.push_back(nullptr);

    const fs::path out = data.parent_path() / (data.filename().string() + ".out");
    const fs::path err = data.parent_path() / (data.filename().string() + ".err");
    pid_t pid = fork();
    if (pid == 0) {
        FILE* o = std::freopen(out.c_str(), "w", stdout);
        FILE* e = std::freopen(err.c_str(), "w", stderr);
        if (o && e) execve(cargv[0], cargv.data(), cenv.data());
        _exit(127);
    }
    if (whileRunning) whileRunning(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

nlohmann::json ReportOf(const Outcome& r) {
    auto report = nlohmann::json::parse(r.out, nullptr, false);
    return report.is_object() ? report : nlohmann::json();
}

// Damages a copy of the checkout's assets.
struct Assets {
    TempDir dir;
    fs::path root = dir / "assets";
    Assets() { fs::copy(fs::path(BRIMO_SOURCE_DIR) / "assets", root, fs::copy_options::recursive); }
};

TEST(ProgramTest, BadInputExitsWithAMessageBeforeTheGameRuns) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string script;                           // written to a file given with --script
        std::function<void(const fs::path&)> damage;  // applied to a copy of the assets
        std::string message;
        int code = 2;
    };
    const std::vector<Case> cases = {
        {"an empty data directory", {"--data-dir", ""}, "", {}, "--data-dir needs a value"},
        {"a frame time that is not a number", {"--fixed-dt", "nan"}, "", {}, "--fixed-dt needs"},
        {"a bound of the wrong type",
         {},
         R"({"actions": [{"at": 1, "expect": {"frames": {"min": "x"}}}]})",
         {},
         R"(action 0: "expect": "frames": "min" must be a number)"},
        {"a time no run would reach",
         {},
         R"({"actions": [{"at": 1e300, "quit": true}]})",
         {},
         R"(action 0: "at" must be at most 86400 seconds)"},
        {"a missing ball template",
         {},
         "",
         [](const fs::path& a) { fs::remove(a / "Ball/2.json"); },
         "missing asset "},
        {"a truncated window template",
         {},
         "",
         [](const fs::path& a) { fs::resize_file(a / "UI/MainWindow.json", 200); },
         "damaged asset "},
        {"a bad line in a string table",
         {},
         "",
         [](const fs::path& a) {
             std::ofstream(a / "LocalLocalization.csv", std::ios::app) << "bad\n";
         },
         "damaged string table "},
        {"no assets folder",
         {},
         "",
         [](const fs::path& a) { fs::remove_all(a); },
         "no assets folder at "},
        {"a script that is a folder",
         {"--script", fs::temp_directory_path().string()},
         "",
         {},
         "is a folder"},
        {"a missing merge burst is played without",
         {"--frames", "5"},
         "",
         [](const fs::path& a) { fs::remove(a / "Effect/Ball/3.json"); },
         "optional asset Effect/Ball/3 not found",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Assets assets;
        std::map<std::string, std::string> env;
        std::string message = c.message;
        if (c.damage) {
            c.damage(assets.root);
            env["BRIMO_ASSETS"] = assets.root.string();
        }
        std::vector<std::string> args = c.args;
        if (!c.script.empty()) {
            std::ofstream(assets.dir / "script.json") << c.script;
            args.insert(args.end(), {"--script", (assets.dir / "script.json").string()});
        }
        Outcome r = RunProgram(assets.dir / "data", args, env);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        if (c.code == 2) {
            EXPECT_EQ(r.out, "") << "no report for a run that never started";
        }
    }
}

// A usage error is one line that names the problem and where the usage is; --version and
// --help answer at once; a window run without a display to open it on says so and ends.
TEST(ProgramTest, TheCommandLineFollowsTheDesktopsConventions) {
    TempDir dir;
    Outcome bad = RunProgram(dir / "data", {"--bogus"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.err, "brimo: unknown option --bogus (see brimo --help)\n");
    Outcome version = RunProgram(dir / "data", {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("brimo ", 0), 0u) << version.out;

    // A display that does not exist, and no other way to a screen.
    const std::map<std::string, std::string> env = {
        {"DISPLAY", ":97531"}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}};
    // A run that stayed on without a window would never end: after 30 s it is ended, and fails.
    auto done = std::make_shared<std::atomic<bool>>(false);
    const auto watchdog = [done](pid_t pid) {
        std::thread([pid, done] {
            for (int i = 0; i < 300 && !*done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!*done) kill(pid, SIGKILL);
        }).detach();
    };
    Outcome window = RunProgram(dir / "window", {}, env, watchdog, false);
    *done = true;
    EXPECT_EQ(window.code, 2) << window.err;
    EXPECT_NE(window.err.find("brimo: cannot open a window on display :97531"), std::string::npos)
        << window.err;
}

// The terminal shows what needs a look; brimo.log has every line, and --verbose prints them.
TEST(ProgramTest, TheTerminalShowsWarningsAndErrorsAndTheLogHasEverything) {
    TempDir dir;
    Outcome quiet = RunProgram(dir / "quiet", {"--frames", "30"});
    ASSERT_EQ(quiet.code, 0) << quiet.err;
    std::istringstream lines(quiet.err);
    int shown = 0;
    for (std::string line; std::getline(lines, line); ++shown)
        EXPECT_TRUE(line.rfind("[warning] ", 0) == 0 || line.rfind("[error] ", 0) == 0 ||
                    line.rfind("[exception] ", 0) == 0)
            << line;
    EXPECT_TRUE(ReportOf(quiet).is_object()) << "the report line";
    const std::string log = ReadFile(dir / "quiet" / "brimo.log");
    EXPECT_NE(log.find("log: Start Load Config!"), std::string::npos) << "every line in the log";

    Outcome verbose = RunProgram(dir / "verbose", {"--frames", "30", "--verbose"});
    ASSERT_EQ(verbose.code, 0);
    EXPECT_NE(verbose.err.find("\nStart Load Config!\n"), std::string::npos);
    EXPECT_GT(std::count(verbose.err.begin(), verbose.err.end(), '\n'), shown);
}

// The damaged file is named in the message, so its owner knows what to mend.
TEST(ProgramTest, AnAssetThatCannotBeUsedIsNamedInFull) {
    Assets assets;
    fs::remove(assets.root / "Ball/11.json");
    Outcome r = RunProgram(assets.dir / "data", {}, {{"BRIMO_ASSETS", assets.root.string()}});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("brimo: missing asset " + (assets.root / "Ball/11.json").string()),
              std::string::npos)
        << r.err;
}

TEST(ProgramTest, ASignalEndsTheRunAfterTheFrameWithTheReport) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const fs::path data = dir / "data";
        // Far more frames than the test waits for; the signal must end the run.
        Outcome r = RunProgram(data, {"--frames", "100000000"}, {}, [&](pid_t pid) {
            // The log file appears once the program is past its start, signal handlers set.
            for (int i = 0; i < 500 && !fs::exists(data / "brimo.log"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            kill(pid, signal);
        });
        EXPECT_EQ(r.code, 128 + signal) << r.err;
        nlohmann::json report = ReportOf(r);
        ASSERT_TRUE(report.contains("frames")) << r.out;
        EXPECT_LT(report["frames"].get<long>(), 100000000);
    }
}

// Values another version, a hand or a damaged disk left in the settings store never stop the
// game: each start below plays and reports as a clean one does.
TEST(ProgramTest, DamagedStoredSettingsNeverStopTheGame) {
    const struct {
        const char* name;
        const char* sql;  // rows for the store's table
    } cases[] = {
        {"a text id counter", R"(('DesktopNotifications', '{"nextId":"x"}'))"},
        {"an id beyond int", R"(('DesktopNotifications', '{"items":[{"id":1e300}]}'))"},
        {"damaged notification fields",
         R"(('DesktopNotifications', '{"items":[{"id":"1","channel":2}],)"
         R"("channels":{"c":{"importance":"high"}}}'))"},
        {"counters and balances",
         "('RedPacketOpenAllCount', 2147483647), ('RedPacketCloseCount', 9223372036854775807), "
         "('PlayerMaxScore', -5), ('PlayerId', 'abc'), ('abc_PlayerMoney', 'much'), "
         "('abc_PlayerGold', 1e300), ('userLabel', 7), ('Reenter_Ad_Time', 'soon')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directories(dir / "data");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "data/prefs.db").c_str(), &db), SQLITE_OK);
        const std::string sql =
            "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID; "
            "INSERT INTO prefs VALUES " + std::string(c.sql);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
        const Outcome r = RunProgram(dir / "data", {"--frames", "30"});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(ReportOf(r).value("frames", 0), 30);
    }
}

// The test-group draw of a new device must not move the game's own sequence: the same seed
// and script play the same game on a fresh data directory and on one that has a group.
TEST(ProgramTest, ASeededScriptReplaysTheSameGameOnAFreshAndAUsedDataDirectory) {
    TempDir dir;
    nlohmann::json actions = nlohmann::json::array();
    // A ball of level 7 makes the following levels random draws.
    actions.push_back({{"at", 0.5}, {"drop", {{"x", -2}, {"level", 7}}}});
    for (int i = 0; i < 20; ++i)
        actions.push_back({{"at", 1.2 + i * 0.7}, {"drop", {{"x", (i * 37 % 50) / 10.0 - 2.5}}}});
    actions.push_back({{"at", 20}, {"quit", true}});
    std::ofstream(dir / "replay.json") << nlohmann::json{{"seed", 5}, {"actions", actions}}.dump();
    const std::vector<std::string> args = {"--script", (dir / "replay.json").string()};

    nlohmann::json fresh = ReportOf(RunProgram(dir / "data", args));
    nlohmann::json used = ReportOf(RunProgram(dir / "data", args));
    ASSERT_TRUE(fresh.contains("score"));
    ASSERT_TRUE(used.contains("score"));
    EXPECT_GT(fresh["merges"].get<int>(), 0);
    EXPECT_EQ(fresh["score"], used["score"]);
    EXPECT_EQ(fresh["merges"], used["merges"]);
    EXPECT_EQ(fresh["balls"], used["balls"]);
    EXPECT_EQ(fresh["config_label"], used["config_label"]);
}

// Identities a fresh installation draws, as stored in its settings.
std::map<std::string, std::string> Identities(const fs::path& data) {
    std::map<std::string, std::string> ids;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((data / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT key, value FROM prefs WHERE key IN "
                               "('__CommonUtils_UDID___', '__desktop_installation_id__')",
                               -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                ids[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                    reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return ids;
}

// A seed replays a fresh installation too: its device and installation ids, which the servers
// key their draws by. Without a seed each installation is a new device.
TEST(ProgramTest, AFreshInstallationsIdentitiesFollowTheSeed) {
    TempDir dir;
    auto run = [&](const std::string& name, std::vector<std::string> seed) {
        seed.insert(seed.end(), {"--frames", "400"});
        const Outcome r = RunProgram(dir / name, seed);
        EXPECT_EQ(r.code, 0) << r.err;
        return Identities(dir / name);
    };
    const auto first = run("seed9-a", {"--seed", "9"});
    ASSERT_EQ(first.size(), 2u) << "both ids were made";
    EXPECT_EQ(run("seed9-b", {"--seed", "9"}), first);
    const auto other = run("seed10", {"--seed", "10"});
    const auto unseeded = run("unseeded", {});
    for (const auto* ids : {&other, &unseeded})
        for (const auto& [key, value] : first) {
            ASSERT_TRUE(ids->contains(key)) << key;
            EXPECT_NE(ids->at(key), value) << key;
        }
    // The device id ends in the calendar's time of its making: the simulated clock's.
    EXPECT_EQ(first.at("__CommonUtils_UDID___").rfind("-17676000000"), 36u);
}

// The README's example play scripts are ones a reader can run as they stand, with no server:
// the first one of play scripts, and the rewarded video of the simulated ad network.
TEST(ProgramTest, TheReadmesExampleScriptsPassOffline) {
    const std::string readme = ReadFile(fs::path(BRIMO_SOURCE_DIR) / "README.md");
    for (const char* heading : {"### Play scripts", "### Ads on the desktop"}) {
        SCOPED_TRACE(heading);
        const std::size_t section = readme.find(heading);
        ASSERT_NE(section, std::string::npos);
        const std::size_t start = readme.find("```json\n", section);
        ASSERT_NE(start, std::string::npos);
        const std::size_t end = readme.find("```", start + 8);
        TempDir dir;
        std::ofstream(dir / "example.json") << readme.substr(start + 8, end - start - 8);
        Outcome r = RunProgram(dir / "data", {"--script", (dir / "example.json").string()});
        EXPECT_EQ(r.code, 0) << r.err;
    }
}

}  // namespace
