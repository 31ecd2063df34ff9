/*
 * Surrounds the visible board with box colliders and replaces them on each InitGround call. The
 * screen corner in world units gives the width; Ground_Bottom and Ground_Top give the heights and
 * must be set before the call. CreateGround makes a bare box under a shared parent, and Place then
 * gives it its position, size, tag and role.
 */
#include "game/GroundManager.h"

#include <string>

#include "game/GlobalSetting.h"
#include "game/Ground.h"
#include "runtime/app/Screen.h"
#include "runtime/core/Scene.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"

namespace {

constexpr float kCheckLineGap = 1.2f;
constexpr float kCheckLineThickness = 0.1f;

void Place(rt::BoxCollider& wall, rt::Vec3 centre, rt::Vec2 size, const std::string& tag,
           const char* name, bool trigger) {
    rt::SceneObject& obj = wall.object();
    obj.transform().SetPosition(centre);
    wall.SetSize(size);
    obj.SetTag(tag);
    obj.SetName(name);
    wall.SetOverlapOnly(trigger);
}

}  // namespace

void GroundManager::OnCreate() {
    instance = this;
}

rt::BoxCollider* GroundManager::CreateGround() {
    rt::Scene& scene = object().scene();
    // Made once and kept across rebuilds, which destroy only the walls.
    if (!GroundParent) GroundParent = scene.CreateObject("GroundParent");
    rt::SceneObject* obj = scene.CreateObject("Ground");
    auto* box = obj->AddComponent<rt::BoxCollider>();
    obj->AddComponent<Ground>();
    obj->SetParent(GroundParent.get(), false);
    return box;
}

void GroundManager::InitGround() {
    const float h = GlobalSetting::Ground_Height / 2;
    const float z = GlobalSetting::Ground_Z;
    rt::Scene& scene = object().scene();
    for (auto* wall : {&left, &right, &bottom, &top, &topCheck})
        if (*wall) scene.Destroy(&(*wall)->object());

    left = CreateGround();
    right = CreateGround();
    bottom = CreateGround();
    top = CreateGround();

    // With the view centred on 0, the corner's x and y are half its width and height. Without a
    // camera the last values stay.
    if (const rt::Camera* camera = rt::Camera::main()) {
        const rt::Vec3 corner = camera->ScreenToWorld(
            {static_cast<float>(rt::Screen::width()), static_cast<float>(rt::Screen::height()), 0});
        screenPos = corner.xy();
    }
    const float w = screenPos.x, hh = screenPos.y;
    const float thick = GlobalSetting::Ground_Height;
    // Centres lie half a thickness beyond the edge, so inner faces sit on it: with w = 5.4 and
    // thickness 10, the right wall is centred at 10.4 and spans 5.4 to 15.4.
    Place(*left, {-w - h, 0, z}, {thick, 2 * hh}, GlobalSetting::SideGroundTag, "left", false);
    Place(*right, {w + h, 0, z}, {thick, 2 * hh}, GlobalSetting::SideGroundTag, "right", false);
    Place(*bottom, {0, GlobalSetting::Ground_Bottom - h, z}, {2 * w, thick},
          GlobalSetting::GroundTag, "bottom", false);
    Place(*top, {0, GlobalSetting::Ground_Top + h, z}, {2 * w, thick}, GlobalSetting::GroundTop,
          "Top", true);

    topCheck = CreateGround();
    // Taking h off again gives the end zone's lower face, so the warning line is centred at
    // Ground_Top - 1.2.
    const float topY = top->object().transform().position().y;
    Place(*topCheck, {0, topY - h - kCheckLineGap, z}, {2 * w, kCheckLineThickness},
          GlobalSetting::GroundCheck, "TopCheck", true);
}
