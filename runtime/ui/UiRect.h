#pragma once

#include <array>
#include <cstdint>

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/render/Rect.h"

namespace rt {

class Canvas;

/// The rectangle of a user-interface object, placed in its parent's rectangle by anchors.
///
/// Anchors are normalised points of the parent rect (anchorBottomLeft, anchorTopRight); the
/// rect spans the anchors plus `size` (the whole size when both anchors are one point), and
/// `place` puts the pivot relative to the point between the anchors that the pivot selects. The
/// object's rt::Transform stays the source of its world position: every change here is written to
/// the transform's local position (x, y; z is left alone), and a local position changed on the
/// transform directly (a move tween, a reset) is taken back as the new place at the next refresh.
/// Scale and rotation are read from the transform as they are.
///
/// Canvases refresh their whole hierarchy every frame in which something it depends on
/// changed, and whenever a canvas setting changes; the queries below refresh the ancestors
/// they depend on first, so they are current at any time. The parent rect, the canvas and
/// rect() are kept between calls until the scene's revisions say they may have changed
/// (Scene::hierarchyRevision, Scene::layoutRevision).
///
/// Template properties: "anchorBottomLeft", "anchorTopRight", "pivot", "size" ([x, y]);
/// "place" ([x, y], default the node's "position").
class UiRect : public Component {
  public:
    enum class Axis { Horizontal, Vertical };

    Vec2 anchorBottomLeft() const { return anchorBottomLeft_; }
    Vec2 anchorTopRight() const { return anchorTopRight_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 place() const;
    Vec2 size() const { return size_; }
    void SetAnchorBottomLeft(Vec2 v);
    void SetAnchorTopRight(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetPlace(Vec2 v);
    void SetSize(Vec2 v);
    /// Lower-left and upper-right corners relative to the anchor corners.
    Vec2 bottomLeftOffset() const;
    Vec2 topRightOffset() const;
    void SetBottomLeftOffset(Vec2 v);
    void SetTopRightOffset(Vec2 v);
    /// Makes the rect `size` long on one axis without moving its anchors.
    void SetSizeAlong(Axis axis, float size);

    /// The rect in the object's own space (origin at the pivot).
    Rect rect() const;
    /// World corners in the order bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> WorldCorners() const;
    /// The world point of a point of the object's own space.
    Vec3 LocalToWorld(Vec2 local) const;

    UiRect* parentRect() const;
    /// The nearest canvas at or above this object, and the outermost one.
    Canvas* canvas() const;
    Canvas* rootCanvas() const;

    /// Screen pixel of a world point of this object's canvas (camera-mode canvases go
    /// through their camera; overlay canvases live in screen pixels).
    Vec2 WorldToScreen(Vec3 world) const;
    /// The point of the object's own space under a screen pixel; false when there is no
    /// such point (no canvas, degenerate scale).
    /// `refresh` false skips refreshing the ancestors (the caller just laid the canvas out).
    bool ScreenToLocal(Vec2 screen, Vec2& local, bool refresh = true) const;
    bool ContainsScreenPoint(Vec2 screen, bool refresh = true) const;
    /// Screen pixel of the rect's centre.
    Vec2 ScreenCenter() const;

    /// Writes the local position the anchors ask for, after adopting a direct change of the
    /// transform's local position. Ancestors are not touched.
    void Refresh();
    /// Refresh of the root canvas and every rect from it down to this one (layout groups on
    /// the way included).
    void RefreshChain() const;
    /// Whether a root canvas on this object places the transform (anchors are then unused).
    bool IsDrivenByCanvas() const;

    void Deserialize(const TemplateProps& props) override;
    void OnCreate() override;

  private:
    friend class Canvas;

    // What the hierarchy decides, kept until the scene's hierarchy revision moves.
    struct Links {
        std::uint64_t revision = 0;
        UiRect* parentRect = nullptr;
        Canvas* canvas = nullptr;
        bool drivenByCanvas = false;
    };
    const Links& links() const;
    /// Moves the layout revision when `field` takes a new value.
    template <class V>
    void Assign(V& field, V value);

    Vec2 AnchorReference() const;
    void AdoptExternalChange();
    void Write();

    Vec2 anchorBottomLeft_{0.5f, 0.5f}, anchorTopRight_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    Vec2 place_{};
    Vec2 size_{100, 100};
    // What Apply last wrote, to tell a direct change of the transform from our own.
    Vec2 written_{}, writtenReference_{};
    bool hasWritten_ = false;
    bool adoptOnFirstRefresh_ = true;  // added in code: keep where the object already is
    mutable Links links_;
    mutable std::uint64_t rectRevision_ = 0;  // layout revision rect_ was computed at
    mutable Rect rect_;
};

}  // namespace rt
