#pragma once

#include <string>
#include <string_view>

namespace VexaGames::Utils {

/// Upper case of one code point for the scripts the app's texts use (Latin, Greek,
/// Cyrillic); other code points, Chinese among them, have no case and come back unchanged.
char32_t ToUpper(char32_t c);
/// The UTF-8 text with every letter upper-cased.
std::string ToUpper(std::string_view text);
/// The UTF-8 text with its first character upper-cased and the rest unchanged; "" for "".
std::string CapitalizeFirst(std::string_view text);

}  // namespace VexaGames::Utils
