#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace brimo::test {

/// How one run of the program ended.
struct Outcome {
    int exitCode = -1;
    /// The report line (the last JSON line of standard output); discarded when there is none.
    nlohmann::json report;
    /// brimo.log of the data directory, of this run alone.
    std::string log;
};

/// Runs the program headless on the data directory `data`, with `arguments` (already quoted
/// for the shell) after its own --headless and --data-dir.
inline Outcome RunProgram(const std::filesystem::path& data, const std::string& arguments) {
    std::filesystem::create_directories(data);
    std::ofstream(data / "brimo.log", std::ios::trunc).close();
    const std::string cmd = "'" + std::string(BRIMO_PROGRAM) + "' --headless --data-dir '" +
                            data.string() + "' " + arguments + " 2>/dev/null";
    Outcome run;
    FILE* out = popen(cmd.c_str(), "r");
    if (!out) return run;
    std::string text, last;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, out)) text += buf;
    const int status = pclose(out);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.front() == '{') last = line;
    run.report = nlohmann::json::parse(last, nullptr, false);
    std::ifstream log(data / "brimo.log");
    run.log.assign(std::istreambuf_iterator<char>(log), {});
    return run;
}

}  // namespace brimo::test
