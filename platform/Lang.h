#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace VexaGames::i18n {

struct LocalizationItem {
    std::string key;
    std::string value;
};

/// A JSON language file "Lang/<language>".
struct LocalizationData {
    std::string fontPath;
    std::vector<LocalizationItem> items;
};

/// A name list "Lang/name/<language>".
struct LangNames {
    std::vector<std::string> names;
};

/// A label's settings for one language.
struct LangTextConfig {
    std::string langName;
    bool bestFit = false;
    int fontSize = 0;
    int height = 0;
};

/// The JSON-based translator behind LangText labels.
class Lang {
  public:
    /// Created and initialised on first use (main thread).
    static Lang& Instance();
    /// Drops the instance so the next use reads the files again (tests).
    static void ResetInstance();

    /// The app language code, "cn" or "en".
    std::string Language;
    /// The name list of the language (the English one when it has none). Qualified, as the
    /// member shares the type's name.
    ::VexaGames::i18n::LangNames LangNames;
    /// The font file named by the language file; none when it names none or it is missing.
    std::optional<std::filesystem::path> Font;

    /// The text of key, or the key itself when the table has none.
    std::string translate(const std::string& key) const;

  private:
    Lang() = default;
    void Init();

    std::map<std::string, std::string> items_;
};

}  // namespace VexaGames::i18n
