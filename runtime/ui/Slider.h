#pragma once

#include "runtime/core/Ref.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/UIEvent.h"

namespace rt {

class UiRect;

/// A value between minValue and maxValue picked by pressing or dragging along the control.
/// The fill rect's anchors span from the start to the value and the handle's anchors sit at
/// the value (a Filled image on the fill also gets the fill amount).
///
/// Template properties: those of Selectable, plus "fillBar", "handle" (node paths),
/// "direction" ("LeftToRight" | "RightToLeft" | "BottomToTop" | "TopToBottom"),
/// "minValue" (0), "maxValue" (1), "wholeValues" (false), "value" (0).
class Slider : public Selectable {
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    UIEvent<float> onValueChanged;

    float value() const { return value_; }
    /// Clamped (and rounded with wholeValues); runs onValueChanged when it changes.
    void SetValue(float v) { Set(v, true); }
    void SetValueQuietly(float v) { Set(v, false); }
    float fraction() const;
    void SetFraction(float n);
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool wholeValues() const { return wholeValues_; }
    void SetWholeValues(bool on);
    Direction direction() const { return direction_; }
    void SetDirection(Direction d);
    UiRect* fillBar() const { return fillBar_.get(); }
    void SetFillBar(UiRect* r);
    UiRect* handle() const { return handle_.get(); }
    void SetHandle(UiRect* r);

    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;

    void Deserialize(const TemplateProps& props) override;
    void OnEnable() override;

  private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();
    void UpdateDrag(Vec2 screen);

    float min_ = 0, max_ = 1, value_ = 0;
    bool wholeValues_ = false;
    Direction direction_ = Direction::LeftToRight;
    Ref<UiRect> fillBar_, handle_;
};

}  // namespace rt
