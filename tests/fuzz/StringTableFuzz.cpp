// The string tables: CSV text read into every language column.
#include <map>
#include <stdexcept>
#include <string>

#include "platform/LocalizationCsv.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brimo::fuzz::Quiet();
    const std::string_view text = brimo::fuzz::Text(data, size);
    // The first byte picks the column, as the device language would.
    const int language = size > 0 ? data[0] % 12 : 0;
    std::map<std::string, std::string> table;
    try {
        vexa::LocalizationCsv::Load(text, language, table);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
