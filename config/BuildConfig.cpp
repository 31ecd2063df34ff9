/*
 * Reads and writes the small JSON file that holds the ad sub-module path. Both operations find it
 * through FilePath() and parse it afresh on each call, so nothing is cached between them.
 */
#include "config/BuildConfig.h"

#include <fstream>
#include <sstream>

#include "platform/PlatformInfo.h"
#include "runtime/json/Record.h"
#include "runtime/log/Log.h"

namespace VexaGames::BuildTools::Config {

BRIMO_RECORD(BuildConfig, adSubModulePath)

namespace {

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // Inserting an empty buffer marks the string stream as failed, yet str() still returns "", so
    // an empty file reads as empty text, not as none.
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::filesystem::path BuildConfig::FilePath() {
    auto data = VexaGames::Utils::PlatformInfo::Get().persistentDataPath;
    return data.parent_path().string() + "/" + buildFileName;
}

std::optional<std::string> BuildConfig::GetAdSubmodulePath() {
    auto file = FilePath();
    std::error_code ec;
    // The error-code form does not throw: a path that cannot be examined counts as missing.
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    auto text = ReadFile(file);
    if (!text) return std::nullopt;
    auto parsed = rt::json::Parse<BuildConfig>(*text);
    if (!parsed) {
        rt::Log::Error(parsed.error);
        return std::nullopt;
    }
    return parsed->adSubModulePath;
}

void BuildConfig::SaveAdSubmodulePath(const std::string& path) {
    auto file = FilePath();
    BuildConfig config;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        if (auto text = ReadFile(file)) {
            auto parsed = rt::json::Parse<BuildConfig>(*text);
            if (parsed)
                config = *parsed;
            else
                rt::Log::Error(parsed.error);  // a broken file is replaced, not kept
        }
    } else {
        std::ofstream(file, std::ios::binary);  // the empty file, as the tools expect
    }
    // Set after the old content was read, so the new path wins over the stored one.
    config.adSubModulePath = path;
    // Truncates, so a shorter document leaves no tail of the old one behind.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << rt::json::ToString(config);
    if (!out) rt::Log::Error("cannot write " + file.string());
}

}  // namespace VexaGames::BuildTools::Config
