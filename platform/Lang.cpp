/*
 * Loads one language's text table, optional font and name list from JSON assets into a single
 * lazily made instance, then answers lookups from memory. The language is read once per instance,
 * so a change of the app setting shows only after ResetInstance and the next Instance call.
 */
#include "platform/Lang.h"

#include <memory>

#include "config/AppConfig.h"
#include "runtime/assets/Assets.h"
#include "runtime/json/Record.h"
#include "runtime/log/Log.h"

namespace VexaGames::i18n {

BRIMO_RECORD(LocalizationItem, key, value)
BRIMO_RECORD(LocalizationData, fontPath, items)
BRIMO_RECORD(LangNames, names)

namespace {

std::unique_ptr<Lang>& Slot() {
    static std::unique_ptr<Lang> slot;
    return slot;
}

}  // namespace

Lang& Lang::Instance() {
    auto& slot = Slot();
    if (!slot) {
        slot.reset(new Lang());
        slot->Init();
    }
    return *slot;
}

// References handed out by Instance earlier dangle after this call.
void Lang::ResetInstance() {
    Slot().reset();
}

void Lang::Init() {
    Language = BuildTools::Config::AppConfig::lang();
    // Missing or broken files leave that part empty: labels then show their own text.
    if (auto text = rt::Assets::LoadText("Lang/" + Language)) {
        auto data = rt::json::Parse<LocalizationData>(*text);
        if (data) {
            // Assigning through the index lets a later duplicate key replace the earlier text.
            for (auto& item : data->items) items_[item.key] = item.value;
            if (!data->fontPath.empty())
                Font = rt::Assets::Find(data->fontPath, {".ttf", ".ttc", ".otf"});
        } else {
            rt::Log::Error("Lang/" + Language + ": " + data.error);
        }
    } else {
        rt::Log::Error("language file Lang/" + Language + " not found");
    }
    auto names = rt::Assets::LoadText("Lang/name/" + Language);
    // The English list stands in only for a missing file; one that loads but fails to parse leaves
    // the names empty.
    if (!names) names = rt::Assets::LoadText("Lang/name/en");
    if (names) {
        auto parsed = rt::json::Parse<::VexaGames::i18n::LangNames>(*names);
        if (parsed)
            LangNames = std::move(*parsed.value);
        else
            rt::Log::Error("Lang/name: " + parsed.error);
    }
}

std::string Lang::translate(const std::string& key) const {
    auto it = items_.find(key);
    return it == items_.end() ? key : it->second;
}

}  // namespace VexaGames::i18n
