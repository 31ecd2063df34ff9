#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brimo::devserver {

/// The remote game configuration, one document per app language, read from a folder on every
/// request so that edits show at the next fetch.
class ConfigDocuments {
  public:
    explicit ConfigDocuments(std::filesystem::path dir) : dir_(std::move(dir)) {}

    /// Language codes are short words of letters, digits, "_" and "-"; anything else (dots,
    /// slashes) is refused so that no request reaches outside the folder.
    static bool isLanguage(std::string_view lang);

    /// "GameConfig_<lang>.json", else "GameConfig.json"; none when neither can be read.
    std::optional<std::string> find(std::string_view lang) const;

    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
};

}  // namespace brimo::devserver
