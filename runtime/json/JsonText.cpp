/*
 * Turns JSON text into a Result, scanning the nesting depth before the library parses and
 * converting its exceptions into error text.
 */
#include "runtime/json/JsonText.h"

namespace rt::json {

std::string DepthError(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The 128th open level passes; the 129th is refused.
            if (++depth > kMaxDepth)
                return "JSON text nests deeper than " + std::to_string(kMaxDepth) +
                       " levels (at byte " + std::to_string(i) + ")";
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Stray closers never take the unsigned count below zero; malformed text is left for
            // the parser to report.
            --depth;
        }
    }
    return {};
}

Result<Json> ParseText(std::string_view text) {
    return ParseText(text, nullptr);
}

Result<Json> ParseText(std::string_view text, const Json::parser_callback_t& callback) {
    if (std::string why = DepthError(text); !why.empty()) return {std::nullopt, std::move(why)};
    try {
        return {Json::parse(text, callback), {}};
    } catch (const Json::exception& e) {
        return {std::nullopt, e.what()};
    }
}

}  // namespace rt::json
