// The program's start as a player meets it, headless, against the development server: an
// offline start that takes the server copy when the server comes up, nothing saved at exit, and
// the screens of a first session in both languages.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devserver/DevServer.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using brimo::devserver::DevServer;
using brimo::devserver::DevServerOptions;

std::string Base(int port) {
    return "http://127.0.0.1:" + std::to_string(port);
}

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

/// Polls `done` every few milliseconds for up to `seconds`.
bool Within(double seconds, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/// Every key and value of a settings store, read beside the program that writes it.
std::map<std::string, std::string> Settings(const fs::path& db) {
    std::map<std::string, std::string> values;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT key, value FROM prefs", -1, &stmt, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const auto* value = sqlite3_column_text(stmt, 1);
                values[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
                    value ? reinterpret_cast<const char*>(value) : "";
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(handle);
    return values;
}

/// The program, running in the background with its standard output in a file.
class Program {
  public:
    Program(const std::vector<std::string>& options, fs::path out) : out_(std::move(out)) {
        std::vector<std::string> args{BRIMO_PROGRAM, "--headless"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return pid_ > 0; }
    void Signal(int signal) const { kill(pid_, signal); }

    /// Waits for the end of the run; its exit code, or -1 when it does not end in time.
    int Wait(double seconds = 60) {
        int status = 0;
        const bool ended = Within(seconds, [&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
        if (!ended) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    /// The report line of a run that has ended.
    Json Report() const {
        std::istringstream lines(Read(out_));
        std::string last;
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line.front() == '{') last = line;
        return Json::parse(last, nullptr, false);
    }

  private:
    pid_t pid_ = -1;
    fs::path out_;
};

class StartupScenarioTest : public ::testing::Test {
  protected:
    /// The development server on `port` (0: any), serving `configDir`; it notes every path asked.
    void StartServer(int port, const fs::path& configDir) {
        DevServerOptions o;
        o.port = port;
        o.dbPath = dir / "devserver.db";
        o.configDir = configDir;
        o.seed = 11;
        o.log = [this](const std::string& line) {
            std::lock_guard lock(mutex);
            requests.push_back(line);
        };
        server = std::make_unique<DevServer>(o);
        server->start();
    }
    std::size_t Requested(const std::string& path) {
        std::lock_guard lock(mutex);
        std::size_t n = 0;
        for (const auto& r : requests) n += r.find(path) != std::string::npos;
        return n;
    }
    Json Collected(const std::string& kind) {
        httplib::Client admin("127.0.0.1", server->port());
        auto r = admin.Get("/admin/events?kind=" + kind + "&limit=1000");
        return r && r->status == 200 ? Json::parse(r->body) : Json::array();
    }
    std::vector<std::string> Addresses(int port, const std::string& lang) const {
        return {"--config-url", Base(port) + "/config/" + lang + "/GameConfig.json?v={0}&t={1}",
                "--server-url", Base(port) + "/api",
                "--event-url",  Base(port) + "/",
                "--error-url",  Base(port)};
    }

    brimo::test::TempDir dir;
    std::unique_ptr<DevServer> server;
    std::mutex mutex;
    std::vector<std::string> requests;
};

// A port of our own where nothing answers until the server takes it: bound, never listening.
class ReservedPort {
  public:
    ReservedPort() {
        // Close-on-exec: the program must not inherit the port.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~ReservedPort() { Release(); }
    int port() const { return port_; }
    void Release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(StartupScenarioTest,
       AnOfflineStartTakesTheServerCopyWhenTheServerComesUpAndRestartsNothing) {
    ReservedPort reserved;
    ASSERT_GT(reserved.port(), 0);
    // The served copy switches the maker's tracker and the error report on.
    Json doc = Json::parse(
        Read(fs::path(std::getenv("BRIMO_ASSETS")) / "Configs/GameConfig/GameConfig.json"));
    for (Json& c : doc["configs"]) {
        c["openDataTracker"] = true;
        c["openDataTrackerBase"] = true;
        c["openDataTrackerProbability"] = 1.0;
        c["openErrorReport"] = true;
    }
    fs::create_directories(dir / "config");
    std::ofstream(dir / "config/GameConfig.json") << doc.dump();

    const fs::path data = dir / "data";
    std::vector<std::string> options{"--lang",   "cn",       "--seed",     "5",
                                     "--frames", "50000000", "--data-dir", data.string()};
    for (auto& a : Addresses(reserved.port(), "cn")) options.push_back(a);
    Program game(options, dir / "out.txt");
    ASSERT_TRUE(game.running());

    // Offline: the built-in copy starts ads and red packets, whose login fails, and the loader
    // keeps asking for the server copy.
    const fs::path log = data / "brimo.log";
    ASSERT_TRUE(Within(30, [&] { return Occurrences(Read(log), "ReadLocal=False") >= 3; }))
        << Read(log);
    const std::string offline = Read(log);
    const auto builtIn = offline.find("use local gameconfig!");
    ASSERT_NE(builtIn, std::string::npos);
    const auto adsStarted = offline.find("Initialize Ad:");
    const auto loginSent = offline.find("向服务器发送login/v2");
    ASSERT_NE(adsStarted, std::string::npos);
    ASSERT_NE(loginSent, std::string::npos);
    EXPECT_LT(builtIn, adsStarted);
    EXPECT_LT(adsStarted, loginSent);
    EXPECT_LT(loginSent, offline.find("ReadLocal=False"));

    reserved.Release();
    StartServer(reserved.port(), dir / "config");
    ASSERT_TRUE(
        Within(30, [&] { return Read(log).find("Remote Config Loaded!") != std::string::npos; }));
    // The maker's tracker starts once the server copy is in force.
    ASSERT_TRUE(Within(30, [&] {
        for (const Json& e : Collected("event"))
            if (e["name"] == "VexaDataTracker: Init") return true;
        return false;
    }));
    game.Signal(SIGTERM);
    ASSERT_EQ(game.Wait(), 128 + SIGTERM);

    const Json report = game.Report();
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["remote_config"], true);
    EXPECT_EQ(report["toast"], "网络连接失败!") << "the failed login's toast";
    EXPECT_EQ(report["player_id"], 0) << "the layer was not started again";
    const std::string whole = Read(log);
    EXPECT_EQ(Occurrences(whole, "Initialize Ad:"), 1u);
    EXPECT_EQ(Occurrences(whole, "向服务器发送login/v2"), 1u);
    EXPECT_EQ(Requested("/api/login/v2"), 0u);
    // Nothing from before the server copy was kept for later: no start-up event, and none of
    // the offline phase's errors, reached the server.
    for (const Json& e : Collected("event")) {
        EXPECT_NE(e["name"], "Base_StartGame");
        EXPECT_NE(e["name"], "EnterGame");
    }
    EXPECT_EQ(Collected("error").dump().find("Couldn't connect"), std::string::npos);
}

TEST_F(StartupScenarioTest, NothingIsSavedAtExit) {
    StartServer(0, fs::path(std::getenv("BRIMO_ASSETS")) / "Configs/GameConfig");
    const fs::path data = dir / "data";
    const fs::path ready = dir / "ready.png";
    std::ofstream(dir / "script.json") << R"({"seed": 2, "actions": [
        {"at": 0.2, "wait": {"player_id": {"min": 1}, "remote_config": true}},
        {"at": 0.5, "drop": {"x": -1.0, "level": 1}},
        {"at": 1.4, "drop": {"x": -1.0, "level": 1}},
        {"at": 2.0, "wait": {"merges": 1}},
        {"at": 2.5, "screenshot": ")" + ready.string() +
                                              R"("},
        {"at": 2.6, "sleep": 86400}]})";
    std::vector<std::string> options{"--lang",      "en",       "--data-dir",
                                     data.string(), "--script", (dir / "script.json").string()};
    for (auto& a : Addresses(server->port(), "en")) options.push_back(a);
    Program game(options, dir / "out.txt");
    ASSERT_TRUE(game.running());
    ASSERT_TRUE(Within(60, [&] { return fs::exists(ready); }));

    // Frozen in its sleep: what the store holds now is all the run has written.
    game.Signal(SIGSTOP);
    const auto before = Settings(data / "prefs.db");
    game.Signal(SIGTERM);
    game.Signal(SIGCONT);
    ASSERT_EQ(game.Wait(), 128 + SIGTERM);
    EXPECT_EQ(game.Report()["player_id"], std::stoi(before.at("PlayerId")));

    // The player, the device, the channel and the test group were stored when they came.
    for (const char* key : {"PlayerId", "__CommonUtils_UDID___", "__CHANNEL_ID__", "userLabel"})
        EXPECT_TRUE(before.count(key)) << key;
    EXPECT_EQ(Settings(data / "prefs.db"), before) << "the exit wrote nothing";
}

TEST_F(StartupScenarioTest, AFirstSessionInBothLanguages) {
    StartServer(0, fs::path(std::getenv("BRIMO_ASSETS")) / "Configs/GameConfig");
    // BRIMO_SCREENS_DIR keeps the screens for a look.
    const char* keep = std::getenv("BRIMO_SCREENS_DIR");
    for (const std::string lang : {"cn", "en"}) {
        SCOPED_TRACE(lang);
        const fs::path shots = dir / ("screens-" + lang);
        fs::create_directories(shots);
        // A merge, then balls of different levels on one spot until the stack ends the game.
        Json actions = Json::array();
        actions.push_back({{"at", 0.2}, {"wait", {{"player_id", {{"min", 1}}}}}});
        actions.push_back({{"at", 0.4}, {"screenshot", (shots / "1-start.png").string()}});
        actions.push_back({{"at", 0.6}, {"drop", {{"x", 2.0}, {"level", 2}}}});
        actions.push_back({{"at", 1.5}, {"drop", {{"x", 2.0}, {"level", 2}}}});
        actions.push_back({{"at", 2.4}, {"wait", {{"merges", 1}}}});
        actions.push_back({{"at", 2.5}, {"sleep", 1}});  // the new ball grows, the score counts
        actions.push_back({{"at", 2.6}, {"screenshot", (shots / "2-merged.png").string()}});
        double at = 2.7;
        for (int i = 0; i < 40; ++i, at += 0.9)
            actions.push_back({{"at", at}, {"drop", {{"x", -1.0}, {"level", 1 + i % 6}}}});
        actions.push_back({{"at", at}, {"wait", {{"game_over", true}}}});
        actions.push_back({{"at", at + 0.1}, {"sleep", 6}});
        actions.push_back({{"at", at + 0.2}, {"screenshot", (shots / "3-game-over.png").string()}});
        actions.push_back({{"at", at + 0.3}, {"quit", true}});
        std::ofstream(shots / "script.json") << Json{{"seed", 4}, {"actions", actions}}.dump();

        std::vector<std::string> options{"--lang",     lang,
                                         "--data-dir", (dir / lang).string(),
                                         "--script",   (shots / "script.json").string()};
        for (auto& a : Addresses(server->port(), lang)) options.push_back(a);
        Program game(options, dir / ("out-" + lang + ".txt"));
        ASSERT_EQ(game.Wait(), 0);
        const Json report = game.Report();
        EXPECT_GE(report["player_id"].get<int>(), 100001) << "a new player logged in";
        EXPECT_EQ(report["toast"], "");
        EXPECT_EQ(report["remote_config"], true);
        EXPECT_GE(report["merges"].get<int>(), 1);
        EXPECT_EQ(report["game_over"], true);
        EXPECT_EQ(report["open_windows"], Json::array({"MainWindow", "GameLoseWindow"}));
        for (const char* shot : {"1-start.png", "2-merged.png", "3-game-over.png"}) {
            EXPECT_GT(fs::file_size(shots / shot), 10000u) << shot;
            if (keep) {
                fs::create_directories(keep);
                fs::copy_file(shots / shot, fs::path(keep) / (lang + "-" + shot),
                              fs::copy_options::overwrite_existing);
            }
        }
    }
}

}  // namespace
