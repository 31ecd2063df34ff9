/*
 * Plays seeded game sessions as child processes against a local development server, saves their
 * result lines and prints the report. ParseRunOptions turns the arguments into options; RunEconomy
 * expands them into variants (an economy, or one value of a sweep) and plays these one after
 * another, each with its own server. PlaySessions keeps up to `jobs` children going from one
 * thread by polling them, so no locks are needed. Seeds and start times depend on the run's seed,
 * the session index and the day, not on timing. The stop flag is polled in the waiting loops.
 */
#include "economy/EconomyRun.h"

#include "cli/OptionParser.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <iomanip>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

#include "economy/Child.h"
#include "economy/EconomyFile.h"
#include "economy/SavedRuns.h"
#include "economy/report/Report.h"
#include "runtime/core/NumberText.h"

namespace brimo::economy {

namespace fs = std::filesystem;

// Holds the number of the stop signal, 0 while there is none; StopCode turns it into the exit
// code.
std::atomic<int> stopRequested{0};
// RunEconomy sets it for a report only. A run that plays leaves it false, because it has children
// and a server to stop first.
std::atomic<bool> stopExitsAtOnce{false};

// The limits told here are plain text: one changed in ParseRunOptions has to be changed here as
// well.
const char* RunUsage() {
    return R"(Usage: brimo-economy --economy A.json [--vs B.json | --sweep KEY=V1,V2,...]
                     --sessions N [options]
       brimo-economy report A.jsonl... [--vs B.jsonl...] [--chart FILE] [--per-session FILE]

Measures what an economy pays: runs N headless sessions of Brimo Merge, each played by a
seeded bot for M simulated minutes, against a local development server started with the
economy file (a fresh database in DIR, the run's seed, the bot's simulated clock). Writes
one JSON line per session to DIR/sessions-<label>.jsonl in session order (and what made it
to DIR/sessions-<label>.run.json), prints a summary table (median, 10th and 90th percentile
per figure; with --vs both economies side by side and the difference), shows a progress bar
(sessions done, their rate, the time left) on a terminal and draws a PNG chart. The same
seed, economy files and N give the same files, table and chart; wall times go to standard
error.

Options:
  --economy FILE        the economy (brimo-devserver --economy); its label is the file's
                        name without extension. Two keys of its own the server never sees:
                        "ecpm" (yuan per thousand: rewarded, interstitial,
                        image_interstitial, splash per ad, banner_minute per thousand
                        minutes shown) prices the ads: the table adds ad revenue,
                        withdrawals and margins; "adSimulator" (settings, or the name of a
                        file of them) goes to every session's ad_simulator.json, and may
                        hold the "ecpm" instead
  --vs FILE             a second economy, played by the same seeded sessions
  --sweep KEY=V1,V2,... the same seeded sessions once per value of KEY, a dotted path of
                        the economy file ("packetShare", "adSimulator.fill_rate"); a key the
                        file does not have is refused. Writes
                        DIR/sessions-<label>.sweep-<i>.jsonl per value; the table shows each
                        value's figures, the chart money, ads and margins against the value
  --sessions N          sessions (players) per economy, 1 to 100000
  --minutes M           simulated minutes per session, above 0, at most 10080 (default 20)
  --days D              each player plays D days, 1 to 365, on one device and data directory:
                        a session a day from its daily reminder's time (12:10 or 19:10,
                        drawn per player); the report adds the day each withdrawal level is
                        reached
  --shard K/N           play only sessions i with i mod N = K (0 <= K < N), with the seeds of
                        the whole run; the files are named .shard-K-of-N, and "report" merges
                        the N shards into the whole run's table and chart
  --seed S              seed of the run: the server's and, derived, each session's
                        (default 1)
  --jobs J              sessions played at a time, 1 to 256 (default 1)
  --out DIR             where the session files, data directories and server databases
                        go (created; default "economy-run")
  --chart FILE          write the PNG chart to FILE
  --per-session FILE    write a CSV of every session's revenue and payouts to FILE
  --brimo FILE          the game program (default: the one built beside this program)
  --devserver FILE      the development server (default: likewise)
  --no-progress         no progress bar, even on a terminal
  -h, --help            show this text
  --version             print the version

"report" reads saved session files instead of playing: the table and, with --chart, the
chart. Several files of one economy are the shards of one run, merged; the files of a sweep
give the sweep's table and chart.

Each session plays in DIR/<label>/session-<i> (DIR/<label>.sweep-<v>/session-<i> for a
sweep's value: its settings, brimo.log, session.out and session.err; day-<d>.out and .err
over days) with TZ=UTC; each economy's server keeps
DIR/devserver-<label>.db and .log, started with DIR/economy-<label>.json.

Each session line carries the balances the game showed at the end beside the ones its server
held (read over loopback); every session where they differ is named on standard error.

Exit codes: 0 done; 1 a failure (a program missing, an economy file the server refuses, a
session that crashed or printed no session line: it is named on standard error and in
DIR/failures.txt, left out of the session file, and the other sessions still run; or a
session whose balances differ from the server's); 2 bad usage; 130, 143 stopped by SIGINT
or SIGTERM (the sessions and the server are stopped).
)";
}

// Each entry of the option table writes straight into `r.options` and returns a message, empty
// when the value is accepted. Checks that concern several options follow once all words are read.
// The caller must look at `error` before using the options, since some may already be set when it
// is not empty.
ParsedOptions ParseRunOptions(const std::vector<std::string>& args) {
    ParsedOptions r;
    RunOptions& o = r.options;
    std::vector<std::string> words = args;
    // "report" counts only as the first word, and it must be known before the table is built,
    // because --vs takes several values with it.
    if (!words.empty() && words[0] == "report") {
        o.report = true;
        words.erase(words.begin());
    }
    using Kind = brimo::cli::Option::Kind;
    bool sessionsGiven = false;
    std::string playOnly;  // the first option that only a run that plays takes
    // Wraps an option's setter so that the first such option is remembered by name; with report
    // that name becomes the error.
    const auto plays = [&playOnly](const char* name, auto take) {
        return [&playOnly, name, take](const std::string& v) {
            if (playOnly.empty()) playOnly = name;
            return take(v);
        };
    };
    const auto path = [](fs::path& out) {
        return [&out](const std::string& v) {
            out = v;
            return std::string();
        };
    };
    // The number is stored before its range is tested, so `out` may hold a refused value; the
    // returned problem is what stops the run.
    const auto whole = [](int& out, int least, int most, std::string problem) {
        return [&out, least, most, problem](const std::string& v) {
            if (!rt::ParseWholeNumber(v, out) || out < least || out > most) return problem;
            return std::string();
        };
    };
    const std::vector<brimo::cli::Option> table = {
        {"help", 'h', Kind::Flag,
         [&o](const std::string&) {
             o.help = true;
             return std::string();
         }},
        {"version", 0, Kind::Flag,
         [&o](const std::string&) {
             o.version = true;
             return std::string();
         }},
        {"no-progress", 0, Kind::Flag,
         plays("--no-progress",
               [&o](const std::string&) {
                   o.progress = false;
                   return std::string();
               })},
        // With report, --vs takes the other economy's session files, one or several.
        {"vs", 0, o.report ? Kind::Values : Kind::Value,
         [&o](const std::string& v) {
             // In a run that plays, only `vs` is used; report collects each file in `reportB`, and
             // `vs` keeps the first of them.
             if (o.report) o.reportB.push_back(v);
             if (o.vs.empty()) o.vs = v;
             return std::string();
         }},
        {"economy", 0, Kind::Value, plays("--economy", path(o.economy))},
        {"out", 0, Kind::Value, plays("--out", path(o.out))},
        {"chart", 0, Kind::Value, path(o.chart)},
        {"per-session", 0, Kind::Value, path(o.perSession)},
        {"brimo", 0, Kind::Value, plays("--brimo", path(o.game))},
        {"devserver", 0, Kind::Value, plays("--devserver", path(o.devserver))},
        {"sweep", 0, Kind::Value,
         plays("--sweep",
               [&o](const std::string& v) {
                   // Parsed here only to refuse bad text early. The text itself is kept, and
                   // Variants parses it again when the economy file is at hand.
                   Sweep sweep;
                   std::string error;
                   if (!ParseSweep(v, sweep, error)) return error;
                   o.sweep = v;
                   return std::string();
               })},
        {"days", 0, Kind::Value,
         plays("--days", whole(o.days, 1, 365, "--days needs a whole number from 1 to 365"))},
        {"shard", 0, Kind::Value,
         plays("--shard",
               [&o](const std::string& v) {
                   // "2/8" gives index 2 of 8 shards. A count of 0 elsewhere means that the run is
                   // not sharded, so 0 is refused as an explicit count.
                   const auto slash = v.find('/');
                   if (slash == std::string::npos ||
                       !rt::ParseWholeNumber(v.substr(0, slash), o.shardIndex) ||
                       !rt::ParseWholeNumber(v.substr(slash + 1), o.shardCount) ||
                       o.shardCount < 1 || o.shardCount > 100000 || o.shardIndex < 0 ||
                       o.shardIndex >= o.shardCount)
                       return std::string(
                           "--shard needs K/N with 0 <= K < N <= "
                           "100000");
                   return std::string();
               })},
        {"sessions", 0, Kind::Value,
         plays("--sessions",
               [&, check = whole(o.sessions, 1, 100000,
                                 "--sessions needs a whole number from 1 to 100000")](
                   const std::string& v) {
                   // Noted apart from the value, so that leaving --sessions out can be told from
                   // giving it.
                   sessionsGiven = true;
                   return check(v);
               })},
        {"minutes", 0, Kind::Value,
         plays("--minutes",
               [&o](const std::string& v) {
                   if (!rt::ParseFiniteNumber(v, o.minutes) || o.minutes <= 0 || o.minutes > 10080)
                       return std::string(
                           "--minutes needs minutes above 0, at "
                           "most 10080");
                   return std::string();
               })},
        {"seed", 0, Kind::Value,
         plays("--seed",
               [&o](const std::string& v) {
                   return rt::ParseWholeNumber(v, o.seed) ? std::string()
                                                          : std::string(
                                                                "--seed needs a non-negative "
                                                                "whole number");
               })},
        {"jobs", 0, Kind::Value,
         plays("--jobs", whole(o.jobs, 1, 256, "--jobs needs a whole number from 1 to 256"))},
    };
    const brimo::cli::Parsed parsed = brimo::cli::Parse(words, table);
    if (!parsed.error.empty()) {
        r.error = parsed.error;
        return r;
    }
    if (o.report) {
        if (!playOnly.empty()) {
            r.error = playOnly + " does not go with report";
            return r;
        }
        for (const std::string& file : parsed.operands) o.reportA.push_back(file);
        // Help and version are answered without a session file.
        if (o.reportA.empty() && !o.help && !o.version) {
            r.error = "report needs a session file";
            return r;
        }
        // Report returns here, before the checks on --economy and --sessions, which it does not
        // need.
        if (!o.reportA.empty()) o.economy = o.reportA.front();
        return r;
    }
    if (!parsed.operands.empty()) {
        r.error = "unexpected argument " + parsed.operands.front();
        return r;
    }
    if (o.help || o.version) return r;
    // The first problem found is the one told. Labels must differ because they name the output:
    // a/x.json and b/x.json would both write sessions-x.jsonl, and the second would replace the
    // first.
    if (o.economy.empty())
        r.error = "--economy is needed";
    else if (!sessionsGiven)
        r.error = "--sessions is needed";
    else if (!o.vs.empty() && LabelOf(o.vs) == LabelOf(o.economy))
        r.error = "--economy and --vs need files of different names (the names label them)";
    else if (!o.vs.empty() && !o.sweep.empty())
        r.error = "--sweep and --vs exclude each other";
    if (o.out.empty()) o.out = "economy-run";
    return r;
}

// Only the last extension goes: "dir/base.v2.json" gives "base.v2".
std::string LabelOf(const fs::path& file) {
    return file.stem().string();
}

// Depends on nothing but the pair, so a shard gives its sessions the seeds they have in the whole
// run. The unsigned products wrap around by definition, which makes the result the same on each
// machine. Changing a constant or a shift changes the play of every session, and new results no
// longer match saved ones.
std::uint64_t SessionSeed(std::uint64_t seed, int index) {
    // A mixed value of the pair, kept to 31 bits so that it reads and passes easily.
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(index) + 1;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z & 0x7FFFFFFFull;
}

// Days count from 1: day 3 of an evening player gives "2026-01-07T19:10:00Z", of a noon player
// "2026-01-07T12:10:00Z".
std::string DayStart(std::uint64_t seed, int index, int day) {
    // Midnight of 2026-01-05 (UTC), the first day; a player keeps its reminder for every day.
    constexpr std::int64_t kFirstMidnight = 1767571200;
    // The seed is altered before mixing so that this draw is separate from the session's own seed.
    // The day is left out of it, which is what keeps the choice the same from day to day.
    const bool evening = SessionSeed(seed ^ 0xDA11ull, index) & 1;
    const std::time_t t = static_cast<std::time_t>(kFirstMidnight + (day - 1) * 86400LL +
                                                   (evening ? 19 * 3600 + 600 : 12 * 3600 + 600));
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

namespace {

// A file that cannot be opened gives empty text, which the callers see as a file without lines.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The programs beside this one in the build tree: economy/ → ../desktop, ../devserver.
fs::path Beside(const fs::path& given, const char* folder, const char* name) {
    // A path from the command line is taken as it is; RunEconomy tests afterwards whether it can
    // be run.
    if (!given.empty()) return given;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // Without the link the bare name is returned, which is then looked for in the working
    // directory.
    if (ec) return name;
    for (const fs::path& candidate :
         {self.parent_path() / name, self.parent_path().parent_path() / folder / name})
        if (fs::exists(candidate)) return candidate;
    // Neither place has the program; the path is still returned so that the error message can name
    // where it was expected.
    return self.parent_path().parent_path() / folder / name;
}

// A directory one may enter passes the X_OK test too, so directories are ruled out separately.
bool Executable(const fs::path& file) {
    return access(file.c_str(), X_OK) == 0 && !fs::is_directory(file);
}

/// The development server of one economy, started on an ephemeral port.
class Server {
  public:
    /// False with `error` set when it does not come up (its own message included).
    bool Start(const fs::path& program, const fs::path& economy, const fs::path& given,
               std::uint64_t seed, const fs::path& dir, const std::string& label,
               std::string& error) {
        const fs::path db = dir / ("devserver-" + label + ".db");
        // The suffixes are those SQLite gives to a database's side files. They go together with
        // the database, so that nothing of an earlier run in the same folder is carried over; a
        // file that is not there is no error.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db.string() + suffix);
        const fs::path out = dir / ("devserver-" + label + ".out");
        const fs::path log = dir / ("devserver-" + label + ".log");
        // Port 0 lets the system choose a free port, so several runs can go on side by side. The
        // server tells the chosen one in its start message.
        std::vector<std::string> argv = {program.string(),
                                         "--port",
                                         "0",
                                         "--db",
                                         db.string(),
                                         "--seed",
                                         std::to_string(seed),
                                         "--client-clock",
                                         "--economy",
                                         economy.string()};
        // Standard output goes to its own file because the port is read from it; standard error
        // becomes the log that is quoted on failure.
        if (!child_.Start(argv, out, log, error)) return false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until && !stopRequested.load()) {
            // The file is read anew on each turn, as the server may not have written yet. In a
            // line such as "  port 40123" the number starts after 7 characters, so this must match
            // the text that the server's main prints.
            std::istringstream lines(ReadFile(out));
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("  port ", 0) == 0 && rt::ParseWholeNumber(line.substr(7), port_)) return true;
            // Looked at after the output, so an early end is reported only when no port was found.
            if (child_.Poll()) {
                // The server's own message goes into the error, with its line ends cut off so that
                // it closes the sentence.
                std::string why = ReadFile(log);
                while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
                error = "brimo-devserver did not start with " + given.string() +
                        (given == economy ? "" : " (as " + economy.string() + ")") + " (" +
                        DescribeStatus(child_.status()) + ")" + (why.empty() ? "" : ": " + why);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Reached after 15 s or on a stop request, with the server still running, so it is ended
        // before returning.
        error =
            stopRequested.load() ? "stopped" : "brimo-devserver did not say its port within 15 s";
        child_.Stop(SIGTERM, 2);
        return false;
    }
    void Stop() { child_.Stop(SIGTERM, 5); }
    // Poll also reaps a server that has ended, so this is more than a query and cannot be const.
    bool Alive() { return !child_.Poll(); }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    Child child_;
    int port_ = 0;
};

// One economy as it is played: an economy file, or one value of a sweep of it.
struct Variant {
    std::string label;  // the economy's, in every session line
    std::string name;   // in file names: the label, ".sweep-<i>" for a sweep's value
    fs::path given;     // the economy file named on the command line
    EconomyParts parts;
    std::optional<RunDescription::SweepPoint> sweep;
};

// Index 2 of 8 gives ".shard-2-of-8". The suffix goes into the names of the files, so that shards
// can share one folder without replacing each other's results.
std::string ShardSuffix(const RunOptions& o) {
    if (o.shardCount == 0) return "";
    return ".shard-" + std::to_string(o.shardIndex) + "-of-" + std::to_string(o.shardCount);
}

// The line a day's session printed, with its day in front.
std::string WithDay(const std::string& line, int day) {
    // The line must begin with a brace, which `finish` makes sure of. It is edited as text, so the
    // game's figures keep their exact spelling: {"gold":5} on day 2 becomes {"day":2,"gold":5}.
    const std::string head = "{\"day\":" + std::to_string(day);
    const auto rest = line.find_first_not_of(" \t", 1);
    // An empty object gets no comma, as {"day":2,} would not be valid JSON.
    if (rest != std::string::npos && line[rest] == '}') return head + "}";
    return head + "," + line.substr(1);
}

// Sessions play in one time zone wherever the run is, so shards on other machines match.
const std::vector<std::string> kSessionEnvironment = {"TZ=UTC0"};

/// Plays every session of one variant; returns false when the run must end (stopped, or the
/// server went away). `lines` gets every player's lines by index (empty for a player that
/// failed); failed sessions are named.
bool PlaySessions(const RunOptions& o, const fs::path& game, const Variant& variant,
                  const std::vector<int>& players, const std::string& base, Server& server,
                  ProgressBar& bar, std::vector<std::vector<std::string>>& lines,
                  std::vector<std::string>& failures, std::ostream& err) {
    const fs::path root = o.out / variant.name;
    // Without --days the option is 0, which still means one session per player.
    const int days = std::max(o.days, 1);
    struct Running {
        std::size_t player;  // in `players`
        int day;
        Child child;
        fs::path dir;
    };
    // Each entry owns its process. When the function returns early, the destructor of Child stops
    // the sessions that are still playing.
    std::deque<Running> running;
    // Players whose next day is due, in order; a player's days follow one another.
    std::deque<std::pair<std::size_t, int>> ready;
    for (std::size_t p = 0; p < players.size(); ++p) ready.emplace_back(p, 1);
    // One slot per player from the start: sessions may end in any order, yet their lines are
    // written out in player order.
    lines.assign(players.size(), {});
    std::ostringstream minutes;
    // The stream writes 20 as "20" and 0.5 as "0.5", where std::to_string would add zeros.
    minutes << o.minutes;
    // With days each day has its own pair of files, since the days share one directory and would
    // overwrite each other.
    auto outputs = [&](const fs::path& dir, int day) {
        if (o.days == 0) return std::pair{dir / "session.out", dir / "session.err"};
        const std::string stem = "day-" + std::to_string(day);
        return std::pair{dir / (stem + ".out"), dir / (stem + ".err")};
    };
    // The message begins with a line break because the progress bar may occupy the current line.
    // The text is kept as well, for the list at the end of the run.
    auto fail = [&](int index, int day, const std::string& why) {
        failures.push_back(variant.name + " session " + std::to_string(index) + " (seed " +
                           std::to_string(SessionSeed(o.seed, index)) + ")" +
                           (o.days ? " day " + std::to_string(day) : "") + " " + why);
        err << "\nbrimo-economy: " << failures.back() << '\n';
    };
    // A player that failed on a day plays no more days; its lines are left out.
    auto drop = [&](std::size_t p, int day) {
        lines[p].clear();
        // The failed day and those after it count as done, so the bar still reaches its total: a
        // failure on day 3 of 7 advances it by 5.
        bar.Advance(days - day + 1);
    };
    // Call it only after Poll has returned true, since the status is not valid before. The last
    // output line that starts with a brace is taken as the result, so other output ahead of it
    // does no harm.
    auto finish = [&](Running& r) {
        const int status = r.child.status();
        std::string line;
        std::istringstream out(ReadFile(outputs(r.dir, r.day).first));
        for (std::string l; std::getline(out, l);)
            if (!l.empty() && l.front() == '{') line = l;
        nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
        // Both are needed: a clean exit and a line that parses to an object. With no such line the
        // text is empty, which does not parse either.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !parsed.is_object()) {
            fail(players[r.player], r.day,
                 DescribeStatus(status) + (parsed.is_object() ? "" : ", no session line") + "; see " +
                     outputs(r.dir, r.day).second.string());
            drop(r.player, r.day);
            return;
        }
        lines[r.player].push_back(o.days ? WithDay(line, r.day) : line);
        bar.Advance();
        // The next day is queued only now, because it plays on in the directory this one has just
        // left. At the front of the queue it starts before players who have not begun.
        if (r.day < days) ready.emplace_front(r.player, r.day + 1);
    };
    // Each turn starts sessions while there are free places, collects those that ended, and then
    // checks the server. It ends when nobody plays and nobody waits, as `finish` may still add a
    // day after the queue has run empty.
    while (!ready.empty() || !running.empty()) {
        if (stopRequested.load()) return false;
        while (!ready.empty() && static_cast<int>(running.size()) < o.jobs) {
            const auto [p, day] = ready.front();
            ready.pop_front();
            const int index = players[p];
            Running r{p, day, Child(), root / ("session-" + std::to_string(index))};
            std::error_code ec;
            // Day 1 starts from an empty directory, so a repeated run finds no old state. Later
            // days must keep it, as the player's progress is in there.
            if (day == 1) fs::remove_all(r.dir, ec);
            // The error code is not looked at here: without the directory the output files cannot
            // be opened, and the session is reported as failed.
            fs::create_directories(r.dir, ec);
            if (variant.parts.adSimulator)
                std::ofstream(r.dir / "ad_simulator.json", std::ios::trunc)
                    << variant.parts.adSimulator->dump(2) << '\n';
            // The bot gets this same seed on each day of a player; only the game's own --seed
            // changes from day 2 on.
            const std::uint64_t seed = SessionSeed(o.seed, index);
            // The arguments reach the game without a shell, so the braces, "?" and "&" in the
            // config URL need no quoting.
            std::vector<std::string> argv = {
                game.string(),     "--headless",
                "--bot",           std::to_string(seed),
                "--minutes",       minutes.str(),
                "--bot-label",     variant.label,
                "--bot-session",   std::to_string(index),
                "--data-dir",      r.dir.string(),
                "--lang",          "cn",
                "--notifications", "journal",
                "--server-url",    base + "/api",
                "--config-url",    base + "/config/cn/GameConfig.json?v={0}&t={1}",
                "--event-url",     base,
                "--error-url",     base};
            if (o.days) {
                argv.insert(argv.end(), {"--clock-start", DayStart(o.seed, index, day)});
                // The same player on the same device draws other balls and fills each day.
                if (day > 1) argv.insert(argv.end(), {"--seed", std::to_string(SessionSeed(seed, day))});
            }
            std::string error;
            const auto [out, errFile] = outputs(r.dir, day);
            // A session that cannot be started is treated like one that failed, and the loop goes
            // on with the next player.
            if (!r.child.Start(argv, out, errFile, error, kSessionEnvironment)) {
                fail(index, day, error);
                drop(p, day);
            } else {
                running.push_back(std::move(r));
            }
        }
        bool any = false;
        for (auto it = running.begin(); it != running.end();) {
            if (it->child.Poll()) {
                // `finish` may add to `ready` but leaves `running` alone, so the iterator stays
                // valid for the erase.
                finish(*it);
                it = running.erase(it);
                any = true;
            } else {
                ++it;
            }
        }
        // Sessions cannot give meaningful results without their server, so its end is the end of
        // the whole run and not a failure of single players.
        if (!server.Alive()) {
            err << "\nbrimo-economy: brimo-devserver of " << variant.name
                << " ended during the run\n";
            return false;
        }
        // The pause is skipped when a session has just ended, so that its place is filled at once.
        if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A player who failed on a later day loses the lines of its earlier days too.
    for (auto& player : lines)
        if (static_cast<int>(player.size()) != days) player.clear();
    return true;
}

// Follows the shell's custom of 128 plus the signal number: SIGINT, 2, gives 130 and SIGTERM, 15,
// gives 143.
int StopCode() {
    return 128 + stopRequested.load();
}

// The economies to play: one, two compared, or one value of a sweep each.
bool Variants(const RunOptions& o, std::vector<Variant>& variants, int& code, std::ostream& err) {
    // The order matters: --economy comes first and --vs second, and RunEconomy picks the two
    // session files by that position.
    std::vector<fs::path> files{o.economy};
    if (!o.vs.empty()) files.push_back(o.vs);
    for (const fs::path& file : files) {
        if (!fs::is_regular_file(file)) {
            err << "brimo-economy: no economy file " << file.string() << '\n';
            code = 1;
            return false;
        }
        nlohmann::ordered_json economy;
        std::string error;
        if (!LoadEconomy(file, economy, error)) {
            err << "brimo-economy: " << error << '\n';
            code = 1;
            return false;
        }
        // Without a sweep the file itself is the single version, and `points` stays empty.
        std::vector<std::pair<std::string, nlohmann::ordered_json>> versions{{LabelOf(file), economy}};
        std::vector<RunDescription::SweepPoint> points;
        if (!o.sweep.empty()) {
            Sweep sweep;
            // The result is not tested, because ParseRunOptions has already refused a text that
            // does not parse.
            ParseSweep(o.sweep, sweep, error);
            versions.clear();
            for (std::size_t i = 0; i < sweep.texts.size(); ++i) {
                // Each value is set in a fresh copy of the economy, so the values of a sweep do
                // not build on one another.
                nlohmann::ordered_json copy = economy, value;
                if (!SetAtPath(copy, sweep.key, sweep.texts[i], value, error)) {
                    err << "brimo-economy: " << error << " (" << file.string() << ")\n";
                    // A key or value that does not fit the file is bad usage, 2; a file that
                    // cannot be used is a failure, 1.
                    code = 2;
                    return false;
                }
                versions.emplace_back(LabelOf(file) + ".sweep-" + std::to_string(i), copy);
                // The point keeps the value as SetAtPath has typed it. Versions and points grow
                // together, so the same index serves for both below.
                points.push_back({sweep.key, static_cast<int>(i), value});
            }
        }
        for (std::size_t i = 0; i < versions.size(); ++i) {
            Variant v{LabelOf(file), versions[i].first, file, {}, {}};
            // Splitting comes after the sweep, so a swept eCPM or simulator setting ends up in the
            // right part and is checked there.
            if (!SplitEconomy(versions[i].second, v.parts, error)) {
                err << "brimo-economy: " << file.string() << ": " << error << '\n';
                code = 1;
                return false;
            }
            if (!points.empty()) v.sweep = points[i];
            variants.push_back(std::move(v));
        }
    }
    return true;
}

}  // namespace

// What can fail early is done first: programs, economy files and the output folder are checked
// before a session plays. Then each variant is played and saved, and the report is made from the
// saved files. Single failed sessions do not end the run but make the result 1.
int RunEconomy(const RunOptions& o, std::ostream& out, std::ostream& err) {
    if (o.report) {
        // A report starts no process and keeps nothing that a stop would have to finish, so
        // a stop signal ends it wherever it is, also in a read that waits or a long drawing.
        stopExitsAtOnce = true;
        // Read after the flag is set: a stop that came earlier is caught here, and a later one
        // finds the flag.
        if (stopRequested.load()) return StopCode();
        return ReportSaved({o.reportA, o.reportB, o.chart, o.perSession}, out, err);
    }
    const fs::path game = Beside(o.game, "desktop", "brimo");
    const fs::path devserver = Beside(o.devserver, "devserver", "brimo-devserver");
    for (const fs::path& program : {game, devserver})
        if (!Executable(program)) {
            err << "brimo-economy: no program " << program.string()
                << " (build it, or name it with --brimo / --devserver)\n";
            return 1;
        }
    std::vector<Variant> variants;
    int code = 0;
    // All variants are read and checked before the first one plays, so a mistake in the second
    // economy shows at once and not after the first has been played through.
    if (!Variants(o, variants, code, err)) return code;
    std::error_code ec;
    fs::create_directories(o.out, ec);
    if (ec) {
        err << "brimo-economy: cannot create " << o.out.string() << ": " << ec.message() << '\n';
        return 1;
    }
    const std::string shard = ShardSuffix(o);
    // The players keep their index in the whole run, from which their seeds come: with 10
    // sessions, shard 1/4 plays 1, 5 and 9.
    std::vector<int> players;
    for (int i = 0; i < o.sessions; ++i)
        if (o.shardCount == 0 || i % o.shardCount == o.shardIndex) players.push_back(i);

    const auto started = std::chrono::steady_clock::now();
    const int days = std::max(o.days, 1);
    // The total counts days: 10 players, 2 economies and 7 days make 140 steps. The bar needs both
    // the option and a terminal on standard error.
    ProgressBar bar(err, static_cast<int>(players.size() * variants.size()) * days,
                    o.progress && isatty(STDERR_FILENO));
    std::vector<std::string> failures;
    const fs::path failuresFile = o.out / ("failures" + shard + ".txt");
    // Removed before playing, so that a list from an earlier run does not outlive a run without
    // failures.
    fs::remove(failuresFile, ec);
    std::vector<fs::path> sessionFiles;
    int lineCount = 0;
    for (const Variant& v : variants) {
        const std::string name = v.name + shard;
        const fs::path economyFile = o.out / ("economy-" + name + ".json");
        // The temporary stream closes the file at the end of this statement, so the server started
        // below reads it complete. It holds only the server's part of the economy.
        std::ofstream(economyFile, std::ios::trunc) << v.parts.server.dump(2) << '\n';
        std::vector<std::vector<std::string>> lines;
        // A shard with no players needs no server, yet its empty session file and its description
        // are still written below.
        if (!players.empty()) {
            Server server;
            std::string error;
            // If the server does not come up the run ends here; the files of variants already
            // played stay.
            if (!server.Start(devserver, economyFile, v.given, o.seed, o.out, name, error)) {
                bar.Finish();
                if (stopRequested.load()) return StopCode();
                err << "brimo-economy: " << error << '\n';
                return 1;
            }
            const bool whole =
                PlaySessions(o, game, v, players, server.Base(), server, bar, lines, failures, err);
            server.Stop();
            // An interrupted variant writes no session file, so half of a run cannot be taken for
            // a whole one.
            if (!whole) {
                bar.Finish();
                return stopRequested.load() ? StopCode() : 1;
            }
        }
        const fs::path file = o.out / ("sessions-" + name + ".jsonl");
        std::ofstream sessions(file, std::ios::trunc);
        // Goes by player and, within a player, by day, so the file does not depend on which
        // session ended first or on --jobs.
        for (const auto& player : lines)
            for (const std::string& line : player) {
                sessions << line << '\n';
                ++lineCount;
            }
        // The values follow the order of the fields in RunDescription, so a field added there in
        // the middle has to be added here as well.
        RunDescription d{v.label, o.seed, o.sessions, o.minutes, o.days, o.shardIndex, o.shardCount, v.sweep,
                         v.parts.ecpm};
        std::ofstream(DescriptionPath(file), std::ios::trunc) << DescriptionJson(d).dump(2) << '\n';
        sessionFiles.push_back(file);
    }
    bar.Finish();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Times differ from run to run, so they go to standard error and leave the table on `out`
    // reproducible.
    err << std::fixed << std::setprecision(1) << "wall time " << wall << " s for "
        << players.size() * variants.size() * days << " sessions of " << o.minutes
        << " simulated minutes, " << o.jobs << " at a time\n";
    for (const fs::path& file : sessionFiles) err << "sessions: " << file.string() << '\n';

    // A shard without sessions, as with more shards than sessions, is no failure; the exit code
    // stays 0.
    if (players.empty()) {
        err << "brimo-economy: shard " << o.shardIndex << "/" << o.shardCount
            << " has no sessions (" << o.sessions << " in all)\n";
    } else if (lineCount == 0) {
        err << "brimo-economy: no session ended with a session line\n";
        code = 1;
    } else {
        // The report of the files just written: the same table "report" gives for them.
        ReportFiles files;
        // All variants go into one group, which for a sweep means one file per value. With --vs
        // the two files are set against each other instead.
        files.a = sessionFiles;
        if (!o.vs.empty()) {
            files.a = {sessionFiles[0]};
            files.b = {sessionFiles[1]};
        }
        files.chart = o.chart;
        files.perSession = o.perSession;
        // Tells the report that these files hold one shard and not the whole run.
        files.partOfRun = o.shardCount > 0;
        // The table may already be printed when this fails; the code is kept, and the failed
        // sessions are still listed.
        if (ReportSaved(files, out, err) != 0) code = 1;
    }
    if (!failures.empty()) {
        // Kept beside the session files, which leave the failed sessions out.
        std::ofstream file(failuresFile, std::ios::trunc);
        err << "brimo-economy: " << failures.size() << " session(s) failed (listed in "
            << failuresFile.string() << "):\n";
        for (const std::string& f : failures) {
            err << "  " << f << '\n';
            file << f << '\n';
        }
        // Failed sessions make the result 1 even if the rest gave a report.
        code = 1;
    }
    return code;
}

}  // namespace brimo::economy
