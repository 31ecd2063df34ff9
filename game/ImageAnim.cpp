/*
 * Reads the animation choice from template properties and, on start, swings the object's scale
 * endlessly between its initial value and animValue.
 */
#include "game/ImageAnim.h"

#include "runtime/core/Template.h"
#include "runtime/tween/TweenShortcuts.h"

void ImageAnim::Deserialize(const rt::TemplateProps& props) {
    // Accepts the name or the number; anything else keeps the current type.
    if (props.String("currAnimType") == "HuXi" || props.Int("currAnimType", 0) == 1)
        currAnimType = AnimType::HuXi;
    animValue = props.Float("animValue", animValue);
    animDuration = props.Float("animDuration", animDuration);
}

void ImageAnim::OnStart() {
    if (currAnimType != AnimType::HuXi) return;
    rt::ScaleTo(transform(), animValue, animDuration)
        .Ease(rt::Ease::Linear)
        .Repeat(-1, rt::RepeatKind::BackAndForth);
}
