#pragma once

#include <filesystem>
#include <string>

namespace VexaGames::Utils {

/// The device's language as the platform reports it.
enum class SystemLanguage {
    Afrikaans,
    Arabic,
    Chinese,
    ChineseSimplified,
    ChineseTraditional,
    Dutch,
    English,
    French,
    German,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Portuguese,
    Russian,
    Spanish,
    Thai,
    Vietnamese,
    Unknown,
};

/// What the platform itself tells the app about the device and the install; on a phone the
/// runtime reads these from Android, on the desktop the host fills them in at start.
struct PlatformFacts {
    std::string identifier;              ///< package identifier of the running app
    std::string version;                 ///< the app's version string
    std::string operatingSystem;         ///< operating-system description
    std::string deviceModel;             ///< device model
    std::string deviceUniqueIdentifier;  ///< the platform's device unique identifier
    std::filesystem::path persistentDataPath;
    SystemLanguage systemLanguage = SystemLanguage::English;
};

class PlatformInfo {
  public:
    /// A copy of the current facts; safe from any thread.
    static PlatformFacts Get();
    /// The host sets the facts once at start (tests set their own).
    static void Set(PlatformFacts facts);

    /// Chinese, Chinese Simplified or Chinese Traditional.
    static bool IsChinese(SystemLanguage language);
    static bool SystemLanguageIsChinese() { return IsChinese(Get().systemLanguage); }
    /// The value's name ("ChineseTraditional").
    static const char* LanguageName(SystemLanguage language);
};

}  // namespace VexaGames::Utils
