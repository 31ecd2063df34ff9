/*
 * Works out the user's language and country from an override or the POSIX locale variables, in the
 * form Java and the game's SystemLanguage enum use. Detect picks the source, FromPosix takes the
 * name apart and normalises case and old codes, and LanguageOf maps the result to the enum.
 */
#include "desktop/plugins/DesktopLocale.h"

#include <cctype>
#include <cstdlib>
#include <utility>

namespace brimo {

using VexaGames::Utils::SystemLanguage;

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Expects a lower-case language and an upper-case country. Those two codes decide nearly
// everything; the modifier counts only for Chinese, where "hant" selects the traditional script
// even without a matching country.
SystemLanguage LanguageOf(const std::string& language, const std::string& country,
                          const std::string& modifier) {
    if (language == "zh") {
        bool traditional =
            country == "TW" || country == "HK" || country == "MO" || Lower(modifier) == "hant";
        return traditional ? SystemLanguage::ChineseTraditional : SystemLanguage::ChineseSimplified;
    }
    static const std::pair<const char*, SystemLanguage> kLanguages[] = {
        {"af", SystemLanguage::Afrikaans},  {"ar", SystemLanguage::Arabic},
        {"nl", SystemLanguage::Dutch},      {"en", SystemLanguage::English},
        {"fr", SystemLanguage::French},     {"de", SystemLanguage::German},
        {"in", SystemLanguage::Indonesian}, {"it", SystemLanguage::Italian},
        {"ja", SystemLanguage::Japanese},   {"ko", SystemLanguage::Korean},
        {"pt", SystemLanguage::Portuguese}, {"ru", SystemLanguage::Russian},
        {"es", SystemLanguage::Spanish},    {"th", SystemLanguage::Thai},
        {"vi", SystemLanguage::Vietnamese},
    };
    for (const auto& [code, value] : kLanguages)
        if (language == code) return value;
    // Codes outside the table, "iw" and "ji" among them, give Unknown, though the locale keeps its
    // language text.
    return SystemLanguage::Unknown;
}

}  // namespace

std::string DesktopLocale::Tag() const {
    return country.empty() ? language : language + "-" + country;
}

// Cuts from the right: "zh_TW.UTF-8@hant" loses "hant" as the modifier, then ".UTF-8", and "zh_TW"
// splits into "zh" and "TW". As the codeset goes before the test for "C", "C.UTF-8" also gives the
// default locale.
DesktopLocale DesktopLocale::FromPosix(std::string_view name) {
    // language[_territory][.codeset][@modifier]
    std::string modifier;
    if (auto at = name.find('@'); at != std::string_view::npos) {
        modifier = std::string(name.substr(at + 1));
        name = name.substr(0, at);
    }
    if (auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    if (name.empty() || name == "C" || name == "POSIX") return {};
    DesktopLocale locale;
    auto sep = name.find_first_of("_-");
    locale.language = Lower(name.substr(0, sep));
    locale.country = sep == std::string_view::npos ? "" : Upper(name.substr(sep + 1));
    // Java keeps the old codes for these three languages.
    if (locale.language == "id") locale.language = "in";
    if (locale.language == "he") locale.language = "iw";
    if (locale.language == "yi") locale.language = "ji";
    // Must follow the code changes above, because the table lists Indonesian as "in", not "id".
    locale.systemLanguage = LanguageOf(locale.language, locale.country, modifier);
    return locale;
}

// Any value other than "cn" means US English.
DesktopLocale DesktopLocale::FromAppLanguage(std::string_view lang) {
    if (lang == "cn") return FromPosix("zh_CN");
    return FromPosix("en_US");
}

DesktopLocale DesktopLocale::Detect(std::string_view langOverride) {
    if (!langOverride.empty()) return FromAppLanguage(langOverride);
    // The first variable that is set and not empty wins, so LC_ALL=C gives the default locale even
    // when LANG names a language.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) return FromPosix(value);
    return {};
}

}  // namespace brimo
