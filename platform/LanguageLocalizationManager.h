#pragma once

#include <atomic>
#include <map>
#include <optional>
#include <string>

#include "platform/NativeSystemLanguage.h"
#include "ui_framework/GlobalObject.h"

namespace vexa {

/// Texts of the reward layer, notifications and ad tips from the table "Localization", in
/// the column of the device language, or of the language the reward layer's variant speaks
/// (UseLanguage). Reached through GetInstance() (the stored template
/// "LanguageLocalizationManager").
class LanguageLocalizationManager : public GlobalObject<LanguageLocalizationManager> {
  public:
    static constexpr const char* kTable = "Localization";
    /// Settings key of the chosen column.
    static constexpr const char* kCurrentLanguageKey = "currentLanguage";
    static constexpr const char* kNotFound = "String not found!";

    /// Logs how the device language was read each time it is.
    static inline std::atomic<bool> isDebugCurrLanuage{false};

    static NativeSystemLanguage GetNativeSystem();

    /// Reads the table afresh. A repeated key or a missing column stops it: the key is logged
    /// and std::runtime_error passes to the caller, with the entries before it kept.
    void LoadLocalization();
    /// The text of key ("String not found!" for an unknown key) with the two characters
    /// backslash-n turned into line breaks and "*" into "email".
    std::string GetString(const std::string& key);
    /// The text with "XXX" replaced.
    std::string GetString(const std::string& key, const std::string& XXX);
    /// The text with "XXX", then "YYY" replaced.
    std::string GetString(const std::string& key, const std::string& XXX, const std::string& YYY);
    int GetCurrentLanguage() const { return currentLanguage; }
    /// Reads `language`'s column from now on instead of the device's, so that a screen whose
    /// own texts are in one language gets the table's in the same; nullopt returns to the
    /// device's column. The table is read afresh at its next use when the column changes.
    void UseLanguage(std::optional<NativeSystemLanguage> language);

  private:
    const std::string* Find(const std::string& key);

    std::optional<std::map<std::string, std::string>> localization;
    int currentLanguage = 0;
    std::optional<NativeSystemLanguage> language_;
};

}  // namespace vexa
