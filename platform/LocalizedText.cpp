/*
 * Fills a label from the string table on every enable, starting again from the stored text, so
 * earlier replacements never pile up. A missing label or manager leaves everything untouched.
 */
#include "platform/LocalizedText.h"

#include "platform/Format.h"
#include "platform/LanguageLocalizationManager.h"
#include "platform/TextCase.h"
#include "runtime/core/Random.h"
#include "runtime/core/Template.h"
#include "runtime/ui/Text.h"

namespace vexa {

void LocalizedText::Deserialize(const rt::TemplateProps& props) {
    textID = props.String("textID");
    XXX = props.String("XXX");
    capitalized = props.Bool("capitalized");
    randomColor = props.Bool("randomColor");
    colorRange = ReadGradient(props, "colorRange");
}

void LocalizedText::OnEnable() {
    auto* label = GetComponent<rt::Text>();
    auto* manager = LanguageLocalizationManager::GetInstance();
    if (!label || !manager) return;
    label->SetText(manager->GetString(textID));
    // The colour is drawn anew on each enable, so it can differ every time the object is shown
    // again.
    if (randomColor) label->SetColor(colorRange.Evaluate(rt::Random::Range(0.0f, 1.0f)));
    if (!XXX.empty()) label->SetText(VexaGames::Utils::ReplaceAll(label->text(), "XXX", XXX));
    if (capitalized) label->SetText(VexaGames::Utils::ToUpper(label->text()));
}

}  // namespace vexa
