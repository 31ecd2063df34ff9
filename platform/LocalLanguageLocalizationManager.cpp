/*
 * Serves texts from a second table, loaded on the first lookup in the column of the device
 * language and kept in memory. Lookups return changed copies, so the stored texts stay as they
 * were read.
 */
#include "platform/LocalLanguageLocalizationManager.h"

#include "platform/Format.h"
#include "platform/GamePlugin.h"
#include "platform/LocalizationCsv.h"
#include "runtime/assets/Assets.h"
#include "runtime/log/Log.h"
#include "runtime/storage/Prefs.h"

using VexaGames::Utils::ReplaceAll;

vexa::NativeSystemLanguage LocalLanguageLocalizationManager::GetNativeSystem() {
    return vexa::NativeSystemFromLanguageCode(VexaGames::Utils::GamePlugin::GetLanguage());
}

void LocalLanguageLocalizationManager::LoadLocalization() {
    // Replacing the table first drops the old entries, which the loader would otherwise reject as
    // repeated keys on a second load.
    localization.emplace();
    // The enum's number selects the column: field 0 holds the key, so language 2 reads field 3.
    currentLanguage = static_cast<int>(GetNativeSystem());
    rt::Prefs::Instance().SetInt(kCurrentLanguageKey, currentLanguage);
    vexa::LocalizationCsv::LoadAsset(kTable, currentLanguage, *localization);
}

const std::string* LocalLanguageLocalizationManager::Find(const std::string& key) {
    if (!localization) LoadLocalization();
    auto it = localization->find(key);
    return it == localization->end() ? nullptr : &it->second;
}

std::string LocalLanguageLocalizationManager::GetString(const std::string& key) {
    const std::string* text = Find(key);
    return text ? ReplaceAll(*text, "*", "email") : kNotFound;
}

std::string LocalLanguageLocalizationManager::GetString(const std::string& key,
                                                        const std::string& XXX) {
    // The stored text is passed by value or copied into the result, and "*" stays as written in
    // this overload.
    const std::string* text = Find(key);
    return text ? ReplaceAll(*text, "XXX", XXX) : kNotFound;
}

std::string LocalLanguageLocalizationManager::GetString(const std::string& key,
                                                        const std::string& XXX,
                                                        const std::string& YYY) {
    const std::string* text = Find(key);
    return text ? ReplaceAll(ReplaceAll(*text, "XXX", XXX), "YYY", YYY) : kNotFound;
}
