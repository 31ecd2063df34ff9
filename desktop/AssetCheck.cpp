/*
 * Checks the game's assets in order of need and stops at the first failure: the folder, then the
 * window and ball templates, then the two string tables. The helpers share one convention, an
 * empty string for success and otherwise a finished message, so CheckGameAssets passes their text
 * on unchanged. Optional assets are looked up last and just logged, so their warnings appear once
 * the required checks have passed.
 */
#include "desktop/AssetCheck.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "game/GlobalSetting.h"
#include "game/SoundManager.h"
#include "platform/LanguageLocalizationManager.h"
#include "platform/LocalLanguageLocalizationManager.h"
#include "platform/LocalizationCsv.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/Template.h"
#include "runtime/log/Log.h"

namespace brimo {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened comes back as an empty string, the same as an empty file.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A template that must exist and parse; "" when it does.
std::string CheckTemplate(const std::string& assetPath) {
    auto file = rt::Assets::Find(assetPath, {".json"});
    if (!file) return "missing asset " + (rt::Assets::Root() / (assetPath + ".json")).string();
    std::string error;
    // The name is the part after the last slash: "UI/MainWindow" gives "MainWindow". For "UIRoot"
    // rfind returns npos, and npos + 1 wraps to 0, which keeps the whole path.
    std::string name = assetPath.substr(assetPath.rfind('/') + 1);
    if (!rt::Template::Parse(ReadFile(*file), name, &error))
        return "damaged asset " + file->string() + ": " + error;
    return "";
}

// A string table may be missing (its texts fall back), but one that is there must load: a
// bad line would fail the window that first asks it for a text.
std::string CheckStringTable(const char* table, vexa::NativeSystemLanguage language) {
    auto file = rt::Assets::Find(table, {".txt", ".json", ".csv", ".bytes"});
    if (!file) {
        rt::Log::Warning(std::string("string table ") + table +
                         " not found; its texts show as not found");
        return "";
    }
    // The entries are thrown away; the load is run for the exception a bad line raises.
    std::map<std::string, std::string> entries;
    try {
        vexa::LocalizationCsv::Load(ReadFile(*file), static_cast<int>(language), entries);
    } catch (const std::exception& e) {
        return "damaged string table " + file->string() + ": " + e.what();
    }
    return "";
}

void WarnIfMissing(const std::string& assetPath, const char* consequence) {
    if (!rt::Assets::Find(assetPath, {".json", ".txt", ".wav"}))
        rt::Log::Warning("optional asset " + assetPath + " not found; " + consequence);
}

}  // namespace

std::string CheckGameAssets() {
    const fs::path& root = rt::Assets::Root();
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as no folder instead of throwing.
    if (!fs::is_directory(root, ec)) {
        const char* env = std::getenv("BRIMO_ASSETS");
        return "no assets folder at " + root.string() +
               (env && *env ? " (named by BRIMO_ASSETS)" : "");
    }
    std::vector<std::string> required = {"UIRoot", "UI/MainWindow", "UI/GameLoseWindow",
                                         "UI/MergeBrimoWindow"};
    // Ball levels count from 1 and include MaxBallLevel, so the first template asked for is
    // "Ball/1".
    for (int level = 1; level <= GlobalSetting::MaxBallLevel; ++level)
        required.push_back("Ball/" + std::to_string(level));
    for (const std::string& path : required)
        if (std::string why = CheckTemplate(path); !why.empty()) return why;
    // Each table is read in the language its own manager reports, so the check loads it with the
    // same language number.
    if (std::string why = CheckStringTable(vexa::LanguageLocalizationManager::kTable,
                                           vexa::LanguageLocalizationManager::GetNativeSystem());
        !why.empty())
        return why;
    if (std::string why = CheckStringTable(LocalLanguageLocalizationManager::kTable,
                                           LocalLanguageLocalizationManager::GetNativeSystem());
        !why.empty())
        return why;

    for (int level = 1; level <= GlobalSetting::MaxBallLevel; ++level)
        WarnIfMissing("Effect/Ball/" + std::to_string(level), "merges of that level show no burst");
    WarnIfMissing("UIAutoMask", "windows open without the mask behind them");
    WarnIfMissing("Configs/AppConfig", "no remote configuration address");
    WarnIfMissing("Configs/GameConfig/GameConfig", "offline, every setting keeps its default");
    for (const std::string* sound :
         {&SoundManager::merge01, &SoundManager::merge02, &SoundManager::collisionGround})
        WarnIfMissing("Sounds/" + *sound, "that sound stays silent");
    return "";
}

}  // namespace brimo
