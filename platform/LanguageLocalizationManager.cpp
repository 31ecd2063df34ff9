#include "platform/LanguageLocalizationManager.h"

#include "platform/Format.h"
#include "platform/GamePlugin.h"
#include "platform/LocalizationCsv.h"
#include "platform/PlatformInfo.h"
#include "runtime/assets/Assets.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"

namespace vexa {

using VexaGames::Utils::ReplaceAll;

NativeSystemLanguage LanguageLocalizationManager::GetNativeSystem() {
    std::string reported = VexaGames::Utils::GamePlugin::GetLanguage();
    NativeSystemLanguage chosen = NativeSystemFromLanguageCode(reported);
    if (isDebugCurrLanuage) {
        rt::Log::Info("当前原生语言" + reported + ";识别" + ToString(chosen));
        rt::Log::Info(std::string("系统语言:") +
                      VexaGames::Utils::PlatformInfo::LanguageName(
                          VexaGames::Utils::PlatformInfo::Get().systemLanguage));
    }
    return chosen;
}

void LanguageLocalizationManager::LoadLocalization() {
    localization.emplace();
    currentLanguage = static_cast<int>(language_ ? *language_ : GetNativeSystem());
    rt::Prefs::Instance().SetInt(kCurrentLanguageKey, currentLanguage);
    LocalizationCsv::LoadAsset(kTable, currentLanguage, *localization);
}

void LanguageLocalizationManager::UseLanguage(std::optional<NativeSystemLanguage> language) {
    if (language == language_) return;
    language_ = language;
    localization.reset();
}

// The pointer refers into the table and holds only until the next LoadLocalization; null means an
// unknown key.
const std::string* LanguageLocalizationManager::Find(const std::string& key) {
    if (!localization) LoadLocalization();
    auto it = localization->find(key);
    return it == localization->end() ? nullptr : &it->second;
}

std::string LanguageLocalizationManager::GetString(const std::string& key) {
    const std::string* found = Find(key);
    if (!found) return kNotFound;
    // The line breaks are resolved once and kept in the table.
    std::string& text = localization->at(key);
    text = ReplaceAll(std::move(text), "\\n", "\n");
    // This replacement works on a copy, so the table keeps its "*".
    return ReplaceAll(text, "*", "email");
}

std::string LanguageLocalizationManager::GetString(const std::string& key, const std::string& XXX) {
    const std::string* text = Find(key);
    return text ? ReplaceAll(*text, "XXX", XXX) : kNotFound;
}

std::string LanguageLocalizationManager::GetString(const std::string& key, const std::string& XXX,
                                                   const std::string& YYY) {
    const std::string* text = Find(key);
    // XXX goes in first, so a "YYY" inside its value is replaced too: "XXX-YYY" with "YYY" and "b"
    // gives "b-b".
    return text ? ReplaceAll(ReplaceAll(*text, "XXX", XXX), "YYY", YYY) : kNotFound;
}

}  // namespace vexa
