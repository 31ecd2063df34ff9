/*
 * Checks a web address and hands it to xdg-open in a detached process. Open validates the address,
 * finds the program and builds the argument list before it forks, so the child only makes plain
 * system calls. The address travels as a single argument and no shell reads it.
 */
#include "desktop/plugins/BrowserLauncher.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/log/Log.h"

namespace brimo {
namespace {

// xdg-open from PATH, resolved before forking: the child of a threaded process may only
// make async-signal-safe calls.
std::string FindProgram(const char* name) {
    const char* path = std::getenv("PATH");
    // An unset PATH and an empty one both fall back to the usual system directories.
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / name;
        // An empty PATH entry, as in "/a::/b", leaves a bare file name without a parent path and
        // is skipped, so it doesn't stand for the current directory.
        if (!candidate.parent_path().empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

}  // namespace

bool BrowserLauncher::IsOpenableWebAddress(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    if (url.size() <= kScheme.size()) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    std::string_view rest = url.substr(kScheme.size());
    std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    return !host.empty() && host.front() != ':';
}

bool BrowserLauncher::Open(const std::string& url) {
    if (!IsOpenableWebAddress(url)) {
        rt::Log::Warning("openWebView: refused an address that is not https");
        return false;
    }
    std::string program = FindProgram("xdg-open");
    if (program.empty()) {
        rt::Log::Warning("openWebView: xdg-open is not installed");
        return false;
    }
    // These pointers refer to the local program string and the caller's url, which both outlive
    // the fork; execv needs the closing null.
    std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t child = ::fork();
    if (child < 0) {
        rt::Log::Warning("openWebView: cannot start xdg-open");
        return false;
    }
    if (child == 0) {
        // A grandchild runs the browser so that nobody waits for it and no zombie is left.
        ::setsid();
        if (::fork() != 0) ::_exit(0);
        int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // Only the intermediate child is waited for, and it exits right after its own fork, so the
    // wait is short. A signal that interrupts it starts it again.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace brimo
