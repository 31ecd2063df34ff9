#include "platform/LangText.h"

#include "runtime/core/Template.h"
#include "runtime/json/Record.h"
#include "runtime/log/Log.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiRect.h"

namespace VexaGames::i18n {

BRIMO_RECORD(LangTextConfig, langName, bestFit, fontSize, height)

void LangText::Deserialize(const rt::TemplateProps& props) {
    const auto& raw = props.Raw("langConfigs");
    if (raw.is_null()) return;
    try {
        langConfigs = rt::json::FromJson<std::vector<LangTextConfig>>(raw);
    } catch (const rt::JsonError& e) {
        rt::Log::Error(std::string("LangText langConfigs: ") + e.what());
    }
}

void LangText::OnCreate() {
    auto* label = GetComponent<rt::Text>();
    if (!label) return;
    Lang& lang = Lang::Instance();
    label->SetText(lang.translate(label->text()));
    // Labels draw with the runtime's one user-interface font, which covers Chinese and Latin,
    // so neither the language file's font nor the "cn" built-in font is switched in here.
    for (const LangTextConfig& config : langConfigs) {
        if (config.langName != lang.Language) continue;
        // rt::Text has no best-fit mode. A size or height of 0 is one the entry leaves unset.
        if (config.fontSize > 0) label->SetFontSize(config.fontSize);
        if (config.height > 0)
            label->uiRect().SetSizeAlong(rt::UiRect::Axis::Vertical,
                                         static_cast<float>(config.height));
        break;
    }
}

}  // namespace VexaGames::i18n
