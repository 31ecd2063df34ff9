#pragma once

#include "runtime/ui/Alignment.h"
#include "runtime/ui/LayoutGroup.h"

namespace rt {

class UiRect;

/// Space kept free inside a rect's edges.
struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    constexpr bool operator==(const RectOffset&) const = default;
};

/// Places the active children of its object in a row, left to right, inside the padding,
/// `spacing` apart; the row as a whole (and each child across it) sits per alignment.
/// With childControlWidth/Height the group sizes each child to its preferred size (a text's
/// or a sprite's); childForceExpandWidth shares spare width out among the children's slots,
/// childForceExpandHeight makes controlled children as tall as the padded rect. Children are
/// anchored to the group's top-left corner.
///
/// Template properties: "padding" ([left, right, top, bottom]), "spacing" (0),
/// "alignment" (an Alignment name, "TopLeft"), "childControlWidth",
/// "childControlHeight", "childForceExpandWidth", "childForceExpandHeight" (all false).
class RowLayout : public LayoutGroup {
  public:
    RectOffset padding;
    float spacing = 0;
    Alignment alignment = Alignment::TopLeft;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = false, childForceExpandHeight = false;

    void SetLayout() override;
    bool SettingsChanged() const override;
    /// Width of the row with every child at its size, padding included.
    float preferredWidth() const;

    void Deserialize(const TemplateProps& props) override;

  private:
    struct Settings {
        RectOffset padding;
        float spacing = 0;
        Alignment alignment = Alignment::TopLeft;
        bool controlWidth = false, controlHeight = false, expandWidth = false,
             expandHeight = false;
        bool operator==(const Settings&) const = default;
    };
    Settings Current() const;
    Settings applied_;  // as of the last SetLayout

    float ChildWidth(UiRect& child) const;
    float ChildHeight(UiRect& child, float available) const;
};

}  // namespace rt
