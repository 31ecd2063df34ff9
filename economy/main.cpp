// brimo-economy: seeded bot sessions against a development server, and what the economy paid.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/OptionParser.h"
#include "economy/EconomyRun.h"
#include "runtime/log/Log.h"

namespace {

void OnStop(int signal) {
    if (brimo::economy::stopExitsAtOnce.load()) _exit(128 + signal);
    brimo::economy::stopRequested.store(signal);
}

}  // namespace

int main(int argc, char** argv) {
    struct sigaction action = {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A reader that goes away (| head) must not end the run before the children are stopped.
    signal(SIGPIPE, SIG_IGN);

    // The terminal shows the table, the bar and what needs a look, not the chart's log lines.
    rt::Log::SetOutputThreshold(rt::LogType::Warning);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const brimo::economy::ParsedOptions parsed = brimo::economy::ParseRunOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << brimo::cli::UsageError("brimo-economy", parsed.error) << '\n';
        return 2;
    }
    if (parsed.options.help) {
        std::cout << brimo::economy::RunUsage();
        return 0;
    }
    if (parsed.options.version) {
        std::cout << brimo::cli::VersionLine("brimo-economy") << '\n';
        return 0;
    }
    return brimo::economy::RunEconomy(parsed.options, std::cout, std::cerr);
}
