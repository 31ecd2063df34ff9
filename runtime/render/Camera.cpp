#include "runtime/render/Camera.h"

#include <algorithm>
#include <vector>

#include "runtime/app/Screen.h"
#include "runtime/core/Template.h"

namespace rt {
namespace {
// Enabled cameras on active objects; main() picks by creation (instance id).
std::vector<Camera*>& enabledCameras() {
    static std::vector<Camera*> c;
    return c;
}
}  // namespace

Camera* Camera::main() {
    Camera* first = nullptr;
    Camera* tagged = nullptr;
    for (Camera* c : enabledCameras()) {
        if (c->IsDestroyPending()) continue;
        if (!first || c->GetInstanceID() < first->GetInstanceID()) first = c;
        if (c->object().CompareTag("MainCamera") &&
            (!tagged || c->GetInstanceID() < tagged->GetInstanceID()))
            tagged = c;
    }
    return tagged ? tagged : first;
}

Camera::~Camera() {
    std::erase(enabledCameras(), this);
}

void Camera::OnEnable() {
    auto& c = enabledCameras();
    if (std::find(c.begin(), c.end(), this) == c.end()) c.push_back(this);
}

void Camera::OnDisable() {
    std::erase(enabledCameras(), this);
}

void Camera::Deserialize(const TemplateProps& props) {
    SetOrthographicSize(props.Float("orthographicSize", orthographicSize_));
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
    return static_cast<float>(pixelHeight()) / (2.0f * orthographicSize_);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    const Vec3 cam = transform().position();
    const float ppu = pixelsPerUnit();
    return {cam.x + (screen.x - pixelWidth() * 0.5f) / ppu,
            cam.y + (screen.y - pixelHeight() * 0.5f) / ppu, cam.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const Vec3 cam = transform().position();
    const float ppu = pixelsPerUnit();
    return {(world.x - cam.x) * ppu + pixelWidth() * 0.5f,
            (world.y - cam.y) * ppu + pixelHeight() * 0.5f, world.z - cam.z};
}

Vec3 Camera::WorldToScreenPointTopLeft(Vec3 world) const {
    Vec3 s = WorldToScreenPoint(world);
    s.y = static_cast<float>(pixelHeight()) - s.y;
    return s;
}

Vec3 Camera::ScreenPointTopLeftToWorld(Vec3 screenTopLeft) const {
    screenTopLeft.y = static_cast<float>(pixelHeight()) - screenTopLeft.y;
    return ScreenToWorldPoint(screenTopLeft);
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
    return {screen.x / pixelWidth(), screen.y / pixelHeight(), screen.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    return ScreenToWorldPoint({viewport.x * pixelWidth(), viewport.y * pixelHeight(), viewport.z});
}

}  // namespace rt
