/*
 * Finds the configuration document for a request: the language code is checked before it becomes
 * part of a file name, then the language's own file is tried, then the common one.
 */
#include "devserver/ConfigDocuments.h"

#include <fstream>
#include <sstream>

namespace brimo::devserver {

namespace {

std::optional<std::string> readFile(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload gives false for a path that cannot be examined instead of throwing,
    // so such a file counts as absent, as does a folder of that name.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

bool ConfigDocuments::isLanguage(std::string_view lang) {
    if (lang.empty() || lang.size() > 16) return false;
    for (const char c : lang) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::string> ConfigDocuments::find(std::string_view lang) const {
    if (!isLanguage(lang)) return std::nullopt;
    if (auto doc = readFile(dir_ / ("GameConfig_" + std::string(lang) + ".json"))) return doc;
    return readFile(dir_ / "GameConfig.json");
}

}  // namespace brimo::devserver
