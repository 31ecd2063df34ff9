#include "runtime/ui/Canvas.h"

#include <algorithm>
#include <utility>

#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SortingLayer.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/CanvasScaler.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/LayoutGroup.h"
#include "runtime/ui/UiRect.h"

namespace rt {
namespace {

void LayoutNode(SceneObject& o) {
    if (auto* r = o.GetComponent<UiRect>()) r->Refresh();
    if (o.activeInHierarchy())
        if (auto* g = o.GetComponent<LayoutGroup>(); g && g->enabled()) g->SetLayout();
    for (SceneObject* c : o.children()) LayoutNode(*c);
}

void Collect(const SceneObject& o, CanvasGroup::State state, bool isSlotRoot,
             std::vector<CanvasGraphic>& out) {
    if (!o.activeInHierarchy()) return;
    if (!isSlotRoot)
        if (auto* c = o.GetComponent<Canvas>(); c && (!c->enabled() || c->overrideSorting()))
            return;
    for (CanvasGroup* g : o.GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        if (g->ignoreParentGroups()) state = {};
        state.alpha *= g->alpha();
        state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts();
    }
    for (Graphic* g : o.GetComponents<Graphic>())
        if (g->enabled()) out.push_back({g, state.alpha, state.blocksRaycasts});
    for (SceneObject* c : o.children()) Collect(*c, state, false, out);
}

}  // namespace

const std::vector<Canvas*>& Canvas::AllEnabled() {
    if (Engine* e = Engine::Current()) return e->canvases();
    static const std::vector<Canvas*> none;
    return none;
}

void Canvas::SetRenderMode(RenderMode mode) {
    renderMode_ = mode;
    UpdateLayout();
}

void Canvas::SetWorldCamera(Camera* camera) {
    worldCamera_ = camera;
    UpdateLayout();
}

void Canvas::SetPlaneDistance(float d) {
    planeDistance_ = d;
    UpdateLayout();
}

const std::string& Canvas::sortingLayerName() const {
    return SortingLayer::IDToName(sortingLayerID_);
}

void Canvas::SetSortingLayerName(const std::string& name) {
    sortingLayerID_ = SortingLayer::Add(name);
}

void Canvas::SetSortingLayerID(int id) {
    sortingLayerID_ = SortingLayer::IsValid(id) ? id : SortingLayer::kDefaultID;
}

void Canvas::SetScaleFactor(float f) {
    if (f > 0) scaleFactor_ = f;
    UpdateLayout();
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    if (root != this) return root->scaleFactor();
    if (auto* s = GetComponent<CanvasScaler>(); s && s->enabled()) {
        const float f = s->scaleFactor();
        if (f > 0) return f;
    }
    return scaleFactor_;
}

bool Canvas::isRootCanvas() const {
    for (SceneObject* p = object().parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

const Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (SceneObject* p = object().parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>()) root = c;
    return root;
}

Canvas* Canvas::rootCanvas() {
    return const_cast<Canvas*>(std::as_const(*this).rootCanvas());
}

UiRect& Canvas::uiRect() {
    auto* r = GetComponent<UiRect>();
    return r ? *r : *object().AddComponent<UiRect>();
}

const Camera* Canvas::EffectiveCamera() const {
    const Canvas* root = rootCanvas();
    if (root->renderMode_ != RenderMode::ScreenSpaceCamera) return nullptr;
    if (Camera* c = root->worldCamera_.get()) return c;
    return Camera::main();
}

Canvas::ScreenMap Canvas::ScreenMapping() const {
    const Camera* cam = EffectiveCamera();
    if (!cam) return {{0, 0}, {1, 0}, {0, 1}};
    // An orthographic camera that does not turn maps world to screen affinely.
    const Vec2 o = cam->WorldToScreenPoint({0, 0, 0}).xy();
    return {o, cam->WorldToScreenPoint({1, 0, 0}).xy() - o,
            cam->WorldToScreenPoint({0, 1, 0}).xy() - o};
}

Vec2 Canvas::WorldToScreen(Vec3 world) const {
    const Camera* cam = EffectiveCamera();
    return cam ? cam->WorldToScreenPoint(world).xy() : world.xy();
}

Vec3 Canvas::ScreenToWorld(Vec2 screen) const {
    const Camera* cam = EffectiveCamera();
    if (!cam) return {screen.x, screen.y, 0};
    return cam->ScreenToWorldPoint({screen.x, screen.y, rootCanvas()->planeDistance_});
}

void Canvas::UpdateRootPlacement() {
    if (!isRootCanvas()) return;
    UiRect& rt = uiRect();
    const float s = scaleFactor();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    rt.pivot_ = {0.5f, 0.5f};
    rt.anchorMin_ = rt.anchorMax_ = {0, 0};
    rt.sizeDelta_ = {w / s, h / s};

    Vec3 position{w * 0.5f, h * 0.5f, 0};
    float worldScale = s;
    if (const Camera* cam = EffectiveCamera()) {
        const Vec3 c = cam->transform().position();
        position = {c.x, c.y, c.z + planeDistance_};
        worldScale = s / cam->pixelsPerUnit();
    }
    Transform& t = transform();
    t.SetPosition(position);
    t.SetRotation(0);
    const Vec3 ps = t.parent() ? t.parent()->lossyScale() : Vec3{1, 1, 1};
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    t.SetLocalScale({div(worldScale, ps.x), div(worldScale, ps.y), div(worldScale, ps.z)});
}

void Canvas::UpdateLayout() {
    Canvas* root = rootCanvas();
    root->UpdateRootPlacement();
    LayoutNode(root->object());
}

bool Canvas::IsSortingSlot() const {
    if (!isActiveAndEnabled()) return false;
    bool root = true;
    for (SceneObject* p = object().parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>()) {
            if (!c->enabled()) return false;
            root = false;
        }
    return root || overrideSorting_;
}

void Canvas::CollectGraphics(std::vector<CanvasGraphic>& out) const {
    SceneObject* parent = object().parent();
    Collect(object(), parent ? CanvasGroup::Inherited(*parent) : CanvasGroup::State{}, true, out);
}

void Canvas::Draw(const DrawContext& context) {
    UpdateLayout();
    std::vector<CanvasGraphic> graphics;
    CollectGraphics(graphics);
    const Canvas& root = *rootCanvas();
    for (const CanvasGraphic& g : graphics) g.graphic->Draw(context.renderer, root, g.alpha);
}

void Canvas::Deserialize(const TemplateProps& p) {
    renderMode_ = p.String("renderMode") == "ScreenSpaceCamera" ? RenderMode::ScreenSpaceCamera
                                                                : RenderMode::ScreenSpaceOverlay;
    if (p.Has("worldCamera")) worldCamera_ = p.Get<Camera>("worldCamera");
    planeDistance_ = p.Float("planeDistance", planeDistance_);
    if (p.Has("sortingLayerName"))
        sortingLayerID_ = SortingLayer::Add(p.String("sortingLayerName"));
    sortingOrder_ = p.Int("sortingOrder", sortingOrder_);
    overrideSorting_ = p.Bool("overrideSorting", overrideSorting_);
    pixelPerfect_ = p.Bool("pixelPerfect", pixelPerfect_);
    if (float f = p.Float("scaleFactor", scaleFactor_); f > 0) scaleFactor_ = f;
}

void Canvas::OnCreate() {
    uiRect();
}

void Canvas::OnEnable() {
    object().scene().engine().canvases().push_back(this);
    object().scene().engine().drawList().Add(*this, DrawPass::Overlay);
    UpdateLayout();
}

void Canvas::OnDisable() {
    std::erase(object().scene().engine().canvases(), this);
    Unregister();
}

void Canvas::OnDestroy() {
    std::erase(object().scene().engine().canvases(), this);
    Unregister();
}

void Canvas::OnLateFrame() {
    if (isRootCanvas()) UpdateLayout();
}

}  // namespace rt
