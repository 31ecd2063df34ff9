#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/NativeSystemLanguage.h"
#include "ui_framework/GlobalObject.h"

/// Texts of the game's own windows from the table "LocalLocalization"; the same design as
/// vexa::LanguageLocalizationManager, except that backslash-n stays as written.
class LocalLanguageLocalizationManager
    : public vexa::GlobalObject<LocalLanguageLocalizationManager> {
  public:
    static constexpr const char* kTable = "LocalLocalization";
    static constexpr const char* kCurrentLanguageKey = "currentLanguage";
    static constexpr const char* kNotFound = "String not found!";

    static vexa::NativeSystemLanguage GetNativeSystem();

    void LoadLocalization();
    /// The text of key ("String not found!" for an unknown key) with "*" turned into "email".
    std::string GetString(const std::string& key);
    std::string GetString(const std::string& key, const std::string& XXX);
    std::string GetString(const std::string& key, const std::string& XXX, const std::string& YYY);
    int GetCurrentLanguage() const { return currentLanguage; }

  private:
    const std::string* Find(const std::string& key);

    std::optional<std::map<std::string, std::string>> localization;
    int currentLanguage = 0;
};
