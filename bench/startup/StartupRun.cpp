// Times a program's start from outside: runs a command again and again (20 times unless
// --runs says otherwise) and prints one JSON line with the minimum and median, over the
// runs, of the milliseconds from just before exec to the first line on its standard output
// that starts with '{' ("first_line_ms") and to its exit ("exit_ms"); its standard error goes
// to /dev/null. `brimo --headless --frames 1` prints its report right after its first frame,
// so that line marks the frame; bench/README.md has the commands.
// Run: brimo_startup_run [--runs N] -- COMMAND [ARGS...]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Times {
    double firstLine = -1, exit = -1;
    int status = 0;
};

Times RunOnce(char** command) {
    int out[2];
    if (pipe(out) != 0) return {};
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        const int sink = open("/dev/null", O_WRONLY);
        dup2(sink, 2);
        close(out[0]);
        close(out[1]);
        execvp(command[0], command);
        _exit(127);
    }
    close(out[1]);
    Times t;
    char buffer[4096];
    ssize_t n;
    bool lineStart = true, marked = false;  // at the start of a line; in a '{' line
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        for (ssize_t k = 0; k < n && t.firstLine < 0; ++k) {
            if (lineStart) marked = buffer[k] == '{';
            lineStart = buffer[k] == '\n';
            if (lineStart && marked) t.firstLine = Ms(start, Clock::now());
        }
    close(out[0]);
    waitpid(child, &t.status, 0);
    t.exit = Ms(start, Clock::now());
    return t;
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Min(const std::vector<double>& v) {
    return v.empty() ? -1 : *std::min_element(v.begin(), v.end());
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 20, i = 1;
    for (; i < argc && std::string(argv[i]) != "--"; ++i)
        if (std::string(argv[i]) == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: %s [--runs N] -- COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    std::vector<double> firstLines, exits;
    int failures = 0;
    for (int r = 0; r < runs; ++r) {
        const Times t = RunOnce(argv + i + 1);
        if (t.firstLine >= 0) firstLines.push_back(t.firstLine);
        exits.push_back(t.exit);
        failures += !(WIFEXITED(t.status) && WEXITSTATUS(t.status) == 0);
    }
    std::printf(
        "{\"runs\":%d,\"failures\":%d,\"first_line_ms\":{\"min\":%.1f,\"median\":%.1f},"
        "\"exit_ms\":{\"min\":%.1f,\"median\":%.1f}}\n",
        runs, failures, Min(firstLines), Median(firstLines), Min(exits), Median(exits));
    return failures ? 1 : 0;
}
