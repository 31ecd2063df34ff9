#pragma once

#include <cstdio>
#include <string>

#include "platform/LanguageLocalizationManager.h"
#include "runtime/core/Ref.h"
#include "runtime/ui/Text.h"

namespace vexa::redpacket {

/// The text of `key` in the localisation table; the key itself when there is no table.
inline std::string Loc(const std::string& key) {
    auto* table = LanguageLocalizationManager::GetInstance();
    return table ? table->GetString(key) : key;
}

/// `value` with two decimals ("12.30").
inline std::string Fixed2(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return buf;
}

/// Sets a label when the view exists.
inline void SetText(const rt::Ref<rt::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

}  // namespace vexa::redpacket
