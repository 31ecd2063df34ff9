// The play-script reader with every action the desktop host knows: any text is either a
// script or an error message, never a crash.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "desktop/GameHost.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brimo::fuzz::Quiet();
    static brimo::GameHost* host = [] {
        brimo::Options options;
        options.headless = true;
        std::string dir = (std::filesystem::temp_directory_path() / "brimo-fuzz-XXXXXX").string();
        if (!mkdtemp(dir.data())) std::abort();
        options.dataDir = dir;
        return new brimo::GameHost(options);
    }();
    std::string error;
    if (!host->script().Load(std::string(brimo::fuzz::Text(data, size)), error) && error.empty())
        std::abort();  // a refused script always says why
    return 0;
}
