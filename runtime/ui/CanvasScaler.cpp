#include "runtime/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "runtime/app/Screen.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/ui/Canvas.h"

namespace rt {

float CanvasScaler::ScaleFactorFor(float screenWidth, float screenHeight) const {
    if (mode_ == ScaleMode::ConstantPixelSize) return constant_;
    if (reference_.x <= 0 || reference_.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1;
    const float logWidth = std::log2(screenWidth / reference_.x);
    const float logHeight = std::log2(screenHeight / reference_.y);
    return std::exp2(Lerp(logWidth, logHeight, match_));
}

float CanvasScaler::scaleFactor() const {
    return ScaleFactorFor(static_cast<float>(Screen::width()),
                          static_cast<float>(Screen::height()));
}

void CanvasScaler::SetUiScaleMode(ScaleMode mode) {
    mode_ = mode;
    Changed();
}

void CanvasScaler::SetReferenceResolution(Vec2 r) {
    reference_ = r;
    Changed();
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
    match_ = std::clamp(match, 0.0f, 1.0f);
    Changed();
}

void CanvasScaler::SetConstantScaleFactor(float f) {
    if (f > 0) constant_ = f;
    Changed();
}

void CanvasScaler::Changed() {
    if (auto* c = GetComponent<Canvas>()) c->UpdateLayout();
}

void CanvasScaler::OnEnable() {
    Changed();
}
void CanvasScaler::OnDisable() {
    Changed();
}

void CanvasScaler::Deserialize(const TemplateProps& p) {
    if (p.Has("uiScaleMode"))
        mode_ = p.String("uiScaleMode") == "ConstantPixelSize" ? ScaleMode::ConstantPixelSize
                                                               : ScaleMode::ScaleWithScreenSize;
    reference_ = p.GetVec2("referenceResolution", reference_);
    match_ = std::clamp(p.Float("matchWidthOrHeight", match_), 0.0f, 1.0f);
    if (float f = p.Float("scaleFactor", constant_); f > 0) constant_ = f;
}

}  // namespace rt
