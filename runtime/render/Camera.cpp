/*
 * Converts between screen pixels, viewport fractions and world units for an orthographic camera,
 * and keeps the engine's list of enabled cameras from which main() chooses. The conversions rest
 * on pixelsPerUnit and the camera's position, read anew on each call, so they follow moves, zoom
 * and screen size without cached state.
 */
#include "runtime/render/Camera.h"

#include <algorithm>
#include <vector>

#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/core/Template.h"

namespace rt {

// The run keeps its enabled cameras on active objects; main() picks by creation (instance id).
Camera* Camera::main() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    for (Camera* c : e->cameras()) {
        if (c->IsDestroyPending()) continue;
        // The list is in order of enabling, so a camera switched off and on moves to its end;
        // comparing ids keeps the choice stable.
        if (!first || c->GetInstanceID() < first->GetInstanceID()) first = c;
        if (c->object().HasTag("MainCamera") &&
            (!tagged || c->GetInstanceID() < tagged->GetInstanceID()))
            tagged = c;
    }
    return tagged ? tagged : first;
}

Camera::~Camera() {
    // Leaves no dangling pointer in the engine's list; does nothing if OnDisable already removed
    // it.
    std::erase(object().scene().engine().cameras(), this);
}

// Camera-mode canvases are placed by the camera: its moves and zoom are layout changes.
void Camera::OnCreate() {
    transform().Watch();
    NoteLayoutChange();
}

void Camera::SetHalfHeight(float size) {
    // pixelsPerUnit divides by this value, so zero and negative sizes are ignored and the old one
    // stays.
    if (size <= 0 || size == halfHeight_) return;
    halfHeight_ = size;
    NoteLayoutChange();
}

void Camera::OnEnable() {
    auto& c = object().scene().engine().cameras();
    if (std::find(c.begin(), c.end(), this) == c.end()) c.push_back(this);
}

void Camera::OnDisable() {
    std::erase(object().scene().engine().cameras(), this);
}

void Camera::Deserialize(const TemplateProps& props) {
    // Through the setter, so a size of zero or less in a template is ignored.
    SetHalfHeight(props.Float("halfHeight", halfHeight_));
    background_ = props.GetColor("backgroundColor", background_);
}

int Camera::pixelWidth() const {
    return Screen::width();
}
int Camera::pixelHeight() const {
    return Screen::height();
}
float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}
float Camera::pixelsPerUnit() const {
    // A 600 pixel high screen with half height 5 shows 10 units, 60 pixels each.
    return static_cast<float>(pixelHeight()) / (2.0f * halfHeight_);
}

// Offsets are taken from the screen centre: on 800 by 600 at 60 pixels per unit, x 700 lies 300
// pixels right of it, 5 units from the camera.
Vec3 Camera::ScreenToWorld(Vec3 screen) const {
    const Vec3 cam = transform().position();
    const float ppu = pixelsPerUnit();
    return {cam.x + (screen.x - pixelWidth() * 0.5f) / ppu,
            cam.y + (screen.y - pixelHeight() * 0.5f) / ppu, cam.z + screen.z};
}

Vec3 Camera::WorldToScreen(Vec3 world) const {
    const Vec3 cam = transform().position();
    const float ppu = pixelsPerUnit();
    return {(world.x - cam.x) * ppu + pixelWidth() * 0.5f,
            (world.y - cam.y) * ppu + pixelHeight() * 0.5f, world.z - cam.z};
}

Vec3 Camera::WorldToScreenTopLeft(Vec3 world) const {
    Vec3 s = WorldToScreen(world);
    // Flips y only: on a 600 pixel high screen, 450 from the bottom becomes 150 from the top.
    s.y = static_cast<float>(pixelHeight()) - s.y;
    return s;
}

Vec3 Camera::ScreenTopLeftToWorld(Vec3 screenTopLeft) const {
    screenTopLeft.y = static_cast<float>(pixelHeight()) - screenTopLeft.y;
    return ScreenToWorld(screenTopLeft);
}

Vec3 Camera::ScreenToViewport(Vec3 screen) const {
    // Fractions run from 0 to 1 across the screen; z stays a distance and is not scaled.
    return {screen.x / pixelWidth(), screen.y / pixelHeight(), screen.z};
}

Vec3 Camera::ViewportToWorld(Vec3 viewport) const {
    return ScreenToWorld({viewport.x * pixelWidth(), viewport.y * pixelHeight(), viewport.z});
}

}  // namespace rt
