// The game configuration document (remote or built in), the build configuration asset and
// the flat map reader they lean on.
#include <stdexcept>

#include "config/AppConfig.h"
#include "config/BrimoConfig.h"
#include "config/ConfigManagerImpl.h"
#include "platform/GameUtils.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brimo::fuzz::Quiet();
    const std::string_view text = brimo::fuzz::Text(data, size);
    if (auto group = VexaGames::Config::detail::ParseConfigGroup<BrimoConfig>(text))
        (void)group->GetConfigByLabel("UserA");
    std::string error;
    (void)VexaGames::BuildTools::Config::AppConfig::Parse(text, &error);
    try {
        (void)VexaGames::Utils::GameUtils::JsonToDictionary(text);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
