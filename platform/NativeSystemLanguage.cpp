/*
 * Turns a device language code into a string-table column, and a column into its log name. The
 * lookup lower-cases the code and searches it for short fragments, so region suffixes and letter
 * case do not matter. Text that matches nothing falls back to EN.
 */
#include "platform/NativeSystemLanguage.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace vexa {

std::string ToString(NativeSystemLanguage language) {
    switch (language) {
        case NativeSystemLanguage::EN:
            return "EN";
        case NativeSystemLanguage::CN:
            return "CN";
        case NativeSystemLanguage::JP:
            return "JP";
        case NativeSystemLanguage::PT:
            return "PT";
        case NativeSystemLanguage::KR:
            return "KR";
        case NativeSystemLanguage::ID:
            return "ID";
        case NativeSystemLanguage::TH:
            return "TH";
        case NativeSystemLanguage::PH:
            return "PH";
        case NativeSystemLanguage::VN:
            return "VN";
        case NativeSystemLanguage::MaLai:
            return "MaLai";
        case NativeSystemLanguage::ES:
            return "ES";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer: 42 comes
    // back as "42".
    return std::to_string(static_cast<int>(language));
}

NativeSystemLanguage NativeSystemFromLanguageCode(const std::string& code) {
    std::string lower = code;
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto has = [&](const char* part) { return lower.find(part) != std::string::npos; };
    // The first code found, in this order, decides; Chinese, Japanese and Korean devices read
    // the EN column.
    static const std::pair<const char*, NativeSystemLanguage> kOrder[] = {
        {"cn", NativeSystemLanguage::EN},    {"jp", NativeSystemLanguage::EN},
        {"pt", NativeSystemLanguage::PT},    {"kr", NativeSystemLanguage::EN},
        {"in", NativeSystemLanguage::ID},    {"th", NativeSystemLanguage::TH},
        {"fil", NativeSystemLanguage::PH},   {"vi", NativeSystemLanguage::VN},
        {"ms", NativeSystemLanguage::MaLai}, {"es", NativeSystemLanguage::ES},
    };
    // "pt-BR" becomes "pt-br" and stops at "pt", giving PT; "en-US" contains none of the fragments
    // and leaves the loop.
    for (const auto& [part, language] : kOrder)
        if (has(part)) return language;
    return NativeSystemLanguage::EN;
}

}  // namespace vexa
