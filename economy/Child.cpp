/*
 * Starts a program with posix_spawn and follows it by its pid until it has been waited for. A pid
 * above 0 means a child that still has to be reaped; Reaped gives the pid up and keeps the wait
 * status, and both Poll and Stop end there. Moving hands the pid over, so one object at a time is
 * responsible for the process.
 */
#include "economy/Child.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

extern char** environ;

namespace brimo::economy {

// The source is left with pid -1, so its destructor does not stop the process that moved.
Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        // The child held so far is stopped first; overwriting its pid would leave nobody to reap
        // it.
        if (running()) Stop(SIGTERM, 2);
        pid_ = std::exchange(other.pid_, -1);
        status_ = other.status_;
    }
    return *this;
}

Child::~Child() {
    if (running()) Stop(SIGTERM, 2);
}

// Call it with a non-empty `argv` and while no child is running, since a new pid replaces the old
// one. The pointer arrays borrow the strings' memory, which lives until posix_spawn has returned.
bool Child::Start(const std::vector<std::string>& argv, const std::filesystem::path& out,
                  const std::filesystem::path& err, std::string& error,
                  const std::vector<std::string>& environment) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    // An inherited variable is left out when `environment` sets the same name, so the child sees
    // one value for it.
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& mine : environment)
            replaced = replaced || std::string_view(mine).substr(0, mine.find('=')) == name;
        if (!replaced) env.push_back(*e);
    }
    env.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The runner's own stop signals are handled; the child starts with the default ones.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // posix_spawn does not search PATH, and it returns the error number itself, hence strerror(rc)
    // below.
    const int rc = posix_spawn(&pid, args[0], &files, &attr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    pid_ = pid;
    return true;
}

void Child::Reaped(int status) {
    status_ = status;
    pid_ = -1;
}

bool Child::Poll() {
    if (!running()) return true;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    // ECHILD means there is nothing left to wait for, so the child counts as ended.
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        Reaped(status);
        return true;
    }
    return false;
}

void Child::Stop(int signal, double graceSeconds) {
    if (!running()) return;
    kill(pid_, signal);
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(graceSeconds);
    // Polling every 5 ms lets a child that obeys the signal end the wait early.
    while (std::chrono::steady_clock::now() < until) {
        if (Poll()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid_, SIGKILL);
    int status = 0;
    // SIGKILL cannot be ignored, so a blocking wait is fine; it is repeated when a signal
    // interrupts it.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    Reaped(status);
}

std::string DescribeStatus(int status) {
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    return "ended with status " + std::to_string(status);
}

}  // namespace brimo::economy
