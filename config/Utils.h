#pragma once

#include <string>
#include <string_view>

namespace VexaGames::BuildTools::Config {

class Utils {
  public:
    /// The string with its first character upper-cased; "" for an empty string.
    static std::string Capitialize(std::string_view s);
};

}  // namespace VexaGames::BuildTools::Config
