#pragma once

namespace VexaGames::Utils {

/// Registers the components of this folder that templates name ("LanguageLocalizationManager",
/// "LocalLanguageLocalizationManager", "LocalizedText", "LocalLocalizedText",
/// "OrboLocailzedImage", "LangText") with rt::ComponentRegistry. Call once at start.
void RegisterPlatformComponents();

}  // namespace VexaGames::Utils
