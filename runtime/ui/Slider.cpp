/*
 * Keeps a number within limits and maps it to and from a position along one axis. Drags become a
 * fraction, then a value through SetValue, and UpdateVisuals turns the value back into anchors for
 * the fill and handle. Set is the common route for value and limit changes, so clamping, redrawing
 * and notification stay in step.
 */
#include "runtime/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UiRect.h"

namespace rt {

float Slider::Clamp(float v) const {
    // std::clamp needs its bounds in order, so the limits are sorted in case min exceeds max.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    return wholeValues_ ? std::round(v) : v;
}

float Slider::fraction() const {
    // Equal limits would divide by zero. Inverted ones work: min 10, max 0 and value 8 give 0.2.
    return max_ == min_ ? 0 : (value_ - min_) / (max_ - min_);
}

void Slider::SetFraction(float n) {
    SetValue(Lerp(min_, max_, std::clamp(n, 0.0f, 1.0f)));
}

void Slider::Set(float v, bool notify) {
    v = Clamp(v);
    // Compared after clamping, so pushing past a limit already reached raises no event. The
    // visuals still refresh because the limits may have moved: value 5 stays 5 when max goes from
    // 10 to 20, but its fraction drops from 0.5 to 0.25.
    if (v == value_) {
        UpdateVisuals();
        return;
    }
    value_ = v;
    UpdateVisuals();
    // Runs last, so listeners see the new value and updated anchors.
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetMinValue(float v) {
    min_ = v;
    Set(value_, true);
}

void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, true);
}

void Slider::SetWholeValues(bool on) {
    wholeValues_ = on;
    Set(value_, true);
}

void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

void Slider::SetFillBar(UiRect* r) {
    fillBar_ = r;
    UpdateVisuals();
}

void Slider::SetHandle(UiRect* r) {
    handle_ = r;
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const bool vertical =
        direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
    const bool reverse =
        direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    const float n = fraction();
    auto axis = [vertical](Vec2& v) -> float& { return vertical ? v.y : v.x; };
    if (UiRect* fill = fillBar_.get()) {
        Vec2 min{0, 0}, max{1, 1};
        // At n = 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed.
        if (reverse)
            axis(min) = 1 - n;
        else
            axis(max) = n;
        fill->SetAnchors(min, max);
        if (auto* image = fill->GetComponent<Image>();
            image && image->type() == Image::Type::Filled)
            image->SetFill(n);
    }
    if (UiRect* handle = handle_.get()) {
        // Starts from the handle's current anchors so that those across the slider's axis are
        // kept.
        Vec2 min = handle->anchorBottomLeft(), max = handle->anchorTopRight();
        axis(min) = axis(max) = reverse ? 1 - n : n;
        handle->SetAnchors(min, max);
    }
}

void Slider::UpdateDrag(Vec2 screen) {
    // The area a value maps onto: the handle's or the fill's container, else the slider.
    UiRect* area = nullptr;
    if (UiRect* h = handle_.get()) area = h->parentRect();
    if (!area)
        if (UiRect* f = fillBar_.get()) area = f->parentRect();
    if (!area) area = GetComponent<UiRect>();
    if (!area) return;
    Vec2 local;
    // If the point can't be converted, the value stays as it is.
    if (!area->ScreenToLocal(screen, local)) return;
    const Rect r = area->rect();
    const bool vertical =
        direction_ == Direction::BottomToTop || direction_ == Direction::TopToBottom;
    const bool reverse =
        direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    const float length = vertical ? r.height : r.width;
    if (length <= 0) return;
    // With r.x = -100, width 200 and local.x = -50, n is 0.25, or 0.75 once reversed. Positions
    // beyond either end are held at that end.
    float n = std::clamp(((vertical ? local.y - r.y : local.x - r.x) / length), 0.0f, 1.0f);
    SetFraction(reverse ? 1 - n : n);
}

void Slider::OnPointerDown(const PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (IsInteractable()) UpdateDrag(data.position);
}

void Slider::OnDrag(const PointerEventData& data) {
    if (IsInteractable()) UpdateDrag(data.position);
}

void Slider::Deserialize(const TemplateProps& p) {
    Selectable::Deserialize(p);
    if (auto* f = p.Node("fillBar")) fillBar_ = f->GetComponent<UiRect>();
    if (auto* h = p.Node("handle")) handle_ = h->GetComponent<UiRect>();
    const std::string d = p.String("direction", "LeftToRight");
    // A missing or unknown name selects LeftToRight, whatever the direction was before.
    direction_ = d == "RightToLeft"   ? Direction::RightToLeft
                 : d == "BottomToTop" ? Direction::BottomToTop
                 : d == "TopToBottom" ? Direction::TopToBottom
                                      : Direction::LeftToRight;
    min_ = p.Float("minValue", min_);
    max_ = p.Float("maxValue", max_);
    wholeValues_ = p.Bool("wholeValues", wholeValues_);
    // Read last because Clamp depends on the limits and wholeValues_ loaded above. Assigning
    // directly raises no event.
    value_ = Clamp(p.Float("value", value_));
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Deserialize leaves the anchors alone, so loaded values first reach the fill and handle here.
    UpdateVisuals();
}

}  // namespace rt
