/*
 * Binds template names to component classes, so that a template can ask for a component by string.
 */
#include "platform/PlatformComponents.h"

#include "platform/LangText.h"
#include "platform/LanguageLocalizationManager.h"
#include "platform/LocalLanguageLocalizationManager.h"
#include "platform/LocalLocalizedText.h"
#include "platform/LocalizedText.h"
#include "platform/OrboLocailzedImage.h"
#include "runtime/core/Template.h"

namespace VexaGames::Utils {

void RegisterPlatformComponents() {
    using rt::ComponentRegistry;
    // The strings are the contract with the templates and carry no namespace, although the classes
    // come from vexa, i18n and the global namespace; renaming a class must leave its string alone.
    ComponentRegistry::Register<vexa::LanguageLocalizationManager>("LanguageLocalizationManager");
    ComponentRegistry::Register<LocalLanguageLocalizationManager>(
        "LocalLanguageLocalizationManager");
    ComponentRegistry::Register<vexa::LocalizedText>("LocalizedText");
    ComponentRegistry::Register<LocalLocalizedText>("LocalLocalizedText");
    ComponentRegistry::Register<OrboLocailzedImage>("OrboLocailzedImage");
    ComponentRegistry::Register<i18n::LangText>("LangText");
}

}  // namespace VexaGames::Utils
