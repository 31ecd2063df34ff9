/*
 * Upper-cases UTF-8 text by decoding each code point, mapping it by range arithmetic and encoding
 * it again. The mapping is one to one and ignores the locale.
 */
#include "platform/TextCase.h"

#include "runtime/ui/Utf8.h"

namespace VexaGames::Utils {

char32_t ToUpper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c < 0x80) return c;
    if (c == 0xB5) return 0x39C;                               // micro sign
    // 0xF7 is the division sign, which has no case.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;  // Latin-1
    if (c == 0xFF) return 0x178;                               // ÿ
    if (c >= 0x100 && c <= 0x17F && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A: pairs of capital then small, the run 0x139–0x148 and 0x179–0x17E
        // shifted by one.
        bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // 0x101 is odd, so it becomes 0x100; in the shifted run 0x13A is even and becomes 0x139.
        bool small = shifted ? (c % 2 == 0) : (c % 2 == 1);
        return small ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;  // Greek
    // Subtracting 32 would give 0x3A2, which is no letter; both small sigmas share the capital
    // 0x3A3.
    if (c == 0x3C2) return 0x3A3;                               // final sigma
    if (c >= 0x430 && c <= 0x44F) return c - 32;                // Cyrillic
    // This row lies 80 above its capitals: 0x451 becomes 0x401.
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

std::string ToUpper(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        rt::utf8::Append(out, ToUpper(rt::utf8::Next(text, pos)));
    return out;
}

std::string CapitalizeFirst(std::string_view text) {
    if (text.empty()) return "";
    std::size_t pos = 0;
    char32_t first = rt::utf8::Next(text, pos);
    if (ToUpper(first) == first) return std::string(text);  // leaves odd bytes untouched
    std::string out;
    rt::utf8::Append(out, ToUpper(first));
    out.append(text.substr(pos));
    return out;
}

}  // namespace VexaGames::Utils
