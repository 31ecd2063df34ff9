#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace rt {

/// An orthographic camera looking down −z at its object's position. Unrotated and unscaled:
/// the view is `halfHeight` × 2 world units high, as wide as the screen's aspect
/// makes it, centred on the camera. Screen size comes from rt::Screen.
///
/// Screen points are pixels with the origin at the bottom left, y up (as rt::Input reports
/// the pointer); their z is the distance in front of the camera, so ScreenToWorld({x, y, 10})
/// of a camera at z = −10 lands on z = 0.
class Camera : public Component {
  public:
    /// Of the current run: the first enabled camera on an active object tagged "MainCamera",
    /// else the first enabled camera, else null (in creation order).
    static Camera* main();

    ~Camera() override;

    /// Half the view height in world units.
    float halfHeight() const { return halfHeight_; }
    void SetHalfHeight(float size);
    Color backgroundColor() const { return background_; }
    void SetBackgroundColor(Color c) { background_ = c; }

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    /// Screen pixels per world unit.
    float pixelsPerUnit() const;

    Vec3 ScreenToWorld(Vec3 screen) const;
    Vec3 WorldToScreen(Vec3 world) const;
    /// The same with the screen origin at the top left, y down (native overlay placement).
    Vec3 WorldToScreenTopLeft(Vec3 world) const;
    Vec3 ScreenTopLeftToWorld(Vec3 screenTopLeft) const;
    Vec3 ScreenToViewport(Vec3 screen) const;
    Vec3 ViewportToWorld(Vec3 viewport) const;

    /// Template properties: "halfHeight" (float, 5), "backgroundColor" (colour).
    void Deserialize(const TemplateProps& props) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    float halfHeight_ = 5.0f;
    Color background_{0.19f, 0.30f, 0.47f, 1.0f};
};

}  // namespace rt
