#pragma once

#include <vector>

#include "platform/Lang.h"
#include "runtime/core/Component.h"

namespace VexaGames::i18n {

/// Translates its label's text through Lang when created and applies the label settings of
/// the current language.
///
/// Template properties: "langConfigs" ([{"langName", "bestFit", "fontSize", "height"}]).
class LangText : public rt::Component {
  public:
    std::vector<LangTextConfig> langConfigs;

    void Deserialize(const rt::TemplateProps& props) override;
    void OnCreate() override;
};

}  // namespace VexaGames::i18n
