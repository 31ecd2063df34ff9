#pragma once

#include <string>

#include "runtime/core/Component.h"

/// Puts the game's localised text of `textID` on the label of its object whenever it is
/// enabled.
///
/// Template properties: "textID", "XXX", "capitalized".
class LocalLocalizedText : public rt::Component {
  public:
    std::string textID;
    std::string XXX;
    bool capitalized = false;

    void Deserialize(const rt::TemplateProps& props) override;
    void OnEnable() override;
};
