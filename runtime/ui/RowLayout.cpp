/*
 * Arranges child rects in a horizontal row and reports the width such a row wants. SetLayout
 * measures the children first, then hands out spare width and walks a cursor from left to right.
 * It also stores a snapshot of the settings, against which SettingsChanged compares the current
 * ones.
 */
#include "runtime/ui/RowLayout.h"

#include <algorithm>
#include <vector>

#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/UiRect.h"

namespace rt {
namespace {

// Skipped children take up neither a slot nor spacing.
std::vector<UiRect*> LaidOutChildren(const SceneObject& o) {
    std::vector<UiRect*> out;
    for (SceneObject* c : o.children())
        if (c->activeOwn())
            if (auto* rt = c->GetComponent<UiRect>()) out.push_back(rt);
    return out;
}

}  // namespace

float RowLayout::ChildWidth(UiRect& child) const {
    if (childControlWidth)
        if (auto* g = child.GetComponent<Graphic>()) return g->preferredWidth();
    return child.rect().width;
}

// Force-expand matters only while the group controls height; it then wins even for a child without
// a Graphic.
float RowLayout::ChildHeight(UiRect& child, float available) const {
    if (childControlHeight) {
        if (childForceExpandHeight) return available;
        if (auto* g = child.GetComponent<Graphic>()) return g->preferredHeight();
    }
    return child.rect().height;
}

float RowLayout::preferredWidth() const {
    const auto children = LaidOutChildren(object());
    float w = padding.left + padding.right;
    for (UiRect* c : children) w += ChildWidth(*c);
    // The check matters: size() is unsigned, so size() - 1 would wrap for an empty row. Widths 50
    // and 30 with spacing 5 and padding 10 + 10 give 105.
    if (!children.empty()) w += spacing * static_cast<float>(children.size() - 1);
    return w;
}

RowLayout::Settings RowLayout::Current() const {
    // Positional: the order must match the fields of Settings, and swapped bools would still
    // compile.
    return {padding,
            spacing,
            alignment,
            childControlWidth,
            childControlHeight,
            childForceExpandWidth,
            childForceExpandHeight};
}

bool RowLayout::SettingsChanged() const {
    return !(Current() == applied_);
}

void RowLayout::SetLayout() {
    // Recorded before the early returns, so a group with nothing to place doesn't keep reporting a
    // change.
    applied_ = Current();
    auto* self = GetComponent<UiRect>();
    if (!self) return;
    const auto children = LaidOutChildren(object());
    if (children.empty()) return;
    const Rect r = self->rect();
    const Vec2 align = AnchorFraction(alignment);
    const float innerW = r.width - padding.left - padding.right;
    const float innerH = r.height - padding.top - padding.bottom;

    std::vector<float> widths;
    float content = spacing * static_cast<float>(children.size() - 1);
    for (UiRect* c : children) {
        widths.push_back(ChildWidth(*c));
        content += widths.back();
    }
    // An overfull row has no spare width, so it starts at the left padding and runs past the right
    // whatever the alignment.
    const float spare = std::max(0.0f, innerW - content);
    // Inner width 200 with content 140 and three children adds 20 to each slot.
    const float extra = childForceExpandWidth ? spare / static_cast<float>(children.size()) : 0;
    // Without expansion the whole row moves per the alignment; with it the slots fill the row.
    float x = r.xMin() + padding.left + (childForceExpandWidth ? 0 : spare * align.x);
    const float yTop = r.yMax() - padding.top;
    for (std::size_t i = 0; i < children.size(); ++i) {
        UiRect& c = *children[i];
        const float slot = widths[i] + extra;
        const float w = childControlWidth ? slot : widths[i];
        const float h = ChildHeight(c, innerH);
        const float left = x + (slot - w) * align.x;
        // With inner height 100, child height 40 and align.y 0.5, the child's top sits 30 below
        // the padded top.
        const float top = yTop - (innerH - h) * (1 - align.y);
        const Vec2 pivot = c.pivot();
        c.SetAnchors({0, 1}, {0, 1});
        c.SetSize({w, h});
        // Place is the pivot's offset from the group's top-left corner: a child 40 wide, 10 in
        // from the left, with pivot 0.5 gets x = 30.
        c.SetPlace({left + w * pivot.x - r.xMin(), top - h * (1 - pivot.y) - r.yMax()});
        x += slot + spacing;
    }
}

void RowLayout::Deserialize(const TemplateProps& p) {
    // A list of any other length leaves the padding as it was.
    if (auto v = p.Floats("padding"); v.size() == 4) padding = {v[0], v[1], v[2], v[3]};
    spacing = p.Float("spacing", spacing);
    if (auto a = AlignmentFromName(p.String("alignment"))) alignment = *a;
    childControlWidth = p.Bool("childControlWidth", childControlWidth);
    childControlHeight = p.Bool("childControlHeight", childControlHeight);
    childForceExpandWidth = p.Bool("childForceExpandWidth", childForceExpandWidth);
    childForceExpandHeight = p.Bool("childForceExpandHeight", childForceExpandHeight);
}

}  // namespace rt
