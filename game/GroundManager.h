#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/Ref.h"

namespace rt {
class BoxCollider;
}

/// Builds the board's five colliders from the visible screen and the heights the main
/// window measured: two side walls, the floor, the end zone and the warning line.
class GroundManager : public rt::Component {
  public:
    static GroundManager* Instance() { return instance.get(); }

    /// (Re)builds every wall.
    void InitGround();
    rt::BoxCollider* CreateGround();
    /// World x and y of the screen's top-right corner, as of the last InitGround.
    float GetScreenWidth() const { return screenPos.x; }
    float GetScreenHeight() const { return screenPos.y; }

    void OnCreate() override;

    rt::Ref<rt::BoxCollider> left, right, bottom, top, topCheck;
    rt::Vec2 screenPos{};
    rt::Ref<rt::SceneObject> GroundParent;

  private:
    inline static rt::Ref<GroundManager> instance;
};
