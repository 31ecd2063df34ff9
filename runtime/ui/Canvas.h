#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"
#include "runtime/render/DrawList.h"

namespace rt {

class Camera;
class Graphic;
class LayoutGroup;
class UiRect;

/// How a root canvas is placed.
enum class CanvasPlacement {
    /// In screen pixels, over everything (the canvas's world space is the screen).
    Overlay,
    /// In front of a camera at cameraDistance, filling its view; its controls have world
    /// positions that the camera maps back onto the screen. Without a camera (none set and
    /// no main camera) it behaves as an overlay.
    Camera,
};

/// A graphic of a canvas in drawing order, with what the UI groups above it say.
struct CanvasGraphic {
    Graphic* graphic;
    float alpha;          ///< product of the groups' alpha
    bool takesHits;       ///< false when a group above lets rays through
};

/// The root of a user-interface hierarchy, or a nested canvas inside one.
///
/// A root canvas (no canvas above it) sizes its rect to the screen divided by the scale
/// factor (its CanvasScaler's, when it has one) and places its transform for its render
/// mode. It joins the renderer's draw list in the overlay pass, ordered by sorting layer then
/// order, and draws its graphics in hierarchy order: parents before children, siblings
/// in order. A nested canvas draws inline with its parent unless ownOrder is set, in
/// which case it draws in a slot of its own by its own layer and order. A disabled canvas hides
/// everything below it, nested canvases included, from drawing and from ray-casts.
///
/// Template properties: "placement" ("Overlay" | "Camera"),
/// "camera" (node path of an object with a Camera), "cameraDistance" (100),
/// "layer", "order", "ownOrder", "snapToPixels", "scaleFactor" (1,
/// used without a CanvasScaler).
class Canvas : public Component, public Drawable {
  public:
    CanvasPlacement placement() const { return placement_; }
    void SetPlacement(CanvasPlacement mode);
    Camera* camera() const { return camera_.get(); }
    void SetCamera(Camera* camera);
    float cameraDistance() const { return cameraDistance_; }
    void SetCameraDistance(float d);
    const std::string& layer() const;
    int layerID() const { return layerID_; }
    void SetLayer(const std::string& name);
    void SetLayerID(int id);
    int order() const { return order_; }
    void SetOrder(int order);
    bool ownOrder() const { return ownOrder_; }
    void SetOwnOrder(bool on);
    bool snapToPixels() const { return snapToPixels_; }
    void SetSnapToPixels(bool on) { snapToPixels_ = on; }
    /// Canvas units to screen pixels: the scaler's factor when the canvas has an enabled
    /// CanvasScaler, otherwise the value set here (1). Nested canvases use their root's.
    float scaleFactor() const;
    void SetScaleFactor(float f);

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    const Canvas* rootCanvas() const;
    UiRect& uiRect();
    /// The camera a camera-mode root canvas is placed by (its own, else the main camera);
    /// null for overlay canvases.
    const Camera* EffectiveCamera() const;

    /// Screen pixel of a world point of this canvas's space, and back (z of the plane).
    Vec2 WorldToScreen(Vec3 world) const;
    Vec3 ScreenToWorld(Vec2 screen) const;
    /// The same map as an affine one: screen = origin + x · ex + y · ey.
    struct ScreenMap {
        Vec2 origin, ex, ey;
        Vec2 operator()(Vec3 w) const { return origin + ex * w.x + ey * w.y; }
    };
    ScreenMap ScreenMapping() const;

    /// Places the root canvas and refreshes every rect and layout group below it.
    void UpdateLayout();
    /// UpdateLayout, unless nothing it reads has changed since the root canvas was last laid
    /// out: the scene's layout revision, the screen size and the settings of the layout
    /// groups it met. What the frame loop, drawing and ray-casts call.
    void UpdateLayoutIfChanged();
    /// Sizes and places the root canvas alone (nothing for a nested canvas).
    void UpdateRootPlacement();
    /// Drawn and hit: active, enabled, no disabled canvas above it, and root or overriding.
    bool IsSortingSlot() const;
    /// The graphics this canvas draws in its slot, in drawing order (inactive objects,
    /// disabled graphics and nested canvases with slots of their own left out).
    void CollectGraphics(std::vector<CanvasGraphic>& out) const;

    /// Every enabled canvas of the current run, in the order they were enabled.
    static const std::vector<Canvas*>& AllEnabled();

    // Drawable
    int DrawLayerID() const override { return layerID_; }
    int DrawOrder() const override { return order_; }
    bool IsDrawn() const override { return IsSortingSlot(); }
    void Draw(const DrawContext& context) override;

    void Deserialize(const TemplateProps& props) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnLateFrame() override;

  private:
    // What the hierarchy decides, kept until the scene's hierarchy revision moves.
    struct Links {
        std::uint64_t revision = 0;
        const Canvas* root = nullptr;
        bool parentsEnabled = true;  // every canvas above is enabled
    };
    const Links& links() const;
    // When the root canvas was last laid out, and the groups it met then.
    struct LaidOut {
        std::uint64_t revision = 0;
        int screenWidth = 0, screenHeight = 0;
        std::vector<LayoutGroup*> groups;
    };
    void LayOut();

    CanvasPlacement placement_ = CanvasPlacement::Overlay;
    Ref<Camera> camera_;
    float cameraDistance_ = 100;
    int layerID_ = 0;
    int order_ = 0;
    bool ownOrder_ = false;
    bool snapToPixels_ = false;
    float scaleFactor_ = 1;
    mutable Links links_;
    LaidOut laidOut_;
};

}  // namespace rt
