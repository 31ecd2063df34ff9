/*
 * Masks names, phone numbers, accounts and identifiers, and trims typed payout fields. The maskers
 * count code points rather than bytes, choose how many to keep at each end, and share one helper
 * that replaces the rest. They don't check the encoding themselves, so the UTF-8 check has to come
 * first; the trimming runs it itself.
 */
#include "devserver/PersonalData.h"

#include <cstdint>
#include <vector>

namespace brimo::devserver {

namespace {

// Splits into code points; callers have checked the text is UTF-8.
std::vector<std::string_view> codePoints(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte alone gives the length: 0xE5 lies under 0xF0, so 3 bytes.
        std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Keeps a cut-off sequence from advancing past the end.
        if (i + n > text.size()) n = text.size() - i;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Writes one asterisk per hidden code point, so the length still shows. Head 3 and tail 4 on 11
// code points keep indexes 0-2 and 7-10; if both together reach the length, nothing is hidden,
// hence the callers' length tests.
std::string keepEnds(std::string_view text, std::size_t head, std::size_t tail) {
    const auto cps = codePoints(text);
    std::string out;
    for (std::size_t i = 0; i < cps.size(); ++i)
        out += (i < head || i + tail >= cps.size()) ? std::string(cps[i]) : std::string("*");
    return out;
}

// The code point of a UTF-8 sequence that isUtf8 accepted.
std::uint32_t decode(std::string_view cp) {
    const auto c = static_cast<unsigned char>(cp[0]);
    if (cp.size() == 1) return c;
    // Drops the length bits of the lead byte; E3 80 80 becomes 0x3000.
    std::uint32_t v = c & (cp.size() == 2 ? 0x1F : cp.size() == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < cp.size(); ++k)
        v = (v << 6) | (static_cast<unsigned char>(cp[k]) & 0x3F);
    return v;
}

bool invisible(std::uint32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200D) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x2060 || c == 0x3000 ||
           c == 0xFEFF;
}

bool control(std::uint32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::string PersonalData::payoutText(std::string_view typed) {
    if (!isUtf8(typed)) return {};
    // `first` equal to the size means nothing visible yet. For " a b " they end at 1 and 4,
    // keeping the inner space.
    std::size_t first = typed.size(), end = 0, at = 0;
    for (const std::string_view cp : codePoints(typed)) {
        const std::uint32_t c = decode(cp);
        // Checked ahead of trimming, so even a trailing line feed empties the field.
        if (control(c)) return {};
        if (!invisible(c)) {
            if (first == typed.size()) first = at;
            end = at + cp.size();
        }
        at += cp.size();
    }
    return first == typed.size() ? std::string() : std::string(typed.substr(first, end - first));
}

std::string PersonalData::maskName(std::string_view name) {
    return keepEnds(name, codePoints(name).size() < 2 ? 0 : 1, 0);
}

std::string PersonalData::maskPhone(std::string_view phone) {
    if (codePoints(phone).size() < 11) return keepEnds(phone, 0, 0);
    return keepEnds(phone, 3, 4);
}

std::string PersonalData::maskAccount(std::string_view account) {
    // The last @ splits, so "ab@x@y" becomes "a***@y"; a lone leading @ gets the general rule.
    const auto at = account.rfind('@');
    if (at != std::string_view::npos && at > 0) {
        const auto local = account.substr(0, at);
        return keepEnds(local, codePoints(local).size() < 2 ? 0 : 1, 0) +
               std::string(account.substr(at));
    }
    if (codePoints(account).size() < 7) return keepEnds(account, 0, 0);
    return keepEnds(account, 2, 2);
}

std::string PersonalData::maskIdentifier(std::string_view id) {
    if (codePoints(id).size() < 8) return keepEnds(id, 0, 0);
    return keepEnds(id, 2, 2);
}

bool PersonalData::isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n > text.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // `kMin` is indexed by length: C0 AF decodes to 0x2F, under the 0x80 two bytes need.
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

}  // namespace brimo::devserver
