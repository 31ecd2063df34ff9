#pragma once

#include <string>

#include "platform/ColorGradient.h"
#include "runtime/core/Component.h"

namespace rt {
class Text;
}

namespace vexa {

/// Puts the reward layer's localised text of `textID` on the label of its object whenever
/// it is enabled.
///
/// Template properties: "textID", "XXX", "capitalized", "randomColor", "colorRange"
/// ({"keys": [{"time": 0, "color": "#RRGGBB"}, ...]}).
class LocalizedText : public rt::Component {
  public:
    std::string textID;
    /// Replaces "XXX" in the text when non-empty.
    std::string XXX;
    bool capitalized = false;
    /// Colours the label from colorRange at a random point.
    bool randomColor = false;
    ColorGradient colorRange;

    void Deserialize(const rt::TemplateProps& props) override;
    void OnEnable() override;
};

}  // namespace vexa
