/*
 * Delegates the upper-casing to the platform layer's CapitalizeFirst and returns its result.
 */
#include "config/Utils.h"

#include "platform/TextCase.h"

namespace VexaGames::BuildTools::Config {

std::string Utils::Capitialize(std::string_view s) {
    return VexaGames::Utils::CapitalizeFirst(s);
}

}  // namespace VexaGames::BuildTools::Config
