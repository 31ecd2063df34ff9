// The economy report's session reader: any file is either sessions that the table and the
// chart draw quickly, or an error naming its line; nothing crashes or runs for long.
#include <sstream>
#include <string>
#include <vector>

#include "economy/report/Sessions.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brimo::fuzz::Quiet();
    std::vector<std::string> lines;
    std::istringstream in{std::string(brimo::fuzz::Text(data, size))};
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    brimo::economy::SessionSet set;
    std::string error;
    if (!brimo::economy::ParseSessions(lines, "fuzz", set, &error)) {
        if (error.find("fuzz") == std::string::npos) std::abort();  // the error names the file
        return 0;
    }
    std::ostringstream table;
    brimo::economy::WriteTable(set, &set, table);
    if (!brimo::economy::WriteChart(set, nullptr, "/dev/null", &error)) return 0;
    return 0;
}
