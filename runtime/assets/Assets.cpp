/*
 * Turns asset paths without extension into files under one root folder and reads them as text or
 * as parsed templates. Both loaders go through Find, which checks the path and tries the
 * extensions. The root and the template cache live in one state for the whole process, guarded by
 * a mutex; a failed load leaves nothing in the cache, so the next call tries again.
 */
#include "runtime/assets/Assets.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "runtime/core/Template.h"
#include "runtime/log/Log.h"

namespace rt {
namespace fs = std::filesystem;

namespace {

struct AssetState {
    std::mutex mutex;
    fs::path root;
    bool rootSet = false;
    // The transparent std::less<> lets LoadTemplate search with a string_view, without building a
    // string for each hit.
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates;
};

AssetState& State() {
    static AssetState s;
    return s;
}

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

fs::path DiscoverRoot() {
    if (const char* env = std::getenv("BRIMO_ASSETS"); env && *env) return env;
    fs::path dir = ExecutableDir();
    // An installed program keeps its assets in the prefix's data folder.
    if (const fs::path installed = dir.parent_path() / "share" / "brimo" / "assets";
        fs::is_directory(installed))
        return installed;
    // Four tries at most: for /a/b/c/d/game they are /a/b/c/d, /a/b/c, /a/b and /a.
    for (int i = 0; i < 4 && !dir.empty(); ++i, dir = dir.parent_path())
        if (fs::is_directory(dir / "assets")) return dir / "assets";
    return fs::current_path() / "assets";
}

// Judges the text alone, part by part: "a..b" passes, while "a/../b" is refused although it would
// stay inside the root.
bool SafeRelative(std::string_view p) {
    if (p.empty() || p.front() == '/') return false;
    fs::path path{std::string(p)};
    for (const auto& part : path)
        if (part == "..") return false;
    return true;
}

}  // namespace

void Assets::SetRoot(fs::path root) {
    AssetState& s = State();
    std::lock_guard lock(s.mutex);
    s.root = std::move(root);
    s.rootSet = true;
    // Templates parsed under the old root would otherwise still be served for the same asset
    // paths.
    s.templates.clear();
}

const fs::path& Assets::Root() {
    AssetState& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.rootSet) {
        s.root = DiscoverRoot();
        s.rootSet = true;
    }
    return s.root;
}

std::optional<fs::path> Assets::Find(std::string_view assetPath,
                                     std::initializer_list<std::string_view> extensions) {
    if (!SafeRelative(assetPath)) return std::nullopt;
    fs::path base = Root() / std::string(assetPath);
    for (std::string_view ext : extensions) {
        fs::path p = base;
        // Appends plain text, so "Ball/1" becomes "Ball/1.json" and a name that itself holds a dot
        // keeps all its parts.
        p += std::string(ext);
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::optional<std::string> Assets::LoadText(std::string_view assetPath) {
    auto file = Find(assetPath, {".txt", ".json", ".csv", ".bytes"});
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::shared_ptr<const Template> Assets::LoadTemplate(std::string_view assetPath) {
    AssetState& s = State();
    {
        // Held for the lookup only: Find calls Root, which locks the same non-recursive mutex.
        std::lock_guard lock(s.mutex);
        if (auto it = s.templates.find(assetPath); it != s.templates.end()) return it->second;
    }
    auto file = Find(assetPath, {".json"});
    if (!file) return nullptr;
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    // The part after the last slash: "UI/MainWindow" gives "MainWindow", and a path without a
    // slash is used whole.
    std::string name(assetPath.substr(
        assetPath.rfind('/') == std::string_view::npos ? 0 : assetPath.rfind('/') + 1));
    std::string error;
    auto tpl = Template::Parse(ss.str(), name, &error, std::string(assetPath));
    if (!tpl) {
        Log::Error("asset " + std::string(assetPath) + ": " + error);
        return nullptr;
    }
    std::lock_guard lock(s.mutex);
    // If another thread cached the path meanwhile, emplace keeps that entry and this call returns
    // its own equal copy.
    s.templates.emplace(std::string(assetPath), tpl);
    return tpl;
}

void Assets::ClearCache() {
    AssetState& s = State();
    std::lock_guard lock(s.mutex);
    s.templates.clear();
}

}  // namespace rt
