// The native-ad placement of the ad manager: a UI rect converted to screen pixels.
#include <cmath>
#include <sstream>

#include "ads/AdManager.h"
#include "runtime/app/Screen.h"
#include "runtime/log/Log.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/UiRect.h"

namespace VexaGames::ad {

namespace {

rt::Canvas* NearestCanvasAbove(const rt::UiRect& rect) {
    // The search starts at the parent, so a canvas on the rect's own object is not considered. A
    // root object gives null.
    rt::SceneObject* parent = rect.object().parent();
    return parent ? parent->GetComponentAbove<rt::Canvas>() : nullptr;
}

// The rect's centre in screen pixels, origin bottom left.
rt::Vec2 ScreenPosition(const rt::UiRect& rect, const rt::Canvas& canvas) {
    const rt::Vec3 world = rect.object().transform().position();
    // On an overlay canvas world units are already screen pixels, so no camera is applied and x
    // and y are returned as they are.
    const rt::Camera* camera = canvas.placement() == rt::CanvasPlacement::Overlay
                                   ? nullptr
                                   : (canvas.camera() ? canvas.camera() : canvas.EffectiveCamera());
    if (!camera) return {world.x, world.y};
    // The offset from the camera's own projected position is moved to the screen centre: an offset
    // of -100 on a screen 1080 wide gives x = 440.
    const rt::Vec3 d = camera->WorldToScreen(world) -
                       camera->WorldToScreen(camera->object().transform().position());
    return {d.x + rt::Screen::width() * 0.5f, d.y + rt::Screen::height() * 0.5f};
}

}  // namespace

void AdManager::showNative(rt::UiRect* rect, int bound, int style, const std::string& position,
                           rt::Canvas* canvas) {
    if (!adAdapterInstance || !rect) return;
    // The arguments are kept before the canvas lookup, so showLastNative can repeat the request. A
    // null canvas is stored as null and looked up again then.
    lastNativeRect = rect;
    _bound = bound;
    _style = style;
    _pos = position;
    lastNativeCanvas = canvas;
    isShowingNative = true;

    if (!canvas) canvas = NearestCanvasAbove(*rect);
    if (!canvas) {
        rt::Log::Error("showNative: no canvas above " + rect->object().name());
        return;
    }
    const float W = static_cast<float>(rt::Screen::width());
    const float H = static_cast<float>(rt::Screen::height());
    const rt::Vec2 p = ScreenPosition(*rect, *canvas);
    std::ostringstream screenPos;
    screenPos << "(" << p.x << ", " << p.y << ")";
    if (std::fabs(p.x) > W || p.y < 0 || p.x < 0 || std::fabs(p.y) > H)
        rt::Log::Error("原生的播放位置可能有误！请及时修复" + screenPos.str());

    const rt::Rect r = rect->rect();
    const int w = static_cast<int>(std::floor(r.width * canvas->scaleFactor()));
    const int h = static_cast<int>(std::floor(r.height * canvas->scaleFactor()));
    // Turns the bottom-left origin into a top edge: H 1920, p.y 500 and h 300 give 1920 - 500 -
    // 150 = 1270.
    const int top = static_cast<int>(std::floor(H - p.y - static_cast<float>(h / 2)));
    // Measured from the right side, which mirrors the position: W 1080, p.x 300 and w 200 give
    // 680, not 200. A centred rect is unaffected.
    const int left = static_cast<int>(std::floor(W - p.x - static_cast<float>(w / 2)));
    rt::Log::Info(">>>>>top" + std::to_string(top) + ">>>>>left" + std::to_string(left) +
                  ">>>>>width" + std::to_string(w) + ">>>>>height" + std::to_string(h) +
                  "\n>>>>>screenPos" + screenPos.str());
    // The bound moves the left and top edges inward while right and bottom stay: left 440, width
    // 200 and bound 10 become 450 and 190, still ending at 640.
    adAdapterInstance->showNative(static_cast<float>(left + bound), static_cast<float>(top + bound),
                                  static_cast<float>(w - bound), static_cast<float>(h - bound),
                                  position);
}

void AdManager::showLastNative() {
    // Does nothing before the first showNative or once the rect is gone. hideNative keeps the
    // remembered arguments, so this also works after hiding.
    if (rt::UiRect* rect = lastNativeRect.get())
        showNative(rect, _bound, _style, _pos, lastNativeCanvas.get());
}

void AdManager::hideNative() {
    if (adAdapterInstance) adAdapterInstance->hideNative();
    isShowingNative = false;
}

}  // namespace VexaGames::ad
