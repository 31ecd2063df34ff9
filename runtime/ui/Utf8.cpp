/*
 * Reads and writes UTF-8 one code point at a time. Next does the decoding, and Length and Prefix
 * walk the text with it, so a malformed byte counts as one character in both. Append is the
 * encoder, and PopBack cuts from the end without decoding.
 */
#include "runtime/ui/Utf8.h"

namespace rt::utf8 {

char32_t Next(std::string_view s, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // Reads without a bounds check, so pos must be below s.size().
    const unsigned char b0 = byte(pos);
    int extra = b0 < 0x80           ? 0
                : (b0 >> 5) == 0x6  ? 1
                : (b0 >> 4) == 0xE  ? 2
                : (b0 >> 3) == 0x1E ? 3
                                    : -1;
    if (extra == 0) {
        ++pos;
        return b0;
    }
    if (extra < 0 || pos + extra >= s.size()) {
        ++pos;
        return U'\uFFFD';
    }
    // Keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three extra bytes.
    char32_t cp = b0 & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            // Steps over the lead byte only, so the byte that broke the sequence gets decoded in
            // its own right.
            ++pos;
            return U'\uFFFD';
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::size_t Length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < s.size(); ++n) Next(s, pos);
    return n;
}

bool PopBack(std::string& s) {
    if (s.empty()) return false;
    std::size_t i = s.size() - 1;
    // Step back over continuation bytes, but never more than a sequence can hold.
    while (i > 0 && s.size() - i < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    // A text of one ASCII letter and a three-byte character has i at 1 here, leaving the letter.
    s.erase(i);
    return true;
}

std::string_view Prefix(std::string_view s, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < s.size(); ++n) Next(s, pos);
    return s.substr(0, pos);
}

}  // namespace rt::utf8
