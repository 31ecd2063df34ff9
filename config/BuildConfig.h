#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace VexaGames::BuildTools::Config {

/// A one-key JSON file next to the app's data directory where the packaging tools keep the
/// path of the ad sub-module.
struct BuildConfig {
    static constexpr const char* buildFileName = "DURUBuildConfig.txt";

    std::string adSubModulePath;

    /// The stored path; none when the file is missing or unreadable (logged).
    static std::optional<std::string> GetAdSubmodulePath();
    /// Stores the path, keeping the file's other content.
    static void SaveAdSubmodulePath(const std::string& path);
    /// The file: the parent of the persistent data directory + "/" + buildFileName.
    static std::filesystem::path FilePath();
};

}  // namespace VexaGames::BuildTools::Config
