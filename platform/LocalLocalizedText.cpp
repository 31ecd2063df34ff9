/*
 * Reads its settings from the template, then rebuilds the label's text from the table on every
 * enable, doing nothing when the label or the manager is absent.
 */
#include "platform/LocalLocalizedText.h"

#include "platform/Format.h"
#include "platform/LocalLanguageLocalizationManager.h"
#include "platform/TextCase.h"
#include "runtime/core/Template.h"
#include "runtime/ui/Text.h"

void LocalLocalizedText::Deserialize(const rt::TemplateProps& props) {
    textID = props.String("textID");
    XXX = props.String("XXX");
    capitalized = props.Bool("capitalized");
}

void LocalLocalizedText::OnEnable() {
    auto* label = GetComponent<rt::Text>();
    auto* manager = LocalLanguageLocalizationManager::GetInstance();
    if (!label || !manager) return;
    label->SetText(manager->GetString(textID));
    if (!XXX.empty()) label->SetText(VexaGames::Utils::ReplaceAll(label->text(), "XXX", XXX));
    // Upper-casing comes last so that the inserted XXX value is capitalised too.
    if (capitalized) label->SetText(VexaGames::Utils::ToUpper(label->text()));
}
