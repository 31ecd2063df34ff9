/*
 * Runs the brimo-economy program, and in one test the game itself, as child processes in a
 * temporary folder, then judges them by exit code, standard output and the files they leave. Most
 * tests go through one helper that waits for the child and returns its code and texts; the tests
 * that signal a running process, or start another program, hold the child themselves. Session
 * files are compared byte for byte wherever two ways of running must give the same result: the
 * same seed twice, a sweep against separate runs, shards against the whole. Two tests also open
 * the server's database, once the run has ended, to check what it stored. Each test makes its own
 * temporary folder, so no state passes from one to the next.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "economy/Child.h"
#include "economy/EconomyRun.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using brimo::economy::Child;
using nlohmann::json;

// The build defines the macro as the folder of the economy files; the tests take default.json and
// generous.json from it.
const fs::path kEconomies = BRIMO_ECONOMIES;

// Binary mode keeps every byte, which the comparisons of charts and session files rely on. A file
// that cannot be opened gives an empty string, so the function can also be used in failure
// messages and on /proc entries that have no such file.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The code stays -1 when the program did not start or was ended by a signal, so it cannot be
// mistaken for one of the exit codes the tests expect.
struct Outcome {
    int code = -1;
    std::string out, err;
};

/// brimo-economy with `args`, spawned without a shell; its output kept in `dir`.
Outcome Economy(const fs::path& dir, std::vector<std::string> args) {
    // The list is the helper's own copy, so putting the program's path in front as the first
    // argument leaves the caller's list as it was.
    args.insert(args.begin(), BRIMO_ECONOMY);
    fs::create_directories(dir);
    Child child;
    std::string error;
    Outcome run;
    // A failed start is reported through `err`, the text the callers print when the exit code is
    // wrong, so the cause shows up in the test's output.
    if (!child.Start(args, dir / "stdout.txt", dir / "stderr.txt", error)) {
        run.err = error;
        return run;
    }
    while (!child.Poll()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The exit status is meaningful only for a normal exit; an end by signal becomes -1.
    run.code = WIFEXITED(child.status()) ? WEXITSTATUS(child.status()) : -1;
    run.out = Read(dir / "stdout.txt");
    run.err = Read(dir / "stderr.txt");
    return run;
}

// Adds up `money_cents` over the lines of a session file. A missing file gives 0, while a line
// that is not JSON throws and fails the test.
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
    // Each run gets a folder of its own for its captured output and its results, so the second
    // cannot pick up or overwrite what the first one wrote.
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
        // Serves both as the session number expected on the line and, after the loop, as the
        // number of lines.
        int index = 0;
        for (std::string line; std::getline(lines, line); ++index) {
            const json session = json::parse(line);
            EXPECT_EQ(session["session"], index);
            // "sessions-" is 9 characters long, so the stem "sessions-default" leaves "default",
            // the label the line must carry.
            EXPECT_EQ(session["economy"], fs::path(file).stem().string().substr(9));
            EXPECT_EQ(session["minutes"], 2.0);
            EXPECT_EQ(session["timeline"].size(), 3u) << "minutes 0, 1 and 2";
            EXPECT_GT(session["drops"].get<int>(), 20) << "a drop every 1 to 3 s";
            EXPECT_GT(session["packets_opened"].get<int>(), 0);
        }
        // Without this count an empty file would pass, as the checks in the loop would not run at
        // all.
        EXPECT_EQ(index, 3);
    }
    EXPECT_EQ(runs[0].out, runs[1].out) << "the summary table";
    EXPECT_NE(runs[0].out.find("default"), std::string::npos) << runs[0].out;
    EXPECT_NE(runs[0].out.find("generous"), std::string::npos) << runs[0].out;

    const long long paid = MoneyCents(dir / "first/out/sessions-default.jsonl");
    const long long generous = MoneyCents(dir / "first/out/sessions-generous.jsonl");
    EXPECT_GT(paid, 0);
    // More than a quarter above the default is required, in whole cents: with 40 paid, the
    // generous run must reach at least 51.
    EXPECT_GT(generous, paid + paid / 4) << "a share of 1 % instead of 0.3 %";

    // The server took the sessions' simulated clock for its times: every player was made at
    // the session epoch, 2026-01-05T08:00:00Z, whatever the time of day of the run.
    sqlite3* db = nullptr;
    // Opened for reading only, after the run has ended, so the check cannot change the database it
    // looks at.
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
        // The epoch plus the two minutes of play, 120000 ms, plus one second to spare: no player
        // may have been seen after 1767600121000.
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
    // The report is built from the files alone, so equality shows that the lines hold everything
    // the table needs, for both economies.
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
    // An `ecpm` entry for an ad kind the program must refuse, beside a key it accepts, so the
    // message can only be about the kind.
    std::ofstream(dir / "unpriced.json") << R"({"cashLimit": 1, "ecpm": {"video": 2}})";
    // The file it points at is not created, so reading the economy gets as far as the reference
    // and fails there.
    std::ofstream(dir / "pointing.json") << R"({"cashLimit": 1, "adSimulator": "nowhere.json"})";
    const std::string economy = (kEconomies / "default.json").string();
    const std::string out = (dir / "out").string();
    // One command line, the exit code it must give and a piece of the error text. Only a piece is
    // compared, so the rest of the wording may change.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    // Exit code 2 also covers sweep keys and values that can be judged only against the economy's
    // content, such as `noSuchKey=1,2`; an economy file that is itself missing or refused gives 1.
    // A new case needs nothing but a row here, as the loop below runs them all.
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
        {{"--economy", economy, "--sessions", "1", "--sweep", "packetShare"}, 2, "--sweep needs KEY=V1,V2"},
        {{"--economy", economy, "--sessions", "1", "--sweep", "a..b=1"}, 2, "not a dotted path"},
        {{"--economy", economy, "--sessions", "1", "--sweep", "x=[1,2"}, 2, "unclosed"},
        {{"--economy", economy, "--sessions", "1", "--out", out, "--sweep", "noSuchKey=1,2"}, 2,
         "has no key \"noSuchKey\""},
        {{"--economy", economy, "--sessions", "1", "--out", out, "--sweep", "ecpm.rewarded=1,x"}, 2,
         "\"x\" is not a value of the kind"},
        {{"--economy", economy, "--vs", (kEconomies / "generous.json").string(), "--sessions", "1", "--sweep",
          "packetShare=1,2"},
         2,
         "--sweep and --vs exclude each other"},
        {{"--economy", economy, "--sessions", "1", "--days", "0"}, 2, "--days needs"},
        {{"--economy", economy, "--sessions", "1", "--shard", "3/3"}, 2, "--shard needs K/N"},
        {{"--economy", economy, "--sessions", "1", "--shard", "1"}, 2, "--shard needs K/N"},
        {{"report", (dir / "bad.jsonl").string(), "--shard", "0/2"}, 2, "does not go with report"},
        {{"--economy", (dir / "unpriced.json").string(), "--sessions", "1", "--out", out}, 1,
         "unknown ad kind \"video\""},
        {{"--economy", (dir / "pointing.json").string(), "--sessions", "1", "--out", out}, 1,
         "\"adSimulator\": cannot read"},
        // Every session of a program that ends at once without a line: named, the run goes on.
        {{"--economy", economy, "--sessions", "2", "--minutes", "1", "--out", out, "--brimo",
          "/bin/false"},
         1,
         "default session 1 (seed"},
    };
    // Numbers the folders case0, case1 and so on, so the captured output of one case does not
    // replace that of another.
    int n = 0;
    for (const Case& c : cases) {
        const Outcome run = Economy(dir / ("case" + std::to_string(n++)), c.args);
        // The command line joined with spaces, used only to tell in a failure which row it was.
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        EXPECT_EQ(run.code, c.code) << line << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << line << "\n" << run.err;
    }
    // Help that was asked for is a success, and its text is looked for on standard output, not
    // among the errors.
    const Outcome help = Economy(dir / "help", {"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--vs FILE"), std::string::npos);
}

// A session whose game ended with balances other than its server's is named, and the report
// ends with 1; gold used and not reported yet is the game's alone.
TEST(EconomyRunTest, SessionsWhoseBalancesDifferFromTheServersAreNamed) {
    brimo::test::TempDir dir;
    // The part all the lines share. It ends with a comma because each line continues with its own
    // `balances` object.
    const std::string common =
        R"("minutes":1.0,"games":1,"drops":30,"merges":20,"best_score":80,"ads":{"reward":1},)"
        R"("packets_offered":1,"packets_opened":1,"money_cents":40,"gold":100,"bubbles":0,)"
        R"("withdrawals":{"money":0,"gold":0},"reachable_min":{"money 100":null},"errors":0,)"
        R"("timeline":[{"min":0,"money_cents":0,"gold":0,"ads":0}],)";
    // `balances` is JSON text put into the line as it stands; `named` says whether the report must
    // name that session.
    struct Case {
        const char* balances;
        bool named;
    };
    // Gold not reported yet is taken off the game's gold before the comparison: 110 with 10 not
    // reported matches the server's 100, while 110 with 0 not reported does not. A server balance
    // of null counts as a difference too.
    const Case cases[] = {
        {R"({"game":{"money_cents":40,"gold":100,"gold_not_reported":0},)"
         R"("server":{"money_cents":40,"gold":100}})",
         false},
        {R"({"game":{"money_cents":100,"gold":100,"gold_not_reported":0},)"
         R"("server":{"money_cents":0,"gold":100}})",
         true},
        {R"({"game":{"money_cents":40,"gold":100,"gold_not_reported":0},"server":null})", true},
        {R"({"game":{"money_cents":40,"gold":110,"gold_not_reported":10},)"
         R"("server":{"money_cents":40,"gold":100}})",
         false},
        {R"({"game":{"money_cents":40,"gold":110,"gold_not_reported":0},)"
         R"("server":{"money_cents":40,"gold":100}})",
         true},
    };
    {
        // The block ends the stream's life, so the file is written out and closed before the
        // report reads it.
        std::ofstream file(dir / "sessions.jsonl");
        int i = 0;
        for (const Case& c : cases) {
            // The seed is 100 plus the index, so the line of case 1 is later looked up as "default
            // session 1 (seed 101)".
            file << R"({"economy":"default","session":)" << i << R"(,"seed":)" << 100 + i << ","
                 << common << R"("balances":)" << c.balances << "}\n";
            ++i;
        }
    }
    const Outcome run = Economy(dir / "report", {"report", (dir / "sessions.jsonl").string()});
    // The sessions that differ decide the exit code even though every line could be read and the
    // table is printed.
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.out.find("default"), std::string::npos) << "the table still comes";
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const std::string name =
            "default session " + std::to_string(i) + " (seed " + std::to_string(100 + i) + ")";
        // Compared in both directions: a session that should be named must appear, and one that
        // matches must not.
        EXPECT_EQ(run.err.find(name) != std::string::npos, cases[i].named) << name << "\n"
                                                                           << run.err;
    }
    // From the second case: the game's 100 cents are shown as 1.00 yuan and the server's 0 as
    // 0.00, with equal gold on both sides.
    EXPECT_NE(run.err.find("game 1.00 yuan, 100 gold; server 0.00 yuan, 100 gold"),
              std::string::npos)
        << run.err;
}

// Without a server the bot still plays; the failed requests are counted as errors.
TEST(EconomyRunTest, OfflineTheBotPlaysAndCountsTheErrors) {
    brimo::test::TempDir dir;
    // The game is started directly, not through the economy runner, with all four addresses
    // pointing at port 9 of the local machine, where no server was started for it.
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
    // The whole output is parsed as one value, so anything printed besides the session line makes
    // the parse throw and the test fail.
    const json line = json::parse(Read(dir / "out.txt"));
    EXPECT_GT(line["drops"].get<int>(), 15);
    EXPECT_GT(line["merges"].get<int>(), 0);
    EXPECT_GT(line["errors"].get<int>(), 0);
    // The packets and their money come from the server, so both stay at 0 here however well the
    // bot plays.
    EXPECT_EQ(line["money_cents"], 0);
    EXPECT_EQ(line["packets_offered"], 0);
    EXPECT_FALSE(line.contains("economy")) << "no label was given";
}

// Ctrl-C ends the run: the sessions and the server are stopped, the exit code says so.
TEST(EconomyRunTest, AStopSignalEndsTheSessionsAndTheServer) {
    brimo::test::TempDir dir;
    Child child;
    std::string error;
    // Also the mark by which the processes of this run are recognised at the end: it is unique to
    // the test because it lies in the temporary folder.
    const fs::path out = dir / "out";
    // Four sessions of 600 minutes, two at a time, keep the run busy until the signal comes; a run
    // that finished first could not end with the expected code.
    ASSERT_TRUE(
        child.Start({BRIMO_ECONOMY, "--economy", (kEconomies / "default.json").string(),
                     "--sessions", "4", "--jobs", "2", "--minutes", "600", "--out", out.string()},
                    dir / "stdout.txt", dir / "stderr.txt", error))
        << error;
    // Once both sessions play, the run is stopped.
    for (int i = 0; i < 1000 && !fs::exists(out / "default/session-1/brimo.log"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above also ends after 1000 waits of 10 ms, about 10 s, so whether the file really
    // came has to be asked again before the signal is sent.
    ASSERT_TRUE(fs::exists(out / "default/session-1/brimo.log")) << Read(dir / "stderr.txt");
    // The signal goes to the runner's process alone, not to a process group as it would from a
    // terminal, so the runner itself has to stop its sessions and its server.
    kill(child.pid(), SIGINT);
    for (int i = 0; i < 1000 && !child.Poll(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(child.running()) << "still running 10 s after SIGINT";
    // 130 is 128 plus 2, the number of SIGINT. The child must exit with it by itself; being killed
    // by the signal would not count as an exit.
    EXPECT_TRUE(WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 130)
        << Read(dir / "stderr.txt");
    // No process of the run is left: none names its folder on its command line.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        // Entries of /proc that are not processes, and processes that end during the walk, read as
        // empty and so pass. The arguments are separated by NUL bytes, but the path lies within a
        // single argument, so a plain search finds it.
        const std::string cmdline = Read(entry.path() / "cmdline");
        EXPECT_EQ(cmdline.find(out.string()), std::string::npos) << cmdline;
    }
}


// The lines without their newlines; a newline at the end of the file does not add an empty line.
std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(Read(file));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The default economy with one key changed, in a folder of its own so that it keeps its label.
fs::path EconomyWith(const fs::path& dir, const std::string& key, const json& value) {
    json economy = json::parse(Read(kEconomies / "default.json"));
    // Replaces the value or adds the key. A misspelt key is not noticed here, only by the program
    // that reads the file.
    economy[key] = value;
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is handed out.
    std::ofstream(dir / "default.json") << economy.dump(2);
    return dir / "default.json";
}

// Each value of a sweep plays the sessions a separate run of the economy with that value
// plays, line for line; the saved sweep reports the table the run printed.
TEST(EconomyRunTest, ASweepOfTwoValuesEqualsTwoSeparateRuns) {
    brimo::test::TempDir dir;
    // Given to the sweep and to both separate runs alike. The sessions can agree line for line
    // only if the seed, the count and the length do.
    const std::vector<std::string> common = {"--sessions", "2", "--minutes", "1", "--seed", "5", "--jobs", "2"};
    // Plays one economy into a folder named after the run; `extra` is where the sweep's own
    // options come in.
    auto run = [&](const std::string& name, const fs::path& economy, std::vector<std::string> extra) {
        std::vector<std::string> args = {"--economy", economy.string(), "--out", (dir / name / "out").string()};
        args.insert(args.end(), common.begin(), common.end());
        args.insert(args.end(), extra.begin(), extra.end());
        return Economy(dir / name, args);
    };
    const Outcome sweep = run("sweep", kEconomies / "default.json",
                              {"--sweep", "packetShare=0.003,0.02", "--chart", (dir / "sweep.png").string()});
    ASSERT_EQ(sweep.code, 0) << sweep.err;
    const Outcome low = run("low", EconomyWith(dir / "low", "packetShare", 0.003), {});
    const Outcome high = run("high", EconomyWith(dir / "high", "packetShare", 0.02), {});
    ASSERT_EQ(low.code, 0) << low.err;
    ASSERT_EQ(high.code, 0) << high.err;
    // The number in the file name is the place of the value in the list: 0.003 is sweep-0 and 0.02
    // is sweep-1.
    EXPECT_EQ(Read(dir / "sweep/out/sessions-default.sweep-0.jsonl"), Read(dir / "low/out/sessions-default.jsonl"));
    EXPECT_EQ(Read(dir / "sweep/out/sessions-default.sweep-1.jsonl"), Read(dir / "high/out/sessions-default.jsonl"));
    // Makes the two comparisons above worth something: if the key had no effect, or the files were
    // empty, they would hold as well.
    EXPECT_NE(Read(dir / "low/out/sessions-default.jsonl"), Read(dir / "high/out/sessions-default.jsonl"))
        << "a share of 2 % pays otherwise";
    // What the server was given: the one key changed, the runner's own keys taken out.
    const json served = json::parse(Read(dir / "sweep/out/economy-default.sweep-1.json"));
    EXPECT_EQ(served["packetShare"], 0.02);
    EXPECT_FALSE(served.contains("ecpm"));
    EXPECT_NE(sweep.out.find("packetShare=0.003 (N=2)"), std::string::npos) << sweep.out;
    EXPECT_NE(sweep.out.find("packetShare=0.02 (N=2)"), std::string::npos) << sweep.out;
    EXPECT_NE(sweep.out.find("ad revenue (yuan)"), std::string::npos) << sweep.out;

    // The files are given in reverse, value 1 before value 0, and the table must still equal the
    // sweep's, so the order on the command line must not matter.
    const Outcome report = Economy(dir / "report", {"report", (dir / "sweep/out/sessions-default.sweep-1.jsonl").string(),
                                                    (dir / "sweep/out/sessions-default.sweep-0.jsonl").string(),
                                                    "--chart", (dir / "again.png").string()});
    ASSERT_EQ(report.code, 0) << report.err;
    EXPECT_EQ(report.out, sweep.out);
    EXPECT_EQ(Read(dir / "again.png"), Read(dir / "sweep.png"));
}

// Over days a player keeps its device and data directory: the server knows one player, whose
// balance is what the days paid in less what they took out, and each day starts at the
// player's reminder time.
TEST(EconomyRunTest, AThreeDayRunCarriesTheStoredBalancesAcrossDays) {
    brimo::test::TempDir dir;
    const fs::path out = dir / "out";
    const Outcome run = Economy(dir.path(), {"--economy", (kEconomies / "default.json").string(), "--sessions", "2",
                                      "--days", "3", "--minutes", "2", "--seed", "3", "--jobs", "2", "--out",
                                      out.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    std::map<int, long long> owed;  // by session: paid in less withdrawn
    // By session, the money of each day in the order of the lines.
    std::map<int, std::vector<long long>> paid;
    int lines = 0;
    for (const std::string& line : Lines(out / "sessions-default.jsonl")) {
        const json day = json::parse(line);
        const int session = day["session"];
        // Read before this day's amount is added, so the first line of a session expects day 1 and
        // the next day 2. The days of one session must follow one another in the file; lines of
        // different sessions may alternate.
        EXPECT_EQ(day["day"], static_cast<int>(paid[session].size()) + 1) << line.substr(0, 80);
        paid[session].push_back(day["money_cents"].get<long long>());
        owed[session] += day["money_cents"].get<long long>() - day["withdrawn_cents"].get<long long>();
        ++lines;
    }
    // Two sessions of three days each, one line per day.
    EXPECT_EQ(lines, 6);
    for (const auto& [session, days] : paid) {
        ASSERT_EQ(days.size(), 3u);
        // A day may pass without a packet; the balance must still grow on a later day.
        EXPECT_GT(days[0], 0) << "session " << session << " earned on its first day";
        EXPECT_GT(days[1] + days[2], 0) << "session " << session << " earned on a later day";
    }

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((out / "devserver-default.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    // Sorted by creation time so that the rows can be matched with the sorted start times below;
    // the query brings no session number to match them by.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT cents, created_ms, seen_ms FROM players ORDER BY created_ms", -1, &q,
                                 nullptr),
              SQLITE_OK);
    std::vector<long long> balances, expected;
    for (const auto& [session, cents] : owed) expected.push_back(cents);
    std::vector<std::int64_t> starts;
    // The start times are computed with the seed the run was given, 3, and with each session's
    // index, so this 3 must follow the `--seed` option above.
    for (int i = 0; i < 2; ++i) {
        std::tm t{};
        const std::string first = brimo::economy::DayStart(3, i, 1);
        const std::string third = brimo::economy::DayStart(3, i, 3);
        EXPECT_TRUE(first.find("T12:10:00Z") != std::string::npos || first.find("T19:10:00Z") != std::string::npos)
            << first;
        // Day 1 is 2026-01-05, so day 3 is two dates later; from the tenth character on, the
        // string holds the time of day.
        EXPECT_EQ(third.substr(0, 10), "2026-01-07");
        EXPECT_EQ(third.substr(10), first.substr(10)) << "the same reminder every day";
        // The time is UTC, hence `timegm`, which does not depend on the machine's time zone. `t`
        // starts out zeroed because `strptime` fills in only the fields it reads. The result is
        // turned into milliseconds, as the database keeps them.
        strptime(first.c_str(), "%Y-%m-%dT%H:%M:%SZ", &t);
        starts.push_back(static_cast<std::int64_t>(timegm(&t)) * 1000);
    }
    // A session with the evening reminder starts after one with the midday reminder whatever its
    // index, so the times need the same order as the rows.
    std::sort(starts.begin(), starts.end());
    int players = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
        balances.push_back(sqlite3_column_int64(q, 0));
        // Guards the index into `starts`, which has two entries. Further rows are still counted,
        // so a surplus player fails the count below instead of reading past the end.
        if (players < 2) {
            EXPECT_GE(sqlite3_column_int64(q, 1), starts[players]);
            EXPECT_LT(sqlite3_column_int64(q, 1), starts[players] + 60000) << "made on day 1";
            // Two full days, 172800000 ms, after the first start, which only play on the third day
            // can reach.
            EXPECT_GE(sqlite3_column_int64(q, 2), starts[players] + 2 * 86400000LL) << "seen on day 3";
        }
        ++players;
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    EXPECT_EQ(players, 2) << "one player per device over the three days";
    // Nothing here ties a player's row to a session, so both lists are sorted by amount and
    // compared as wholes.
    std::sort(balances.begin(), balances.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(balances, expected) << "the server's balances: the days' money in less what went out";
    EXPECT_NE(run.out.find("reached on day"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(N=2 players)"), std::string::npos) << run.out;
}

// GNU parallel's path, or nothing when it is not installed.
fs::path Parallel() {
    // Looks through the folders of PATH in order and takes the first executable `parallel`. An
    // unset PATH is read as an empty one, because a string cannot be built from the null that
    // `getenv` returns.
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(path, folder, ':');)
        if (!folder.empty() && access((fs::path(folder) / "parallel").c_str(), X_OK) == 0)
            return fs::path(folder) / "parallel";
    return {};
}

struct ShardCase {
    std::vector<std::string> args;  // of the run, the same for the whole run and its shards
    // At least 2 is needed: the check for a missing shard leaves out shard 1, which a run of one
    // shard would not have.
    int shards;
};

// Plays the whole run and its shards (one after another, or side by side under GNU parallel)
// and compares the merged shards' table and chart with the whole run's, byte for byte.
void ExpectShardsMergeIntoTheWholeRun(const ShardCase& c, bool parallel) {
    // The function must return void, since the ASSERT macros leave it with a plain return. Such a
    // failure ends only this function, so its callers do nothing after the call.
    brimo::test::TempDir dir;
    std::vector<std::string> whole = c.args;
    whole.insert(whole.end(), {"--out", (dir / "whole").string(), "--chart", (dir / "whole.png").string()});
    const Outcome all = Economy(dir / "run", whole);
    ASSERT_EQ(all.code, 0) << all.err;
    // All shards write into one folder, where the shard number in the file names keeps them apart.
    std::vector<std::string> shardArgs = c.args;
    shardArgs.insert(shardArgs.end(), {"--out", (dir / "shards").string()});
    if (parallel) {
        // parallel starts each shard from its argument vector, without a shell.
        std::vector<std::string> args = {Parallel().string(), "--will-cite", "--halt", "now,fail=1", "-j",
                                         std::to_string(c.shards), BRIMO_ECONOMY};
        args.insert(args.end(), shardArgs.begin(), shardArgs.end());
        // `parallel` puts each value after ":::" in place of "{}", so with 2 shards the jobs get
        // `--shard 0/2` and `--shard 1/2`. The mark must come last, as everything after it is
        // taken as a value. With `-j` equal to the shard count all can run at once, and `--halt`
        // stops the others when one fails.
        args.insert(args.end(), {"--shard", "{}/" + std::to_string(c.shards), ":::"});
        for (int k = 0; k < c.shards; ++k) args.push_back(std::to_string(k));
        Child child;
        std::string error;
        // Started directly because the helper for the economy program would put that program in
        // front of the arguments.
        ASSERT_TRUE(child.Start(args, dir / "parallel.out", dir / "parallel.err", error)) << error;
        while (!child.Poll()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 0) << Read(dir / "parallel.err");
    } else {
        for (int k = 0; k < c.shards; ++k) {
            std::vector<std::string> args = shardArgs;
            args.insert(args.end(), {"--shard", std::to_string(k) + "/" + std::to_string(c.shards)});
            const Outcome shard = Economy(dir / ("shard" + std::to_string(k)), args);
            ASSERT_EQ(shard.code, 0) << shard.err;
        }
    }
    std::vector<std::string> report = {"report"};
    std::vector<std::string> some = {"report"};
    // Collects the files from the highest shard down, so the merge cannot rely on their order.
    // With 3 shards `report` gets 2, 1, 0 and `some` gets 2, 0.
    for (int k = c.shards - 1; k >= 0; --k) {
        const std::string file =
            (dir / "shards" / ("sessions-default.shard-" + std::to_string(k) + "-of-" + std::to_string(c.shards) + ".jsonl"))
                .string();
        report.push_back(file);
        if (k != 1) some.push_back(file);
    }
    // Appended after the files, so `report[1]` is still the highest shard when it is used below.
    report.insert(report.end(), {"--chart", (dir / "merged.png").string()});
    const Outcome merged = Economy(dir / "merged", report);
    ASSERT_EQ(merged.code, 0) << merged.err;
    EXPECT_EQ(merged.out, all.out);
    EXPECT_EQ(Read(dir / "merged.png"), Read(dir / "whole.png")) << "the chart, byte for byte";
    // A shard left out, or one of another run, is refused rather than reported as the run.
    const Outcome missing = Economy(dir / "missing", some);
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("shard 1/" + std::to_string(c.shards) + " of default is missing"), std::string::npos)
        << missing.err;
    // One shard's file beside the file of the whole run: its sessions would be counted twice if
    // the report took both.
    const Outcome mixed = Economy(dir / "mixed", {"report", (dir / "whole/sessions-default.jsonl").string(), report[1]});
    EXPECT_EQ(mixed.code, 1);
    EXPECT_NE(mixed.err.find("holds a whole run"), std::string::npos) << mixed.err;
}

TEST(EconomyRunTest, ShardsMergedAreTheWholeRunByteForByte) {
    // Five sessions do not divide evenly by three, so the merge is also tried with shards of
    // unequal size.
    ExpectShardsMergeIntoTheWholeRun(
        {{"--economy", (kEconomies / "default.json").string(), "--sessions", "5", "--minutes", "1", "--seed", "9",
          "--jobs", "2"},
         3},
        false);
}

// The same with shards of a run over days side by side under GNU parallel, as on a cluster.
TEST(EconomyRunTest, ShardsRunByGnuParallelMergeIntoTheWholeRun) {
    // Asked before anything is played, so a machine without the tool reports a skip rather than a
    // failure.
    if (Parallel().empty())
        GTEST_SKIP() << "GNU parallel is not installed (scripts/install-deps.sh --test installs it)";
    ExpectShardsMergeIntoTheWholeRun(
        {{"--economy", (kEconomies / "default.json").string(), "--sessions", "4", "--days", "2", "--minutes", "1",
          "--seed", "4", "--jobs", "1"},
         2},
        true);
}

// The report keeps nothing a stop must finish: SIGTERM ends it at once, even while it waits in
// a read (here on a pipe whose writer sent half a line and stays).
TEST(EconomyRunTest, AStopSignalEndsAReportAtOnce) {
    brimo::test::TempDir dir;
    const fs::path sessions = dir / "sessions-waiting.jsonl";
    // A named pipe in place of the session file lets the test decide when the report gets data and
    // when it has to wait.
    ASSERT_EQ(mkfifo(sessions.c_str(), 0600), 0);
    Child child;
    std::string error;
    ASSERT_TRUE(child.Start({BRIMO_ECONOMY, "report", sessions.string()}, dir / "stdout.txt",
                            dir / "stderr.txt", error))
        << error;
    // Opening the writing end succeeds once the report holds the reading end.
    int writer = -1;
    // Without a reader a non-blocking open for writing fails at once, so it is tried again every
    // 10 ms for about 30 s. A blocking open would hang the test if the report never came to read;
    // the loop also ends as soon as the report does.
    for (int i = 0; i < 3000 && writer < 0 && !child.Poll(); ++i) {
        writer = ::open(sessions.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(writer, 0) << "the report never opened its file: " << Read(dir / "stderr.txt");
    const std::string half = R"({"economy":"waiting","minutes":)";
    // The half line has no newline and the pipe stays open, so the report sees neither a full line
    // nor the end of the file and has to go on waiting.
    EXPECT_EQ(::write(writer, half.data(), half.size()), static_cast<ssize_t>(half.size()));
    kill(child.pid(), SIGTERM);
    // The writing end is closed only after this wait. Closed earlier, it would give the report an
    // end of file, and it could finish because of that rather than because of the signal.
    for (int i = 0; i < 1000 && !child.Poll(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::close(writer);
    ASSERT_FALSE(child.running()) << "still running 10 s after SIGTERM";
    // 128 plus 15, the number of SIGTERM, makes 143. It has to be the program's own exit code, so
    // a plain death by the signal fails the check.
    EXPECT_TRUE(WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 128 + SIGTERM)
        << brimo::economy::DescribeStatus(child.status()) << ": " << Read(dir / "stderr.txt");
}

}  // namespace
