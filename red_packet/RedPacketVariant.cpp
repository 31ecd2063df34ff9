/*
 * Switches one view between the domestic and abroad variants from its template properties, and
 * registers the layer's component types and its cash window.
 */
#include "red_packet/RedPacketVariant.h"

#include "net/TipsManager.h"
#include "platform/LanguageLocalizationManager.h"
#include "red_packet/GetCashWindow.h"
#include "red_packet/GetCashWindowCtrl.h"
#include "red_packet/GoldComponents.h"
#include "red_packet/LabelFit.h"
#include "red_packet/RedEnvelopeManager.h"
#include "red_packet/RedPacketComponentTypes.h"
#include "runtime/core/Template.h"
#include "runtime/ui/Text.h"
#include "ui_framework/WindowRegistry.h"

namespace vexa {

void RedPacketVariant::Deserialize(const rt::TemplateProps& props) {
    domestic = props.String("domestic");
    abroad = props.String("abroad");
    abroadKey = props.String("abroadKey");
    only = props.String("only");
}

void RedPacketVariant::Apply(bool isAbroad) {
    // A value other than the two names hides the view in both variants; the label below is still
    // updated while hidden.
    if (!only.empty()) object().SetActive(only == (isAbroad ? "abroad" : "domestic"));
    auto* label = GetComponent<rt::Text>();
    if (!label) return;
    if (!isAbroad) {
        if (!domestic.empty()) label->SetText(domestic);
        return;
    }
    // abroadKey takes precedence over abroad: with a key set but no table, the label keeps its
    // text rather than falling back to abroad.
    if (!abroadKey.empty()) {
        if (auto* table = LanguageLocalizationManager::GetInstance())
            label->SetText(table->GetString(abroadKey));
    } else if (!abroad.empty()) {
        label->SetText(abroad);
    }
}

void RegisterRedPacketComponents() {
    RegisterRedPacketComponentTypes();
    uiframework::WindowRegistry::Register<GetCashWindow>();
    RegisterGoldComponents();
}

}  // namespace vexa
