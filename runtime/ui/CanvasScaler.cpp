/*
 * Works out how many screen pixels one canvas unit takes, from a fixed factor or from the screen's
 * size against a design size. The member and static ScaleFactorFor both end in Factor, so a live
 * scaler and raw template properties follow one formula. Setters, enabling and disabling go
 * through Changed, which lays out the canvas on the same object again.
 */
#include "runtime/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "runtime/app/Screen.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/ui/Canvas.h"

namespace rt {

namespace {

float Factor(CanvasScaler::ScaleMode mode, Vec2 reference, float match, float constant,
             float screenWidth, float screenHeight) {
    if (mode == CanvasScaler::ScaleMode::Constant) return constant;
    // The logarithms below need positive ratios; without them the canvas stays unscaled.
    if (reference.x <= 0 || reference.y <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1;
    // For a 1080 x 1920 reference on a 2160 x 1920 screen the logs are 1 and 0; a match of 0.5
    // gives 2^0.5, about 1.41.
    const float logWidth = std::log2(screenWidth / reference.x);
    const float logHeight = std::log2(screenHeight / reference.y);
    return std::exp2(Lerp(logWidth, logHeight, match));
}

}  // namespace

float CanvasScaler::ScaleFactorFor(float screenWidth, float screenHeight) const {
    return Factor(mode_, designSize_, heightWeight_, constant_, screenWidth, screenHeight);
}

// Needs no scaler object. The defaults here repeat the member initialisers in the header and must
// be kept equal to them; a malformed size or number falls back to its default.
float CanvasScaler::ScaleFactorFor(const nlohmann::ordered_json& props) {
    const ScaleMode mode =
        props.value("scaling", "") == "Constant" ? ScaleMode::Constant : ScaleMode::FitScreen;
    Vec2 reference{1080, 1920};
    if (auto it = props.find("designSize"); it != props.end() && it->is_array() &&
                                            it->size() == 2 && (*it)[0].is_number() &&
                                            (*it)[1].is_number())
        reference = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    float match = 0, constant = 1;
    if (auto it = props.find("heightWeight"); it != props.end() && it->is_number())
        match = std::clamp(it->get<float>(), 0.0f, 1.0f);
    if (auto it = props.find("scaleFactor");
        it != props.end() && it->is_number() && it->get<float>() > 0)
        constant = it->get<float>();
    return Factor(mode, reference, match, constant, static_cast<float>(Screen::width()),
                  static_cast<float>(Screen::height()));
}

float CanvasScaler::scaleFactor() const {
    return ScaleFactorFor(static_cast<float>(Screen::width()),
                          static_cast<float>(Screen::height()));
}

void CanvasScaler::SetScaling(ScaleMode mode) {
    mode_ = mode;
    Changed();
}

void CanvasScaler::SetDesignSize(Vec2 r) {
    designSize_ = r;
    Changed();
}

void CanvasScaler::SetHeightWeight(float match) {
    heightWeight_ = std::clamp(match, 0.0f, 1.0f);
    Changed();
}

void CanvasScaler::SetConstantFactor(float f) {
    if (f > 0) constant_ = f;
    Changed();
}

void CanvasScaler::Changed() {
    // Without a canvas on this object there is nothing to update.
    if (auto* c = GetComponent<Canvas>()) c->UpdateLayout();
}

void CanvasScaler::OnEnable() {
    Changed();
}
void CanvasScaler::OnDisable() {
    // Canvas::scaleFactor skips a scaler that is not enabled and uses the canvas's own value.
    Changed();
}

void CanvasScaler::Deserialize(const TemplateProps& p) {
    if (p.Has("scaling"))
        mode_ = p.String("scaling") == "Constant" ? ScaleMode::Constant : ScaleMode::FitScreen;
    designSize_ = p.GetVec2("designSize", designSize_);
    heightWeight_ = std::clamp(p.Float("heightWeight", heightWeight_), 0.0f, 1.0f);
    // A factor of zero or less keeps the old one. No layout is started here; OnEnable does that.
    if (float f = p.Float("scaleFactor", constant_); f > 0) constant_ = f;
}

}  // namespace rt
