#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/app/EngineSystem.h"
#include "runtime/core/Math.h"
#include "runtime/core/Ref.h"

namespace rt {

class Canvas;
class Graphic;
class SceneObject;
class Selectable;

/// One graphic under a screen point.
struct UIRaycastHit {
    SceneObject* object;
    Graphic* graphic;
    Canvas* canvas;
};

/// Routes the primary pointer to the user-interface controls.
///
/// Once a frame (in the systems' frame step, after Update, so it sees this frame's input
/// whatever order the systems were added in) it ray-casts the pointer against every
/// ray-cast-target graphic of every drawn canvas, topmost first: canvases in reverse drawing
/// order (sorting layer, then order), and within a canvas later graphics in hierarchy order
/// first. The nearest Selectable at or above the topmost hit gets enter/exit, press, drag and
/// release; a release over the control that took the press is a click. Pressing selects that
/// control (an input field takes focus) or, on anything else, clears the selection.
///
/// Inactive objects, disabled graphics, graphics with takesHits off, graphics under a
/// UI group that does not block ray-casts and everything under a disabled canvas are
/// never hit.
///
/// While the pointer is up and still (no button held, pressed or released, and where it was
/// at the last frame) nothing is cast: hovering means nothing on a touch screen, and what
/// was hovered stays so until the pointer moves.
///
/// A ray-cast is kept with the point, the screen size and the scene's hit revision it was
/// made at, and reused while they are the same: the frame's own ray-cast serves everyone who
/// asks about the pointer in that frame (and in later frames while nothing moves).
class PointerRouter : public EngineSystem {
  public:
    PointerRouter();
    ~PointerRouter() override;

    /// The pointer router added to the current engine (Engine::Current()), or null.
    static PointerRouter* current();

    /// Topmost first; empty when nothing is hit. Through the current pointer router's kept
    /// ray-cast when there is one.
    static std::vector<UIRaycastHit> Raycast(Vec2 screen);
    /// The same, as a reference to the kept result (valid until the next ray-cast).
    const std::vector<UIRaycastHit>& RaycastKept(Vec2 screen) const;
    std::vector<SceneObject*> RaycastAll(Vec2 screen) const;
    /// Whether the pointer (or a given screen point) is over some user-interface graphic.
    bool IsPointerOverControl() const;
    bool IsPointerOverControl(Vec2 screen) const;

    Selectable* currentSelected() const { return selected_.get(); }
    /// Makes a control the selected one (null: none), telling the old and the new one.
    void SetSelected(Selectable* selectable);

    /// A press and release at the centre of the object's rect, as a player's tap. True when
    /// the click reached the object's control (false: no rect, inactive, covered by another
    /// control, or not interactable).
    bool Click(SceneObject& control);
    /// An object by a path of names: from a root ("Canvas/Window/OkButton"), else from any
    /// object named like the first part, active ones first. Null when none.
    static SceneObject* FindControlByPath(std::string_view path);

    void OnFrame(float delta, float unscaledDelta) override;

  private:
    Selectable* Press(Vec2 screen, const std::vector<UIRaycastHit>& hits);
    Selectable* Release(Vec2 screen, const std::vector<UIRaycastHit>& hits);
    void Hover(Vec2 screen, Selectable* under);

    static std::vector<UIRaycastHit> RaycastNow(Vec2 screen);

    Ref<Selectable> selected_, pressed_, hovered_;
    Vec2 pressPosition_{}, lastPosition_{};
    std::optional<Vec2> framePosition_;  // where the pointer was at the last frame's cast
    struct Kept {
        bool valid = false;
        Vec2 screen;
        std::uint64_t revision = 0;
        int screenWidth = 0, screenHeight = 0;
        std::vector<UIRaycastHit> hits;
    };
    mutable Kept kept_;
};

}  // namespace rt
