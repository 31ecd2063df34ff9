#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/OptionParser.h"
#include "desktop/GameHost.h"
#include "desktop/Options.h"
#include "desktop/SessionBot.h"
#include "desktop/StartupDialog.h"
#include "runtime/log/Log.h"

namespace {

void OnStopSignal(int signal) {
    brimo::GameHost::StopOnSignal(signal);
}

// SIGINT and SIGTERM end the run after the frame in progress, so a headless run still prints
// its report; installed before the window opens, they also take the place of the window
// library's own handlers.
void InstallStopSignals() {
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    action.sa_flags = SA_RESTART;  // the run's own calls (files, sockets) carry on undisturbed
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    InstallStopSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    brimo::ParseResult parsed = brimo::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s\n", brimo::cli::UsageError("brimo", parsed.error).c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(brimo::UsageText(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::puts(brimo::cli::VersionLine("brimo").c_str());
        return 0;
    }
    // The terminal shows what needs a look; brimo.log in the data directory has every line.
    rt::Log::SetOutputThreshold(parsed.options.verbose ? rt::LogType::Log : rt::LogType::Warning);
    brimo::GameHost host(parsed.options);
    std::string error;
    if (!host.Prepare(error)) {
        std::fprintf(stderr, "brimo: %s\n", error.c_str());
        if (!host.headless() && !host.noDisplay()) brimo::ShowStartupError(error);
        return 2;
    }
    int code = host.Run();
    if (host.bot())
        std::cout << host.bot()->SessionLine().dump() << std::endl;
    else if (host.headless())
        std::cout << host.Report().dump() << std::endl;
    return code;
}
