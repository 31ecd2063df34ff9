/*
 * Fills numbered placeholders in a text from a list of ready-made strings, and replaces
 * substrings. Both functions work from left to right and never search text they have just
 * inserted.
 */
#include "platform/Format.h"

#include <cctype>

namespace VexaGames::Utils {

std::string Format(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size();) {
        char c = format[i];
        // Doubled braces are tested before placeholders, so "{{0}}" gives "{0}" and not argument
        // 0.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c == '{') {
            std::size_t j = i + 1;
            std::size_t index = 0;
            bool digits = false;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) {
                index = index * 10 + static_cast<std::size_t>(format[j] - '0');
                digits = true;
                ++j;
            }
            std::size_t close = format.find('}', j);
            // "{0}", "{0:F2}" and "{0,5}" all qualify; whatever stands between the index and the
            // closing brace is dropped.
            bool wellFormed = digits && close != std::string_view::npos &&
                              (j == close || format[j] == ':' || format[j] == ',');
            if (wellFormed && index < args.size()) {
                out += args[index];
                i = close + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace VexaGames::Utils

namespace VexaGames::Utils {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    for (std::size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos;) {
        text.replace(pos, from.size(), to);
        // Steps over the inserted text, so replacing "a" with "aa" ends instead of finding its own
        // output again.
        pos += to.size();
    }
    return text;
}

}  // namespace VexaGames::Utils
