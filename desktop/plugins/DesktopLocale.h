#pragma once

#include <string>
#include <string_view>

#include "platform/PlatformInfo.h"

namespace brimo {

/// The device language as the desktop reports it: from the user's locale, or from the
/// --lang choice.
struct DesktopLocale {
    /// Language code as Android's Locale.getLanguage() gives it ("zh", "en", "pt"; "in" for
    /// Indonesian, as Java still spells it).
    std::string language = "en";
    /// Country code, upper case ("CN", "US"); may be empty.
    std::string country = "US";
    VexaGames::Utils::SystemLanguage systemLanguage = VexaGames::Utils::SystemLanguage::English;

    /// "zh-CN", "pt-BR", "en" (no country).
    std::string Tag() const;

    /// A POSIX locale name ("zh_TW.UTF-8", "pt_BR@euro", "C"); "C", "POSIX" and "" read as
    /// English (US).
    static DesktopLocale FromPosix(std::string_view name);
    /// The --lang choice ("cn" or "en"); anything else yields nothing usable (English).
    static DesktopLocale FromAppLanguage(std::string_view lang);
    /// The --lang choice when given, else LC_ALL, LC_MESSAGES, LANG in that order.
    static DesktopLocale Detect(std::string_view langOverride);
};

}  // namespace brimo
