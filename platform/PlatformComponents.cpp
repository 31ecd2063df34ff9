/*
 * Describes the localisation components to the template system and registers them under the names
 * templates use. Each key table holds rows of key name, value form, default and description, and a
 * registration joins a component type with its name, its description and the tables that apply to
 * it. Components with common keys share a table instead of repeating the rows.
 */
#include "platform/PlatformComponents.h"

#include "platform/LangText.h"
#include "platform/LanguageLocalizationManager.h"
#include "platform/LocalLanguageLocalizationManager.h"
#include "platform/LocalLocalizedText.h"
#include "platform/LocalizedText.h"
#include "platform/OrboLocailzedImage.h"
#include "runtime/core/TemplateFormat.h"

namespace VexaGames::Utils {

namespace {

using rt::TemplateKey;
namespace key = rt::key;

// Used by both LocalizedText and LocalLocalizedText, so a row changed here changes the registered
// keys of both.
constexpr TemplateKey kLocalText[] = {
    {"textID", key::Text, "\"\"", "The key of the text in the string table."},
    {"XXX", key::Text, "\"\"", "When not empty, replaces \"XXX\" in the text."},
    {"capitalized", key::Bool, "false", "Shows the text in capitals."},
};

// Holds only what LocalizedText takes beyond kLocalText.
constexpr TemplateKey kLocalizedText[] = {
    {"randomColor", key::Bool, "false", "Colours the label from `colorRange` at a random point."},
    {"colorRange", "{\"keys\": [{\"time\": 0 to 1, \"color\": colour}, …]}", "white",
     "A colour gradient, blended between neighbouring keys."},
};

constexpr TemplateKey kLocalizedImage[] = {
    {"cnImg", key::Sprite, "", "The picture on a Chinese device."},
    {"enImg", key::Sprite, "", "The picture elsewhere."},
};

// A list of objects has its form written out as text, where simple values use the rt::key
// constants.
constexpr TemplateKey kLangText[] = {
    {"langConfigs",
     "[{\"langName\": text, \"bestFit\": true or false, \"fontSize\": whole number, "
     "\"height\": whole number}, …]",
     "[]",
     "Label settings per language: the entry whose langName is the current language sets the "
     "font size and the rect's height where they are above 0 (bestFit is kept, unused)."},
};

}  // namespace

void RegisterPlatformComponents() {
    using rt::RegisterTemplateType;
    // The string is the name found in templates, so it has to stay the same when the C++ class is
    // renamed or moved to another namespace.
    RegisterTemplateType<vexa::LanguageLocalizationManager>(
        "LanguageLocalizationManager",
        "The reward layer's string table (\"Localization\") in the device language's column.");
    RegisterTemplateType<LocalLanguageLocalizationManager>(
        "LocalLanguageLocalizationManager",
        "The game windows' string table (\"LocalLocalization\").");
    // Two tables together make up the five keys of this component: three common ones and two for
    // the colour.
    RegisterTemplateType<vexa::LocalizedText>(
        "LocalizedText",
        "Puts the reward layer's text of `textID` on its object's Text whenever it is enabled.",
        {kLocalText, kLocalizedText});
    RegisterTemplateType<LocalLocalizedText>(
        "LocalLocalizedText",
        "Puts the game's own text of `textID` on its object's Text whenever it is enabled.",
        {kLocalText});
    RegisterTemplateType<OrboLocailzedImage>(
        "OrboLocailzedImage",
        "Shows one of two pictures by the device's language, at the picture's own size.",
        {kLocalizedImage});
    RegisterTemplateType<i18n::LangText>(
        "LangText",
        "Translates its object's Text when created and applies the current language's label "
        "settings.",
        {kLangText});
}

}  // namespace VexaGames::Utils
