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
#include "tests/e2e/ProgramRun.h"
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

/// Stores one integer setting, as the program would, while no run is going on.
void StoreSetting(const fs::path& db, const std::string& key, int value) {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    const std::string sql = "INSERT OR REPLACE INTO prefs (key, value) VALUES ('" + key + "', " +
                            std::to_string(value) + ")";
    EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(handle);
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
    void StartServer(int port, const fs::path& configDir,
                     const std::function<void(DevServerOptions&)>& tune = {}) {
        DevServerOptions o;
        o.port = port;
        o.dbPath = dir / "devserver.db";
        o.configDir = configDir;
        o.seed = 11;
        o.log = [this](const std::string& line) {
            std::lock_guard lock(mutex);
            requests.push_back(line);
        };
        if (tune) tune(o);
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
    // Before the server, which may still log a request while it stops.
    std::mutex mutex;
    std::vector<std::string> requests;
    std::unique_ptr<DevServer> server;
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
    // The served copies bring one packet, at the third merge in either test group, which the
    // server grants; the next would come only after the session.
    const fs::path source = fs::path(std::getenv("BRIMO_ASSETS")) / "Configs/GameConfig";
    fs::create_directories(dir / "config");
    for (const char* name : {"GameConfig_cn.json", "GameConfig_en.json"}) {
        Json doc = Json::parse(Read(source / name));
        for (Json& c : doc["configs"]) {
            c["startMergeCountShowRed"] = 3;
            c["redPacketConfig"]["firstRedPacketInterval"] = 600;
            c["redPacketConfig"]["getRedPacketSuccessInterval"] = 600;
        }
        std::ofstream(dir / "config" / name) << doc.dump();
    }
    StartServer(0, dir / "config", [](DevServerOptions& o) {
        o.economy.grantProbability = 1.0;
        o.economy.minGrantIntervalMs = 0;
    });
    // BRIMO_SCREENS_DIR keeps the screens for a look.
    const char* keep = std::getenv("BRIMO_SCREENS_DIR");
    const char* screens[] = {"1-start.png", "2-red-packet.png", "3-opened.png", "4-paid.png",
                             "5-game-over.png"};
    for (const std::string lang : {"cn", "en"}) {
        SCOPED_TRACE(lang);
        const fs::path shots = dir / ("screens-" + lang);
        fs::create_directories(shots);
        Json actions = Json::array();
        auto step = [&actions](double at, Json action) {
            action["at"] = at;
            actions.push_back(std::move(action));
        };
        auto shot = [&](double at, const char* name) {
            step(at, {{"screenshot", (shots / name).string()}});
        };
        step(0.2, {{"wait", {{"player_id", {{"min", 1}}}}}});
        shot(0.4, screens[0]);
        // Three merges bring the new player's packet, which opens without an ad.
        for (int i = 0; i < 3; ++i) {
            step(0.6 + i, {{"drop", {{"x", -2.5 + 2.5 * i}, {"level", 1}}}});
            step(1.1 + i, {{"drop", {{"x", -2.45 + 2.5 * i}, {"level", 1}}}});
        }
        step(4, {{"wait", {{"red_panel", "waitOpen"}}}});
        step(4, {{"sleep", 2.5}});  // its close button shows after 2 s
        shot(4, screens[1]);
        step(4, {{"click", "RedEnvelope/waitOpen/waitOpenClickButton"}});
        step(4, {{"wait", {{"red_panel", "haveOpen"}, {"red_opened", 1}}}});
        step(4, {{"sleep", 0.8}});
        shot(4, screens[2]);
        step(4, {{"click", "RedEnvelope/haveOpen/haveOpenClose"}});
        step(4, {{"wait", {{"red_panel", ""}}}});
        step(4, {{"sleep", 3}});  // the money flies to the balance
        shot(4, screens[3]);
        // Balls of changing levels on one spot until the stack reaches the end line.
        for (int i = 0; i < 40; ++i)
            step(5 + 0.9 * i, {{"drop", {{"x", -1.0}, {"level", 1 + i % 6}}}});
        step(41, {{"wait", {{"game_over", true}}}});
        step(41, {{"sleep", 6}});
        shot(41, screens[4]);
        step(41, {{"quit", true}});
        std::ofstream(shots / "script.json") << Json{{"seed", 4}, {"actions", actions}}.dump();

        std::vector<std::string> options{"--lang",     lang,
                                         "--data-dir", (dir / lang).string(),
                                         "--script",   (shots / "script.json").string()};
        for (auto& a : Addresses(server->port(), lang)) options.push_back(a);
        Program game(options, dir / ("out-" + lang + ".txt"));
        ASSERT_EQ(game.Wait(), 0) << Read(dir / lang / "brimo.log");
        const Json report = game.Report();
        EXPECT_GE(report["player_id"].get<int>(), 100001) << "a new player logged in";
        EXPECT_EQ(report["toast"], "");
        EXPECT_EQ(report["remote_config"], true);
        EXPECT_EQ(report["ads_shown"]["reward"], 0) << "a new player's packet needs no ad";
        EXPECT_GT(report["money"].get<double>(), 0);
        EXPECT_EQ(report["game_over"], true);
        EXPECT_EQ(report["open_windows"], Json::array({"MainWindow", "GameLoseWindow"}));
        for (const char* name : screens) {
            EXPECT_GT(fs::file_size(shots / name), 10000u) << name;
            if (keep) {
                fs::create_directories(keep);
                fs::copy_file(shots / name, fs::path(keep) / (lang + "-" + name),
                              fs::copy_options::overwrite_existing);
            }
        }
    }
}

// The Overview's typical event: merges fly gold in and bring a red packet, a rewarded video
// opens it, the server's amount is shown and stored for the player, the balance notification
// follows, and closing the panel offers the rate prompt at the configured count.
TEST_F(StartupScenarioTest, ATypicalEventFromMergesToAPaidPacketAndTheRatePrompt) {
    const fs::path source = fs::path(std::getenv("BRIMO_ASSETS")) / "Configs/GameConfig";
    fs::create_directories(dir / "config");
    Json doc = Json::parse(Read(source / "GameConfig_cn.json"));
    for (Json& c : doc["configs"]) {
        c["redPacketConfig"]["abroad_GoldInterval"] = 0;
        c["startMergeCountShowRed"] = 3;  // whatever the device's test group
    }
    std::ofstream(dir / "config/GameConfig.json") << doc.dump();
    DevServerOptions o;
    o.port = 0;
    o.dbPath = dir / "devserver.db";
    o.configDir = dir / "config";
    o.seed = 9;
    o.economy.grantProbability = 1.0;
    o.economy.minGrantIntervalMs = 0;
    o.economy.goldIntervalMs = 0;
    o.log = [](const std::string&) {};
    server = std::make_unique<DevServer>(o);
    server->start();
    const std::string base = server->baseUrl();
    const std::string addresses = "--seed 5 --lang cn --config-url '" + base +
                                  "/config/cn/GameConfig.json?v={0}&t={1}' --server-url '" + base +
                                  "/api' --event-url '" + base + "/' --error-url '" + base + "'";
    const fs::path data = dir / "data";

    // A first run makes the player; the server then holds half a yuan for it, so its packets
    // open through a video, and the device has opened two packets before.
    auto first = brimo::test::RunProgram(data, addresses + " --frames 60");
    ASSERT_EQ(first.exitCode, 0) << first.log;
    const int player = first.report["player_id"];
    httplib::Client client("127.0.0.1", server->port());
    const Json players = Json::parse(client.Get("/admin/players")->body);
    ASSERT_EQ(players.size(), 1u);
    const httplib::Headers headers{{"gamePackage", "cn.vexa.brimomerge"},
                                   {"deviceudid", players[0]["device"].get<std::string>()}};
    for (double balance = 0; balance < 0.5;) {
        client.Post("/api/look/ad/v2", headers, Json{{"userID", player}}.dump(),
                    "application/json");
        balance = Json::parse(
            client
                .Post("/api/cash/v2", headers, Json{{"userID", player}}.dump(), "application/json")
                ->body)["sumCash"];
    }
    StoreSetting(data / "prefs.db", "RedPacketOpenAllCount", 2);

    Json actions = Json::array();
    auto step = [&actions](double at, Json action) {
        action["at"] = at;
        actions.push_back(std::move(action));
    };
    step(0.2, {{"wait", {{"player_id", player}}}});
    for (int i = 0; i < 3; ++i) {
        const double x = -2.5 + 2.5 * i;
        step(1.0 + i, {{"drop", {{"x", x}, {"level", 1}}}});
        step(1.5 + i, {{"drop", {{"x", x + 0.05}, {"level", 1}}}});
    }
    step(4, {{"wait", {{"red_panel", "waitOpen"}, {"merges", 3}}}});
    step(4, {{"expect", {{"gold", {{"min", 1}}}}}});
    step(4, {{"wait", {{"ad_reward_ready", true}}}});
    step(4, {{"click", "RedEnvelope/waitOpen/waitOpenClickButton"}});
    // The video's countdown pays; its close button takes it away.
    step(4, {{"wait", {{"ads_rewarded", 1}}}});
    step(4, {{"click", "AdOverlay/close"}});
    step(4, {{"wait", {{"red_panel", "haveOpen"}, {"red_opened", 3}}}});
    step(4, {{"expect", {{"open_windows", Json::array({"MainWindow"})}}}});
    step(4, {{"sleep", 0.8}});
    step(4, {{"click", "RedEnvelope/haveOpen/haveOpenClose"}});
    // The close ran the comment check: the third packet brings the prompt.
    step(4, {{"click", "RatePrompt(Clone)/Panel/Later"}});
    step(4, {{"wait", {{"red_panel", ""}}}});
    step(4, {{"sleep", 3}});  // the money flight stores the balance at its end
    step(4, {{"quit", true}});
    std::ofstream(dir / "event.json") << Json{{"actions", actions}}.dump();

    auto run = brimo::test::RunProgram(
        data, addresses + " --script '" + (dir / "event.json").string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.report.dump() << run.log;
    const Json& r = run.report;
    EXPECT_EQ(r["ads_shown"]["reward"], 1) << "opened through a rewarded video";
    EXPECT_EQ(r["red_opened"], 3);
    EXPECT_GT(r["gold"].get<int>(), 0) << "the merges flew gold in";
    const Json after = Json::parse(client.Get("/admin/players")->body)[0];
    EXPECT_EQ(r["money"], after["sumCash"]) << "the server's new total";
    const std::string look = "向服务器发送look/ad/v2", cash = "向服务器发送cash/v2";
    ASSERT_NE(run.log.find(look), std::string::npos);
    ASSERT_NE(run.log.find(cash), std::string::npos);
    EXPECT_LT(run.log.find(look), run.log.find(cash));
    EXPECT_TRUE(r["red_amount"].get<std::string>().ends_with("元")) << "the amount was shown";

    const auto settings = Settings(data / "prefs.db");
    // A float in the store; the report rounds it to cents.
    EXPECT_NEAR(std::stod(settings.at(std::to_string(player) + "PlayerMoney")),
                r["money"].get<double>(), 0.005)
        << "stored under the player's key";
    EXPECT_EQ(settings.at("isShowComment"), "1");

    // The balance notification was posted again with the new total.
    std::string lastCash;
    std::istringstream journal(Read(data / "notifications.jsonl"));
    for (std::string line; std::getline(journal, line);) {
        const Json n = Json::parse(line, nullptr, false);
        if (n.is_object() && n["channel"] == "channel_cashNumPush" && n["operation"] == "show")
            lastCash = n["text"];
    }
    std::ostringstream money;
    money << r["money"].get<double>();
    EXPECT_NE(lastCash.find(money.str()), std::string::npos) << lastCash;
}

}  // namespace
