#include "game/ImageAnim.h"

#include "runtime/core/Template.h"
#include "runtime/tween/TweenShortcuts.h"

void ImageAnim::Deserialize(const rt::TemplateProps& props) {
    if (props.String("currAnimType") == "HuXi" || props.Int("currAnimType", 0) == 1)
        currAnimType = AnimType::HuXi;
    animValue = props.Float("animValue", animValue);
    animDuration = props.Float("animDuration", animDuration);
}

void ImageAnim::Start() {
    if (currAnimType != AnimType::HuXi) return;
    rt::DOScale(transform(), animValue, animDuration)
        .SetEase(rt::Ease::Linear)
        .SetLoops(-1, rt::LoopType::Yoyo);
}
