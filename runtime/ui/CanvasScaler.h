#pragma once

#include <nlohmann/json_fwd.hpp>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace rt {

/// Sets the scale factor of the canvas on its object from the screen size.
///
/// FitScreen blends the width and height ratios to the design size in
/// log space: factor = 2^lerp(log2(screenW / refW), log2(screenH / refH), match), so match 0
/// follows the width, 1 the height. Constant keeps scaleFactor as set.
///
/// Template properties: "scaling" ("Constant" | "FitScreen"),
/// "designSize" ([1080, 1920]), "heightWeight" (0), "scaleFactor" (1).
class CanvasScaler : public Component {
  public:
    enum class ScaleMode { Constant, FitScreen };

    ScaleMode scaling() const { return mode_; }
    void SetScaling(ScaleMode mode);
    Vec2 designSize() const { return designSize_; }
    void SetDesignSize(Vec2 r);
    float heightWeight() const { return heightWeight_; }
    void SetHeightWeight(float match);
    /// The factor used in Constant mode.
    float constantFactor() const { return constant_; }
    void SetConstantFactor(float f);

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

    ScaleMode mode_ = ScaleMode::FitScreen;
    Vec2 designSize_{1080, 1920};
    float heightWeight_ = 0;
    float constant_ = 1;
};

}  // namespace rt
