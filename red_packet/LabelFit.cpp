#include "red_packet/LabelFit.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Template.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiRect.h"

namespace vexa {

void LabelFit::Deserialize(const rt::TemplateProps& props) {
    Component::Deserialize(props);
    smallest = props.Int("smallest", smallest);
}

void LabelFit::OnCreate() {
    if (auto* label = GetComponent<rt::Text>()) largest_ = label->fontSize();
}

void LabelFit::OnLateFrame() {
    auto* label = GetComponent<rt::Text>();
    if (label && (label->text() != fitted_ || label->uiRect().rect().width != fittedWidth_)) Fit();
}

void LabelFit::Fit() {
    auto* label = GetComponent<rt::Text>();
    if (!label || largest_ <= 0) return;
    fitted_ = label->text();
    fittedWidth_ = label->uiRect().rect().width;
    label->SetFontSize(largest_);
    const float wanted = label->preferredWidth();
    if (fittedWidth_ <= 0 || wanted <= fittedWidth_) return;
    const int floor = smallest > 0 ? smallest : std::max(1, largest_ / 2);
    // Glyph widths grow about in proportion with the size: one step comes close, and whole
    // pixels per glyph may ask for a size or two less. The floor wins for a text that no
    // size fits.
    int size = std::max(floor, static_cast<int>(std::floor(largest_ * fittedWidth_ / wanted)));
    label->SetFontSize(size);
    while (size > floor && label->preferredWidth() > fittedWidth_) label->SetFontSize(--size);
}

}  // namespace vexa
