#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

class Template;

/// Built-in assets addressed by path without extension ("Ball/1", "UI/MainWindow",
/// "Sounds/merge01") under one root folder: $BRIMO_ASSETS when set, otherwise the first
/// "assets" folder found next to the executable or up to three folders above it. A missing
/// asset yields nothing; the caller decides whether to log or skip.
class Assets {
  public:
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();

    /// The file of an asset path with the first extension that exists, or nothing. Paths that
    /// climb out of the root ("..", absolute) are refused.
    static std::optional<std::filesystem::path> Find(
        std::string_view assetPath, std::initializer_list<std::string_view> extensions);
    /// Text assets: .txt, .json, .csv, .bytes.
    static std::optional<std::string> LoadText(std::string_view assetPath);
    /// A JSON node tree; parsed once and cached. Null when missing or malformed (logged).
    static std::shared_ptr<const Template> LoadTemplate(std::string_view assetPath);
    static void ClearCache();
};

}  // namespace rt
