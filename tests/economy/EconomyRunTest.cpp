#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "economy/Child.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using brimo::economy::Child;
using nlohmann::json;

const fs::path kEconomies = BRIMO_ECONOMIES;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Outcome {
    int code = -1;
    std::string out, err;
};

/// brimo-economy with `args`, spawned without a shell; its output kept in `dir`.
Outcome Economy(const fs::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), BRIMO_ECONOMY);
    fs::create_directories(dir);
    Child child;
    std::string error;
    Outcome run;
    if (!child.Start(args, dir / "stdout.txt", dir / "stderr.txt", error)) {
        run.err = error;
        return run;
    }
    while (!child.Poll()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    run.code = WIFEXITED(child.status()) ? WEXITSTATUS(child.status()) : -1;
    run.out = Read(dir / "stdout.txt");
    run.err = Read(dir / "stderr.txt");
    return run;
}

long long MoneyCents(const fs::path& sessions) {
    long long total = 0;
    std::istringstream lines(Read(sessions));
    for (std::string line; std::getline(lines, line);)
        total += json::parse(line)["money_cents"].get<long long>();
    return total;
}

// A small run twice gives the same session files and table, byte for byte; the generous
// economy pays clearly more to the same seeded players.
TEST(EconomyRunTest, TheSameSeedGivesTheSameReportAndAGenerousEconomyPaysMore) {
    brimo::test::TempDir dir;
    std::vector<Outcome> runs;
    for (const char* name : {"first", "second"})
        runs.push_back(
            Economy(dir / name,
                    {"--economy", (kEconomies / "default.json").string(), "--vs",
                     (kEconomies / "generous.json").string(), "--sessions", "3", "--minutes", "2",
                     "--seed", "7", "--jobs", "2", "--out", (dir / name / "out").string()}));
    for (const Outcome& run : runs) ASSERT_EQ(run.code, 0) << run.err;
    for (const char* file : {"sessions-default.jsonl", "sessions-generous.jsonl"}) {
        const std::string first = Read(dir / "first/out" / file);
        EXPECT_EQ(first, Read(dir / "second/out" / file)) << file;
        // One line per session, in session order, each labelled.
        std::istringstream lines(first);
        int index = 0;
        for (std::string line; std::getline(lines, line); ++index) {
            const json session = json::parse(line);
            EXPECT_EQ(session["session"], index);
            EXPECT_EQ(session["economy"], fs::path(file).stem().string().substr(9));
            EXPECT_EQ(session["minutes"], 2.0);
            EXPECT_EQ(session["timeline"].size(), 3u) << "minutes 0, 1 and 2";
            EXPECT_GT(session["drops"].get<int>(), 20) << "a drop every 1 to 3 s";
            EXPECT_GT(session["packets_opened"].get<int>(), 0);
        }
        EXPECT_EQ(index, 3);
    }
    EXPECT_EQ(runs[0].out, runs[1].out) << "the summary table";
    EXPECT_NE(runs[0].out.find("default"), std::string::npos) << runs[0].out;
    EXPECT_NE(runs[0].out.find("generous"), std::string::npos) << runs[0].out;

    const long long paid = MoneyCents(dir / "first/out/sessions-default.jsonl");
    const long long generous = MoneyCents(dir / "first/out/sessions-generous.jsonl");
    EXPECT_GT(paid, 0);
    EXPECT_GT(generous, paid + paid / 4) << "a share of 1 % instead of 0.3 %";

    // The server took the sessions' simulated clock for its times: every player was made at
    // the session epoch, 2026-01-05T08:00:00Z, whatever the time of day of the run.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir / "first/out/devserver-default.db").c_str(), &db,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT created_ms, seen_ms FROM players", -1, &q, nullptr),
              SQLITE_OK);
    int players = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
        ++players;
        EXPECT_GE(sqlite3_column_int64(q, 0), 1767600000000);
        EXPECT_LE(sqlite3_column_int64(q, 1), 1767600000000 + 2 * 60000 + 1000);
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    EXPECT_EQ(players, 3);

    // The saved lines report the same table.
    const Outcome report =
        Economy(dir / "report", {"report", (dir / "first/out/sessions-default.jsonl").string(),
                                 "--vs", (dir / "first/out/sessions-generous.jsonl").string()});
    ASSERT_EQ(report.code, 0) << report.err;
    EXPECT_EQ(report.out, runs[0].out);
}

// Bad usage is 2, a failure 1, each with a message that says what is wrong.
TEST(EconomyRunTest, OptionsAndFailuresAreNamed) {
    brimo::test::TempDir dir;
    std::ofstream(dir / "refused.json") << R"({"cashLimit": 1, "noSuchKey": 2})";
    std::ofstream(dir / "bad.jsonl")
        << R"({"economy":"default","session":0,"seed":1,"minutes":1.0,"games":1,"drops":30,)"
           R"("merges":20,"best_score":80,"ads":{"reward":1},"packets_offered":1,)"
           R"("packets_opened":1,"money_cents":40,"gold":100,"bubbles":0,)"
           R"("withdrawals":{"money":0,"gold":0},"reachable_min":{"money 100":null},"errors":0,)"
           R"("timeline":[{"min":0,"money_cents":0,"gold":0,"ads":0}]})"
        << "\nnot json\n";
    const std::string economy = (kEconomies / "default.json").string();
    const std::string out = (dir / "out").string();
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{}, 2, "--economy is needed"},
        {{"--economy", economy}, 2, "--sessions is needed"},
        {{"--economy", economy, "--sessions", "0"}, 2, "--sessions needs a whole number"},
        {{"--economy", economy, "--sessions", "2", "--jobs", "0"}, 2, "--jobs needs"},
        {{"--economy", economy, "--sessions", "2", "--minutes", "-1"}, 2, "--minutes needs"},
        {{"--economy", economy, "--sessions", "2", "--seed", "x"}, 2, "--seed needs"},
        {{"--economy", economy, "--sessions", "2", "--out"}, 2, "--out needs a value"},
        {{"--economy", economy, "--vs", economy, "--sessions", "1"}, 2, "different names"},
        {{"--economy", economy, "--sessions", "1", "--bogus"}, 2, "unknown option --bogus"},
        {{"report"}, 2, "report needs a session file"},
        {{"report", (dir / "bad.jsonl").string(), "--sessions", "2"}, 2, "does not go with report"},
        {{"--economy", (dir / "none.json").string(), "--sessions", "1", "--out", out},
         1,
         "no economy file"},
        {{"--economy", economy, "--sessions", "1", "--out", out, "--brimo", "/nonexistent/brimo"},
         1,
         "no program /nonexistent/brimo"},
        {{"--economy", (dir / "refused.json").string(), "--sessions", "1", "--out", out},
         1,
         "noSuchKey"},
        {{"report", (dir / "bad.jsonl").string()}, 1, "line 2"},
        {{"report", (dir / "missing.jsonl").string()}, 1, "no session file"},
        // Every session of a program that ends at once without a line: named, the run goes on.
        {{"--economy", economy, "--sessions", "2", "--minutes", "1", "--out", out, "--brimo",
          "/bin/false"},
         1,
         "default session 1 (seed"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const Outcome run = Economy(dir / ("case" + std::to_string(n++)), c.args);
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        EXPECT_EQ(run.code, c.code) << line << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << line << "\n" << run.err;
    }
    const Outcome help = Economy(dir / "help", {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--vs FILE"), std::string::npos);
}

// Without a server the bot still plays; the failed requests are counted as errors.
TEST(EconomyRunTest, OfflineTheBotPlaysAndCountsTheErrors) {
    brimo::test::TempDir dir;
    Child game;
    std::string error;
    ASSERT_TRUE(
        game.Start({BRIMO_PROGRAM, "--headless", "--bot", "3", "--minutes", "1", "--data-dir",
                    (dir / "data").string(), "--server-url", "http://127.0.0.1:9/api",
                    "--config-url", "http://127.0.0.1:9/c?v={0}&t={1}", "--event-url",
                    "http://127.0.0.1:9", "--error-url", "http://127.0.0.1:9"},
                   dir / "out.txt", dir / "err.txt", error))
        << error;
    while (!game.Poll()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(WIFEXITED(game.status()) && WEXITSTATUS(game.status()) == 0)
        << Read(dir / "err.txt");
    const json line = json::parse(Read(dir / "out.txt"));
    EXPECT_GT(line["drops"].get<int>(), 15);
    EXPECT_GT(line["merges"].get<int>(), 0);
    EXPECT_GT(line["errors"].get<int>(), 0);
    EXPECT_EQ(line["money_cents"], 0);
    EXPECT_EQ(line["packets_offered"], 0);
    EXPECT_FALSE(line.contains("economy")) << "no label was given";
}

// Ctrl-C ends the run: the sessions and the server are stopped, the exit code says so.
TEST(EconomyRunTest, AStopSignalEndsTheSessionsAndTheServer) {
    brimo::test::TempDir dir;
    Child child;
    std::string error;
    const fs::path out = dir / "out";
    ASSERT_TRUE(
        child.Start({BRIMO_ECONOMY, "--economy", (kEconomies / "default.json").string(),
                     "--sessions", "4", "--jobs", "2", "--minutes", "600", "--out", out.string()},
                    dir / "stdout.txt", dir / "stderr.txt", error))
        << error;
    // Once both sessions play, the run is stopped.
    for (int i = 0; i < 1000 && !fs::exists(out / "default/session-1/brimo.log"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(out / "default/session-1/brimo.log")) << Read(dir / "stderr.txt");
    kill(child.pid(), SIGINT);
    for (int i = 0; i < 1000 && !child.Poll(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(child.running()) << "still running 10 s after SIGINT";
    EXPECT_TRUE(WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 130)
        << Read(dir / "stderr.txt");
    // No process of the run is left: none names its folder on its command line.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string cmdline = Read(entry.path() / "cmdline");
        EXPECT_EQ(cmdline.find(out.string()), std::string::npos) << cmdline;
    }
}

// The report keeps nothing a stop must finish: SIGTERM ends it at once, even while it waits in
// a read (here on a pipe whose writer sent half a line and stays).
TEST(EconomyRunTest, AStopSignalEndsAReportAtOnce) {
    brimo::test::TempDir dir;
    const fs::path sessions = dir / "sessions-waiting.jsonl";
    ASSERT_EQ(mkfifo(sessions.c_str(), 0600), 0);
    Child child;
    std::string error;
    ASSERT_TRUE(child.Start({BRIMO_ECONOMY, "report", sessions.string()}, dir / "stdout.txt",
                            dir / "stderr.txt", error))
        << error;
    // Opening the writing end succeeds once the report holds the reading end.
    int writer = -1;
    for (int i = 0; i < 3000 && writer < 0 && !child.Poll(); ++i) {
        writer = ::open(sessions.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(writer, 0) << "the report never opened its file: " << Read(dir / "stderr.txt");
    const std::string half = R"({"economy":"waiting","minutes":)";
    EXPECT_EQ(::write(writer, half.data(), half.size()), static_cast<ssize_t>(half.size()));
    kill(child.pid(), SIGTERM);
    for (int i = 0; i < 1000 && !child.Poll(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::close(writer);
    ASSERT_FALSE(child.running()) << "still running 10 s after SIGTERM";
    EXPECT_TRUE(WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 128 + SIGTERM)
        << brimo::economy::DescribeStatus(child.status()) << ": " << Read(dir / "stderr.txt");
}

}  // namespace
