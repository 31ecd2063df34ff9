#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "desktop/GameHost.h"
#include "desktop/Options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    brimo::ParseResult parsed = brimo::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "brimo: %s\n\n%s", parsed.error.c_str(), brimo::UsageText());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(brimo::UsageText(), stdout);
        return 0;
    }
    brimo::GameHost host(parsed.options);
    std::string error;
    if (!host.Prepare(error)) {
        std::fprintf(stderr, "brimo: %s\n", error.c_str());
        return 2;
    }
    int code = host.Run();
    if (host.headless()) std::cout << host.Report().dump() << std::endl;
    return code;
}
