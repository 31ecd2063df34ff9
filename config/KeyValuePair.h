#pragma once

#include <string>

namespace VexaGames::BuildTools::Config {

/// A string pair of the packaging tools.
struct KeyValuePair {
    std::string key;
    std::string value;
};

}  // namespace VexaGames::BuildTools::Config
