/*
 * Turns a marked rect in a cloned reference layout into pixel positions and sizes for a native ad.
 * Init clones the template, OnCreate claims the shared instance and sets up camera and scaling,
 * and the getters then measure on demand. Positions start as the slot's centre with a bottom-left
 * origin; the left and top getters convert that centre into a corner with a top-left origin.
 */
#include "ads/NativeADSizeCalc.h"

#include <cmath>
#include <cstdlib>

#include "runtime/app/Screen.h"
#include "runtime/assets/Assets.h"
#include "runtime/core/Scene.h"
#include "runtime/core/TemplateFormat.h"
#include "runtime/log/Log.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasScaler.h"
#include "runtime/ui/UiRect.h"

namespace VexaGames::ad {

namespace {

// The integer quotient is turned back into a float and floored, which keeps the result of a
// negative difference one pixel lower than plain truncation would.
int FloorOf(float value) {
    return static_cast<int>(std::floor(value));
}

constexpr rt::TemplateKey kNativeADSizeCalc[] = {
    {"canvas", rt::key::Node, "", "The Canvas of the reference layout."},
    {"adRect", rt::key::Node, "", "The UiRect that marks the ad's slot."},
};

}  // namespace

void NativeADSizeCalc::RegisterType() {
    rt::RegisterTemplateType<NativeADSizeCalc>(
        "NativeADSizeCalc",
        "Where the Android side draws a native or medium-rectangle ad: a reference layout with "
        "the slot marked.",
        {kNativeADSizeCalc});
}

NativeADSizeCalc* NativeADSizeCalc::Instance() {
    if (!instance) Init();
    return instance.get();
}

// The type is registered before the template is loaded and cloned, so that the component can be
// built from it. After a failure the instance stays empty, and the next Instance() call tries
// again.
void NativeADSizeCalc::Init() {
    if (instance) return;
    RegisterType();
    rt::Scene* scene = rt::Scene::Current();
    auto tpl = rt::Assets::LoadTemplate(kTemplatePath);
    if (!scene || !tpl) {
        rt::Log::Error(std::string("NativeADSizeCalc: no template ") + kTemplatePath);
        return;
    }
    rt::SceneObject* copy = scene->Clone(*tpl);
    // OnCreate may already have claimed the instance during Clone; the search covers the case
    // where it has not.
    if (!instance) instance = copy->GetComponentBelow<NativeADSizeCalc>(true);
}

void NativeADSizeCalc::Deserialize(const rt::TemplateProps& props) {
    _canvas = props.Get<rt::Canvas>("canvas");
    adRect = props.Get<rt::UiRect>("adRect");
}

void NativeADSizeCalc::OnCreate() {
    if (!instance) instance = this;
    // The topmost ancestor is what gets kept, so the canvas and slot above or beside this object
    // survive a scene change with it.
    rt::SceneObject* root = &object();
    while (root->parent()) root = root->parent();
    object().scene().KeepAcrossScenes(root);
    if (!_canvas) return;
    if (rt::Camera* main = rt::Camera::main()) _canvas->SetCamera(main);
    canvasScaler = _canvas->object().GetComponent<rt::CanvasScaler>();
    // For example, 1080 x 1920 gives a ratio of 1.78 and weight 0, while 1536 x 2048 gives 1.33
    // and weight 1. The weight is chosen once, at creation.
    const float W = static_cast<float>(rt::Screen::width());
    const float H = static_cast<float>(rt::Screen::height());
    // A squat screen (a tablet, a folded phone) keeps the slot's height in proportion.
    if (canvasScaler && W > 0) canvasScaler->SetHeightWeight(H / W < 1.35f ? 1.0f : 0.0f);
}

void NativeADSizeCalc::OnStart() {
    rt::Log::Info(std::to_string(GetNativeLeft()) + ":" + std::to_string(GetNativeTop()));
}

void NativeADSizeCalc::OnDestroy() {
    // Only the current instance clears the pointer; another copy being destroyed leaves it in
    // place.
    if (instance.get() == this) instance = nullptr;
}

void NativeADSizeCalc::SetNativeCamera(rt::Camera* camera) {
    _camera = camera;
    if (camera && _canvas) _canvas->SetCamera(camera);
}

float NativeADSizeCalc::ScaleFactor() const {
    // Without a canvas, layout units count as pixels one to one.
    return _canvas ? _canvas->scaleFactor() : 1.0f;
}

int NativeADSizeCalc::GetNaiveWidth() const {
    if (!adRect) return 0;
    // The layout is refreshed before both the rect and the scale factor are read, so that they
    // belong to the same layout pass. A rect 300 wide at factor 1.5 gives 450.
    if (_canvas) _canvas->UpdateLayout();
    return FloorOf(adRect->rect().width * ScaleFactor());
}

int NativeADSizeCalc::GetNativeHeight() const {
    if (!adRect) return 0;
    if (_canvas) _canvas->UpdateLayout();
    return FloorOf(adRect->rect().height * ScaleFactor());
}

int NativeADSizeCalc::GetNaiveWidth(int width) const {
    // Does not refresh the layout itself; it uses the canvas's present scale factor.
    return FloorOf(ScaleFactor() * static_cast<float>(width));
}

int NativeADSizeCalc::GetNativeHeight(int height) const {
    return FloorOf(ScaleFactor() * static_cast<float>(height));
}

rt::Vec2 NativeADSizeCalc::GetScreenPos() const {
    if (!adRect) return {};
    if (_canvas) _canvas->UpdateLayout();
    const rt::Vec3 world = adRect->object().transform().position();
    // On an overlay canvas the world position is already used as screen pixels, so no camera is
    // involved.
    if (!_canvas || _canvas->placement() == rt::CanvasPlacement::Overlay) return {world.x, world.y};
    const rt::Camera* cam = _canvas->camera() ? _canvas->camera() : _canvas->EffectiveCamera();
    if (!cam) return {world.x, world.y};
    // Measures the slot's offset from the camera's own projected position, then adds half the
    // screen, so a slot with no offset lands at the screen centre.
    const rt::Vec3 d = cam->WorldToScreen(world) -
                       cam->WorldToScreen(cam->object().transform().position());
    return {d.x + rt::Screen::width() * 0.5f, d.y + rt::Screen::height() * 0.5f};
}

rt::Vec2 NativeADSizeCalc::CheckedScreenPos() const {
    const rt::Vec2 p = GetScreenPos();
    // Only logs: the position is returned unchanged, and callers carry on with it.
    if (std::fabs(p.x) > rt::Screen::width() || std::fabs(p.y) > rt::Screen::height())
        rt::Log::Error("原生的播放位置可能有误！请及时修复");
    return p;
}

int NativeADSizeCalc::GetNativeLeft() const {
    const rt::Vec2 p = CheckedScreenPos();
    // With a screen 1080 wide, a slot centred at 300 and 200 wide gives 1080 - 300 - 100 = 680,
    // which puts the ad's centre at 780, the mirror of 300.
    return FloorOf(rt::Screen::width() - p.x - static_cast<float>(GetNaiveWidth() / 2));
}

int NativeADSizeCalc::GetNativeTop() const {
    const rt::Vec2 p = CheckedScreenPos();
    // Subtracting from the screen height flips the origin from bottom to top: height 1920, centre
    // 400 and slot height 250 give 1920 - 400 - 125 = 1395.
    return FloorOf(rt::Screen::height() - p.y - static_cast<float>(GetNativeHeight() / 2));
}

int NativeADSizeCalc::GetNativeLeft(int width) const {
    // Called just for its error log; the result plays no part in the centring.
    CheckedScreenPos();
    return FloorOf(static_cast<float>((rt::Screen::width() - width) / 2));
}

int NativeADSizeCalc::GetNativeTop(int height) const {
    const rt::Vec2 p = CheckedScreenPos();
    // Here the height is in layout units and is scaled before halving, unlike the pixel width of
    // GetNativeLeft(int). At factor 2, height 250 becomes 500, so a centre at 400 on a 1920 screen
    // gives 1270.
    return FloorOf(rt::Screen::height() - p.y - static_cast<float>(GetNativeHeight(height) / 2));
}

}  // namespace VexaGames::ad
