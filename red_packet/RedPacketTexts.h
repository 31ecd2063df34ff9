#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/Format.h"
#include "platform/LanguageLocalizationManager.h"
#include "runtime/core/Ref.h"
#include "runtime/core/SceneObject.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Utf8.h"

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

/// Shows or hides a view when it exists.
inline void SetActive(const rt::Ref<rt::SceneObject>& obj, bool active) {
    if (obj) obj->SetActive(active);
}

template <class T>
void SetActive(const rt::Ref<T>& component, bool active) {
    if (component) component->object().SetActive(active);
}

/// Sets a label when the view exists.
inline void SetText(const rt::Ref<rt::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}

/// The first eight characters of an order id, the part the player is shown; a shorter id
/// cannot be cut and throws, so the answer's handler stops there.
inline std::string OrderIdPrefix(const std::string& uuid) {
    if (rt::utf8::Length(uuid) < 8)
        throw std::out_of_range("order id \"" + uuid + "\" is shorter than 8 characters");
    return std::string(rt::utf8::Prefix(uuid, 8));
}

/// The text of `key` with its placeholder {0} filled by `value`; `before` and `after` (markup
/// around it) are part of the format.
inline std::string LocWith(const std::string& key, const std::string& value,
                           const std::string& before = "", const std::string& after = "") {
    return VexaGames::Utils::Format(before + Loc(key) + after, {value});
}

}  // namespace vexa::redpacket
