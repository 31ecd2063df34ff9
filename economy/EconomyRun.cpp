#include "economy/EconomyRun.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iomanip>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

#include "economy/Child.h"
#include "economy/report/Report.h"
#include "runtime/core/NumberText.h"

namespace brimo::economy {

namespace fs = std::filesystem;

std::atomic<int> stopRequested{0};
std::atomic<bool> stopExitsAtOnce{false};

const char* RunUsage() {
    return R"(Usage: brimo-economy --economy A.json [--vs B.json] --sessions N [options]
       brimo-economy report A.jsonl [--vs B.jsonl] [--chart FILE]

Measures what an economy pays: runs N headless sessions of Brimo Merge, each played by a
seeded bot for M simulated minutes, against a local development server started with the
economy file (a fresh database in DIR, the run's seed, the bot's simulated clock). Writes
one JSON line per session to DIR/sessions-<label>.jsonl in session order, prints a summary
table (median, 10th and 90th percentile per figure; with --vs both economies side by side
and the difference), shows a progress bar on a terminal and draws a PNG chart. The same
seed, economy files and N give the same files and table; wall times go to standard error.

Options:
  --economy FILE        the economy (brimo-devserver --economy); its label is the file's
                        name without extension
  --vs FILE             a second economy, played by the same seeded sessions
  --sessions N          sessions per economy, 1 to 100000
  --minutes M           simulated minutes per session, above 0, at most 10080 (default 20)
  --seed S              seed of the run: the server's and, derived, each session's
                        (default 1)
  --jobs J              sessions played at a time, 1 to 256 (default 1)
  --out DIR             where the session files, data directories and server databases
                        go (created; default "economy-run")
  --chart FILE          write the PNG chart to FILE
  --brimo FILE          the game program (default: the one built beside this program)
  --devserver FILE      the development server (default: likewise)
  --no-progress         no progress bar, even on a terminal
  -h, --help            show this text

"report" reads saved session files instead of playing: the table and, with --chart, the
chart.

Each session plays in DIR/<label>/session-<i> (its settings, brimo.log, session.out and
session.err); each economy's server keeps DIR/devserver-<label>.db and .log.

Exit codes: 0 done; 1 a failure (a program missing, an economy file the server refuses, a
session that crashed or printed no session line: it is named on standard error and in
DIR/failures.txt, left out of the session file, and the other sessions still run); 2 bad
usage; 130, 143 stopped by SIGINT or SIGTERM (the sessions and the server are stopped).
)";
}


ParsedOptions ParseRunOptions(const std::vector<std::string>& args) {
    ParsedOptions r;
    RunOptions& o = r.options;
    std::size_t i = 0;
    if (!args.empty() && args[0] == "report") {
        o.report = true;
        i = 1;
        if (args.size() < 2 || args[1].empty() || args[1][0] == '-') {
            r.error = "report needs a session file";
            return r;
        }
        o.economy = args[1];
        i = 2;
    }
    bool sessionsGiven = false;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        auto value = [&]() {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                r.error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        const bool playOnly = a == "--economy" || a == "--sessions" || a == "--minutes" ||
                              a == "--seed" || a == "--jobs" || a == "--out" || a == "--brimo" ||
                              a == "--devserver" || a == "--no-progress";
        if (o.report && playOnly) {
            r.error = a + " does not go with report";
            return r;
        }
        if (a == "-h" || a == "--help") {
            o.help = true;
        } else if (a == "--no-progress") {
            o.progress = false;
        } else if (a == "--economy" || a == "--vs" || a == "--out" || a == "--chart" ||
                   a == "--brimo" || a == "--devserver") {
            if (!value()) return r;
            (a == "--economy" ? o.economy
             : a == "--vs"    ? o.vs
             : a == "--out"   ? o.out
             : a == "--chart" ? o.chart
             : a == "--brimo" ? o.game
                              : o.devserver) = v;
        } else if (a == "--sessions") {
            if (!value()) return r;
            if (!rt::ParseWholeNumber(v, o.sessions) || o.sessions < 1 || o.sessions > 100000) {
                r.error = "--sessions needs a whole number from 1 to 100000";
                return r;
            }
            sessionsGiven = true;
        } else if (a == "--minutes") {
            if (!value()) return r;
            if (!rt::ParseFiniteNumber(v, o.minutes) || o.minutes <= 0 || o.minutes > 10080) {
                r.error = "--minutes needs minutes above 0, at most 10080";
                return r;
            }
        } else if (a == "--seed") {
            if (!value()) return r;
            if (!rt::ParseWholeNumber(v, o.seed)) {
                r.error = "--seed needs a non-negative whole number";
                return r;
            }
        } else if (a == "--jobs") {
            if (!value()) return r;
            if (!rt::ParseWholeNumber(v, o.jobs) || o.jobs < 1 || o.jobs > 256) {
                r.error = "--jobs needs a whole number from 1 to 256";
                return r;
            }
        } else {
            r.error = "unknown option " + a;
            return r;
        }
    }
    if (o.help || o.report) return r;
    if (o.economy.empty())
        r.error = "--economy is needed";
    else if (!sessionsGiven)
        r.error = "--sessions is needed";
    else if (!o.vs.empty() && LabelOf(o.vs) == LabelOf(o.economy))
        r.error = "--economy and --vs need files of different names (the names label them)";
    if (o.out.empty()) o.out = "economy-run";
    return r;
}

std::string LabelOf(const fs::path& file) {
    return file.stem().string();
}

std::uint64_t SessionSeed(std::uint64_t seed, int index) {
    // A mixed value of the pair, kept to 31 bits so that it reads and passes easily.
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(index) + 1;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return z & 0x7FFFFFFFull;
}

namespace {

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

/// The programs beside this one in the build tree: economy/ → ../desktop, ../devserver.
fs::path Beside(const fs::path& given, const char* folder, const char* name) {
    if (!given.empty()) return given;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return name;
    for (const fs::path& candidate :
         {self.parent_path() / name, self.parent_path().parent_path() / folder / name})
        if (fs::exists(candidate)) return candidate;
    return self.parent_path().parent_path() / folder / name;
}

bool Executable(const fs::path& file) {
    return access(file.c_str(), X_OK) == 0 && !fs::is_directory(file);
}

/// The development server of one economy, started on an ephemeral port.
class Server {
  public:
    /// False with `error` set when it does not come up (its own message included).
    bool Start(const fs::path& program, const fs::path& economy, std::uint64_t seed,
               const fs::path& dir, const std::string& label, std::string& error) {
        const fs::path db = dir / ("devserver-" + label + ".db");
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db.string() + suffix);
        const fs::path out = dir / ("devserver-" + label + ".out");
        const fs::path log = dir / ("devserver-" + label + ".log");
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
        if (!child_.Start(argv, out, log, error)) return false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until && !stopRequested.load()) {
            std::istringstream lines(ReadFile(out));
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("  port ", 0) == 0 && rt::ParseWholeNumber(line.substr(7), port_)) return true;
            if (child_.Poll()) {
                std::string why = ReadFile(log);
                while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) why.pop_back();
                error = "brimo-devserver did not start with " + economy.string() + " (" +
                        DescribeStatus(child_.status()) + ")" + (why.empty() ? "" : ": " + why);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        error =
            stopRequested.load() ? "stopped" : "brimo-devserver did not say its port within 15 s";
        child_.Stop(SIGTERM, 2);
        return false;
    }
    void Stop() { child_.Stop(SIGTERM, 5); }
    bool Alive() { return !child_.Poll(); }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    Child child_;
    int port_ = 0;
};

struct Economy {
    fs::path file;
    std::string label;
};

/// Plays every session of one economy; returns false when the run must end (stopped, or the
/// server went away). Lines land in `lines` by session index; failed sessions are named.
bool PlaySessions(const RunOptions& o, const fs::path& game, const Economy& economy,
                  const std::string& base, Server& server, ProgressBar& bar,
                  std::vector<std::string>& lines, std::vector<std::string>& failures,
                  std::ostream& err) {
    const fs::path root = o.out / economy.label;
    struct Running {
        int index;
        Child child;
        fs::path dir;
    };
    std::deque<Running> running;
    int next = 0;
    lines.assign(o.sessions, "");
    std::ostringstream minutes;
    minutes << o.minutes;
    auto finish = [&](Running& r) {
        const int status = r.child.status();
        std::string line;
        std::istringstream out(ReadFile(r.dir / "session.out"));
        for (std::string l; std::getline(out, l);)
            if (!l.empty() && l.front() == '{') line = l;
        nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !parsed.is_object()) {
            failures.push_back(economy.label + " session " + std::to_string(r.index) + " (seed " +
                               std::to_string(SessionSeed(o.seed, r.index)) + ") " +
                               DescribeStatus(status) +
                               (parsed.is_object() ? "" : ", no session line") + "; see " +
                               (r.dir / "session.err").string());
            err << "\nbrimo-economy: " << failures.back() << '\n';
        } else {
            lines[r.index] = line;
        }
        bar.Advance();
    };
    while ((next < o.sessions || !running.empty())) {
        if (stopRequested.load()) return false;
        while (next < o.sessions && static_cast<int>(running.size()) < o.jobs) {
            Running r{next, Child(), root / ("session-" + std::to_string(next))};
            std::error_code ec;
            fs::remove_all(r.dir, ec);
            fs::create_directories(r.dir, ec);
            const std::vector<std::string> argv = {
                game.string(),     "--headless",
                "--bot",           std::to_string(SessionSeed(o.seed, next)),
                "--minutes",       minutes.str(),
                "--bot-label",     economy.label,
                "--bot-session",   std::to_string(next),
                "--data-dir",      r.dir.string(),
                "--lang",          "cn",
                "--notifications", "journal",
                "--server-url",    base + "/api",
                "--config-url",    base + "/config/cn/GameConfig.json?v={0}&t={1}",
                "--event-url",     base,
                "--error-url",     base};
            std::string error;
            if (!r.child.Start(argv, r.dir / "session.out", r.dir / "session.err", error)) {
                failures.push_back(economy.label + " session " + std::to_string(next) + ": " +
                                   error);
                err << "\nbrimo-economy: " << failures.back() << '\n';
                bar.Advance();
            } else {
                running.push_back(std::move(r));
            }
            ++next;
        }
        bool any = false;
        for (auto it = running.begin(); it != running.end();) {
            if (it->child.Poll()) {
                finish(*it);
                it = running.erase(it);
                any = true;
            } else {
                ++it;
            }
        }
        if (!server.Alive()) {
            err << "\nbrimo-economy: brimo-devserver of " << economy.label
                << " ended during the run\n";
            return false;
        }
        if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int StopCode() {
    return 128 + stopRequested.load();
}

int Report(const RunOptions& o, std::ostream& out, std::ostream& err) {
    // It starts no process and keeps nothing that a stop would have to finish, so a stop
    // signal ends it wherever it is, also in a read that waits or a long drawing.
    stopExitsAtOnce = true;
    if (stopRequested.load()) return StopCode();
    if (!fs::exists(o.economy)) {
        err << "brimo-economy: no session file " << o.economy.string() << '\n';
        return 1;
    }
    std::vector<std::string> a = ReadLines(o.economy), b;
    if (!o.vs.empty()) {
        if (!fs::exists(o.vs)) {
            err << "brimo-economy: no session file " << o.vs.string() << '\n';
            return 1;
        }
        b = ReadLines(o.vs);
    }
    // The label the lines carry, else the file's.
    auto label = [](const std::vector<std::string>& lines, const fs::path& file) {
        std::string stem = LabelOf(file);
        if (stem.rfind("sessions-", 0) == 0) stem = stem.substr(9);
        if (!lines.empty()) {
            nlohmann::json first = nlohmann::json::parse(lines.front(), nullptr, false);
            if (first.is_object() && first.contains("economy") && first["economy"].is_string())
                return first["economy"].get<std::string>();
        }
        return stem;
    };
    ReportOptions ro;
    ro.labelA = label(a, o.economy);
    if (!o.vs.empty()) ro.labelB = label(b, o.vs);
    ro.chartPath = o.chart.string();
    std::string error;
    if (!WriteReport(a, o.vs.empty() ? nullptr : &b, ro, out, &error)) {
        err << "brimo-economy: " << error << '\n';
        return 1;
    }
    if (!o.chart.empty()) err << "chart: " << o.chart.string() << '\n';
    return 0;
}

}  // namespace

int RunEconomy(const RunOptions& o, std::ostream& out, std::ostream& err) {
    if (o.report) return Report(o, out, err);
    const fs::path game = Beside(o.game, "desktop", "brimo");
    const fs::path devserver = Beside(o.devserver, "devserver", "brimo-devserver");
    for (const fs::path& program : {game, devserver})
        if (!Executable(program)) {
            err << "brimo-economy: no program " << program.string()
                << " (build it, or name it with --brimo / --devserver)\n";
            return 1;
        }
    std::vector<Economy> economies{{o.economy, LabelOf(o.economy)}};
    if (!o.vs.empty()) economies.push_back({o.vs, LabelOf(o.vs)});
    for (const Economy& e : economies)
        if (!fs::is_regular_file(e.file)) {
            err << "brimo-economy: no economy file " << e.file.string() << '\n';
            return 1;
        }
    std::error_code ec;
    fs::create_directories(o.out, ec);
    if (ec) {
        err << "brimo-economy: cannot create " << o.out.string() << ": " << ec.message() << '\n';
        return 1;
    }

    const auto started = std::chrono::steady_clock::now();
    ProgressBar bar(err, o.sessions * static_cast<int>(economies.size()),
                    o.progress && isatty(STDERR_FILENO));
    std::vector<std::vector<std::string>> lines(economies.size());
    std::vector<std::string> failures;
    fs::remove(o.out / "failures.txt", ec);
    for (std::size_t k = 0; k < economies.size(); ++k) {
        const Economy& e = economies[k];
        Server server;
        std::string error;
        if (!server.Start(devserver, e.file, o.seed, o.out, e.label, error)) {
            bar.Finish();
            if (stopRequested.load()) return StopCode();
            err << "brimo-economy: " << error << '\n';
            return 1;
        }
        const bool whole =
            PlaySessions(o, game, e, server.Base(), server, bar, lines[k], failures, err);
        server.Stop();
        if (!whole) {
            bar.Finish();
            return stopRequested.load() ? StopCode() : 1;
        }
        std::ofstream file(o.out / ("sessions-" + e.label + ".jsonl"), std::ios::trunc);
        for (const std::string& line : lines[k])
            if (!line.empty()) file << line << '\n';
    }
    bar.Finish();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    err << std::fixed << std::setprecision(1) << "wall time " << wall << " s for "
        << o.sessions * economies.size() << " sessions of " << o.minutes << " simulated minutes, "
        << o.jobs << " at a time\n";
    for (const Economy& e : economies)
        err << "sessions: " << (o.out / ("sessions-" + e.label + ".jsonl")).string() << '\n';

    std::vector<std::string> a, b;
    for (const std::string& l : lines[0])
        if (!l.empty()) a.push_back(l);
    if (economies.size() > 1)
        for (const std::string& l : lines[1])
            if (!l.empty()) b.push_back(l);
    int code = 0;
    if (a.empty() || (economies.size() > 1 && b.empty())) {
        err << "brimo-economy: no session ended with a session line\n";
        code = 1;
    } else {
        ReportOptions ro;
        ro.labelA = economies[0].label;
        if (economies.size() > 1) ro.labelB = economies[1].label;
        ro.chartPath = o.chart.string();
        std::string error;
        if (!WriteReport(a, economies.size() > 1 ? &b : nullptr, ro, out, &error)) {
            err << "brimo-economy: " << error << '\n';
            code = 1;
        } else if (!o.chart.empty()) {
            err << "chart: " << o.chart.string() << '\n';
        }
    }
    if (!failures.empty()) {
        // Kept beside the session files, which leave the failed sessions out.
        std::ofstream file(o.out / "failures.txt", std::ios::trunc);
        err << "brimo-economy: " << failures.size() << " session(s) failed (listed in "
            << (o.out / "failures.txt").string() << "):\n";
        for (const std::string& f : failures) {
            err << "  " << f << '\n';
            file << f << '\n';
        }
        code = 1;
    }
    return code;
}

}  // namespace brimo::economy
