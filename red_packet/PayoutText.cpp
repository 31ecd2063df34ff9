#include "red_packet/PayoutText.h"

#include <cstddef>

#include "runtime/ui/Utf8.h"

namespace vexa::redpacket {

namespace {

// Spaces and marks that show nothing: a name made of them is blank.
bool Invisible(char32_t c) {
    switch (c) {
        case U' ':
        case U'\u00A0':
        case U'\u1680':
        case U'\u180E':
        case U'\u2028':
        case U'\u2029':
        case U'\u202F':
        case U'\u205F':
        case U'\u2060':
        case U'\u3000':
        case U'\uFEFF':
            return true;
        default:
            return (c >= U'\u2000' && c <= U'\u200D');
    }
}

// C0 (tabs and line breaks among them), DEL and C1.
bool Control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::optional<std::string> PayoutText(std::string_view typed) {
    std::size_t first = typed.size(), end = 0;
    for (std::size_t pos = 0; pos < typed.size();) {
        const std::size_t at = pos;
        const char32_t c = rt::utf8::Next(typed, pos);
        // A malformed byte decodes as U+FFFD; a real U+FFFD takes three bytes.
        if (Control(c) || (c == U'\uFFFD' && pos - at != 3)) return std::nullopt;
        if (Invisible(c)) continue;
        if (first == typed.size()) first = at;
        end = pos;
    }
    if (first == typed.size()) return std::nullopt;
    return std::string(typed.substr(first, end - first));
}

}  // namespace vexa::redpacket
