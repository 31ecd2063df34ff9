#pragma once

#include <nlohmann/json_fwd.hpp>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace rt {

/// Sets the scale factor of the canvas on its object from the screen size.
///
/// ScaleWithScreenSize blends the width and height ratios to the reference resolution in
/// log space: factor = 2^lerp(log2(screenW / refW), log2(screenH / refH), match), so match 0
/// follows the width, 1 the height. ConstantPixelSize keeps scaleFactor as set.
///
/// Template properties: "uiScaleMode" ("ConstantPixelSize" | "ScaleWithScreenSize"),
/// "referenceResolution" ([1080, 1920]), "matchWidthOrHeight" (0), "scaleFactor" (1).
class CanvasScaler : public Component {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode() const { return mode_; }
    void SetUiScaleMode(ScaleMode mode);
    Vec2 referenceResolution() const { return reference_; }
    void SetReferenceResolution(Vec2 r);
    float matchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float match);
    /// The factor used in ConstantPixelSize mode.
    float constantScaleFactor() const { return constant_; }
    void SetConstantScaleFactor(float f);

    /// The factor for a screen of this size.
    float ScaleFactorFor(float screenWidth, float screenHeight) const;
    /// The factor a scaler with these template properties gives on the current screen.
    static float ScaleFactorFor(const nlohmann::ordered_json& props);
    /// The factor for the current screen.
    float scaleFactor() const;

    void Deserialize(const TemplateProps& props) override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Changed();

    ScaleMode mode_ = ScaleMode::ScaleWithScreenSize;
    Vec2 reference_{1080, 1920};
    float match_ = 0;
    float constant_ = 1;
};

}  // namespace rt
