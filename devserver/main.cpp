// brimo-devserver: the local development server of Brimo Merge.

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <random>

#include "cli/OptionParser.h"
#include "devserver/CommandLine.h"
#include "devserver/DevServer.h"

using brimo::devserver::CommandLine;
using brimo::devserver::DevServer;

int main(int argc, char** argv) {
    CommandLine cl;
    try {
        cl = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << brimo::cli::UsageError("brimo-devserver", e.what()) << '\n';
        return 2;
    }
    if (cl.help) {
        std::cout << CommandLine::usage();
        return 0;
    }
    if (cl.version) {
        std::cout << brimo::cli::VersionLine("brimo-devserver") << '\n';
        return 0;
    }
    if (cl.printEconomy) {
        std::cout << cl.options.economy.toJson() << '\n';
        return 0;
    }
    if (!cl.seedGiven) cl.options.seed = std::random_device{}();

    // Block the stop signals before any thread starts, so that only sigwait below sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Each connection is a descriptor: let the server hold as many as its limit says, where
    // the system allows (the usual soft limit of 1 024 would cap it first).
    rlimit files{};
    const auto wanted = static_cast<rlim_t>(cl.options.http.maxConnections) + 256;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < wanted) {
        files.rlim_cur = std::min(wanted, files.rlim_max);
        setrlimit(RLIMIT_NOFILE, &files);
    }

    const auto db = cl.options.dbPath;
    const auto configDir = cl.options.configDir;
    const auto seed = cl.options.seed;
    DevServer server(std::move(cl.options));
    try {
        server.start();
    } catch (const std::exception& e) {
        std::cerr << "brimo-devserver: " << e.what() << '\n';
        return 1;
    }
    std::cout << "brimo-devserver listening on " << server.baseUrl() << "/\n"
              << "  port " << server.port() << "\n"
              << "  database " << db.string() << "\n"
              << "  config documents " << configDir.string() << "\n"
              << "  seed " << seed << std::endl;

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    std::cout << "brimo-devserver stopped" << std::endl;
    return 0;
}
