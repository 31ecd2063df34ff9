/*
 * Places a root canvas on the screen or in front of a camera, refreshes the rects and layout
 * groups below it, and gathers the graphics that a drawing slot shows. Layout runs from the root:
 * a call on a nested canvas goes up through rootCanvas(), and the root's laidOut_ record lets
 * later calls skip a pass whose inputs are unchanged. Draw brings the layout up to date first,
 * then collects the graphics with their group alpha and draws them in hierarchy order. Enabling
 * enters the canvas in the engine's canvas list and draw list before the first layout.
 */
#include "runtime/ui/Canvas.h"

#include <algorithm>
#include <utility>

#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SortingLayer.h"
#include "runtime/ui/CanvasScaler.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/LayoutGroup.h"
#include "runtime/ui/UiGroup.h"
#include "runtime/ui/UiRect.h"

namespace rt {
namespace {

// Goes parent first, so a child's rect is refreshed after its parent's rect and group are done.
// Inactive objects still get their rects refreshed, but their groups are neither run nor recorded.
void LayoutNode(SceneObject& o, std::vector<LayoutGroup*>& groups) {
    if (auto* r = o.GetComponent<UiRect>()) r->Refresh();
    if (o.activeInTree())
        if (auto* g = o.GetComponent<LayoutGroup>(); g && g->enabled()) {
            g->SetLayout();
            groups.push_back(g);
        }
    for (SceneObject* c : o.children()) LayoutNode(*c, groups);
}

// The state is passed by value, so what a group changes reaches its own subtree and not its
// siblings. Two nested groups with alpha 0.5 give the graphics below them 0.25.
void Collect(const SceneObject& o, UiGroup::State state, bool isSlotRoot,
             std::vector<CanvasGraphic>& out) {
    if (!o.activeInTree()) return;
    // The canvas that owns the slot is exempt, or one with its own order would reject itself. A
    // nested canvas that is disabled or has its own order ends the walk for its whole subtree.
    if (!isSlotRoot)
        if (auto* c = o.GetComponent<Canvas>(); c && (!c->enabled() || c->ownOrder())) return;
    for (UiGroup* g : o.GetComponents<UiGroup>()) {
        if (!g->enabled()) continue;
        // Reset before this group's own values are applied, so it drops what lies above but still
        // counts itself.
        if (g->ignoreOuterGroups()) state = {};
        state.alpha *= g->alpha();
        state.takesHits = state.takesHits && g->takesHits();
    }
    for (Graphic* g : o.GetComponents<Graphic>())
        if (g->enabled()) out.push_back({g, state.alpha, state.takesHits});
    for (SceneObject* c : o.children()) Collect(*c, state, false, out);
}

}  // namespace

const std::vector<Canvas*>& Canvas::AllEnabled() {
    if (Engine* e = Engine::Current()) return e->canvases();
    // Gives callers a valid reference to iterate when there is no current engine.
    static const std::vector<Canvas*> none;
    return none;
}

void Canvas::SetPlacement(CanvasPlacement mode) {
    placement_ = mode;
    NoteLayoutChange();
    UpdateLayout();
}

void Canvas::SetCamera(Camera* camera) {
    camera_ = camera;
    NoteLayoutChange();
    UpdateLayout();
}

void Canvas::SetCameraDistance(float d) {
    cameraDistance_ = d;
    NoteLayoutChange();
    UpdateLayout();
}

const std::string& Canvas::layer() const {
    return SortingLayer::IDToName(layerID_);
}

void Canvas::SetLayer(const std::string& name) {
    layerID_ = SortingLayer::Add(name);
    NoteLayoutChange();  // ray-casts go through canvases in drawing order
}

void Canvas::SetLayerID(int id) {
    // An unknown id falls back to the default layer.
    layerID_ = SortingLayer::IsValid(id) ? id : SortingLayer::kDefaultID;
    NoteLayoutChange();
}

void Canvas::SetOrder(int order) {
    // An unchanged value returns before NoteLayoutChange, so setting it repeatedly does not cause
    // new layout passes.
    if (order == order_) return;
    order_ = order;
    NoteLayoutChange();
}

void Canvas::SetOwnOrder(bool on) {
    if (on == ownOrder_) return;
    ownOrder_ = on;
    NoteLayoutChange();
}

void Canvas::SetScaleFactor(float f) {
    // Zero and negative factors are ignored, as the screen size is divided by this value.
    if (f > 0) scaleFactor_ = f;
    NoteLayoutChange();
    UpdateLayout();
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    // Ends after one step, since a root canvas is its own root.
    if (root != this) return root->scaleFactor();
    if (auto* s = GetComponent<CanvasScaler>(); s && s->enabled()) {
        const float f = s->scaleFactor();
        if (f > 0) return f;
    }
    return scaleFactor_;
}

// Walks up the parents and caches the result under the hierarchy revision. The last canvas met is
// the topmost, so it ends up as the root. parentsEnabled is cached with it and is worked out again
// only when that revision moves.
const Canvas::Links& Canvas::links() const {
    const std::uint64_t revision = object().scene().hierarchyRevision();
    if (links_.revision == revision) return links_;
    links_.root = this;
    links_.parentsEnabled = true;
    for (SceneObject* p = object().parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>()) {
            links_.root = c;
            links_.parentsEnabled = links_.parentsEnabled && c->enabled();
        }
    links_.revision = revision;
    return links_;
}

bool Canvas::isRootCanvas() const {
    return links().root == this;
}

const Canvas* Canvas::rootCanvas() const {
    return links().root;
}

Canvas* Canvas::rootCanvas() {
    return const_cast<Canvas*>(std::as_const(*this).rootCanvas());
}

UiRect& Canvas::uiRect() {
    auto* r = GetComponent<UiRect>();
    // Adds the rect on demand, so callers can rely on the reference.
    return r ? *r : *object().AddComponent<UiRect>();
}

const Camera* Canvas::EffectiveCamera() const {
    const Canvas* root = rootCanvas();
    // Placement and camera are read from the root, so nested canvases follow it whatever their own
    // settings say.
    if (root->placement_ != CanvasPlacement::Camera) return nullptr;
    if (Camera* c = root->camera_.get()) return c;
    return Camera::main();
}

Canvas::ScreenMap Canvas::ScreenMapping() const {
    const Camera* cam = EffectiveCamera();
    if (!cam) return {{0, 0}, {1, 0}, {0, 1}};
    // An orthographic camera that does not turn maps world to screen affinely.
    const Vec2 o = cam->WorldToScreen({0, 0, 0}).xy();
    // The axes are differences from the mapped origin. If (0, 0, 0) lands on (400, 300) and (1, 0,
    // 0) on (500, 300), ex is (100, 0) and a point at x = 2 maps to x = 600.
    return {o, cam->WorldToScreen({1, 0, 0}).xy() - o,
            cam->WorldToScreen({0, 1, 0}).xy() - o};
}

Vec2 Canvas::WorldToScreen(Vec3 world) const {
    const Camera* cam = EffectiveCamera();
    return cam ? cam->WorldToScreen(world).xy() : world.xy();
}

Vec3 Canvas::ScreenToWorld(Vec2 screen) const {
    const Camera* cam = EffectiveCamera();
    if (!cam) return {screen.x, screen.y, 0};
    // The depth handed to the camera is the root's distance, which is where UpdateRootPlacement
    // puts the canvas plane.
    return cam->ScreenToWorld({screen.x, screen.y, rootCanvas()->cameraDistance_});
}

void Canvas::UpdateRootPlacement() {
    if (!isRootCanvas()) return;
    UiRect& rt = uiRect();
    const float s = scaleFactor();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // The rect is in canvas units: a 1080 x 1920 screen at factor 2 gives 540 x 960.
    const Vec2 size{w / s, h / s};
    // The fields are written directly below, so the change is noted here, and only when a value
    // really differs.
    if (rt.pivot_ != Vec2{0.5f, 0.5f} || rt.anchorBottomLeft_ != Vec2{} ||
        rt.anchorTopRight_ != Vec2{} || rt.size_ != size)
        NoteLayoutChange();
    rt.pivot_ = {0.5f, 0.5f};
    rt.anchorBottomLeft_ = rt.anchorTopRight_ = {0, 0};
    rt.size_ = size;

    Vec3 position{w * 0.5f, h * 0.5f, 0};
    float canvasScale = s;
    if (const Camera* cam = EffectiveCamera()) {
        const Vec3 c = cam->transform().position();
        position = {c.x, c.y, c.z + cameraDistance_};
        // Turns pixels into world units. With factor 2 and 100 pixels per unit the scale is 0.02,
        // so a rect 540 wide spans 10.8 units, which is 1080 pixels again.
        canvasScale = s / cam->pixelsPerUnit();
    }
    Transform& t = transform();
    t.SetPosition(position);
    t.SetRotation(0);
    // The parent's scale is divided out so that the canvas ends up at canvasScale in the world; an
    // axis the parent scales to 0 gets 0 instead of an infinite value.
    const Vec3 ps = t.parent() ? t.parent()->worldScale() : Vec3{1, 1, 1};
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    t.SetLocalScale({div(canvasScale, ps.x), div(canvasScale, ps.y), div(canvasScale, ps.z)});
}

void Canvas::UpdateLayout() {
    rootCanvas()->LayOut();
}

void Canvas::LayOut() {
    laidOut_.groups.clear();
    UpdateRootPlacement();
    LayoutNode(object(), laidOut_.groups);
    // Recorded after: the pass's own writes are part of what it laid out.
    laidOut_.revision = object().scene().layoutRevision();
    laidOut_.screenWidth = Screen::width();
    laidOut_.screenHeight = Screen::height();
}

void Canvas::UpdateLayoutIfChanged() {
    Canvas* root = rootCanvas();
    // The revision is compared first because the groups are raw pointers: they are read only while
    // it matches, so removing a group has to move the layout revision.
    const LaidOut& done = root->laidOut_;
    const bool current = done.revision == object().scene().layoutRevision() &&
                         done.screenWidth == Screen::width() &&
                         done.screenHeight == Screen::height() &&
                         std::none_of(done.groups.begin(), done.groups.end(),
                                      [](const LayoutGroup* g) { return g->SettingsChanged(); });
    if (!current) root->LayOut();
}

bool Canvas::IsSortingSlot() const {
    if (!isActiveAndEnabled()) return false;
    const Links& l = links();
    if (!l.parentsEnabled) return false;
    return l.root == this || ownOrder_;
}

void Canvas::CollectGraphics(std::vector<CanvasGraphic>& out) const {
    SceneObject* parent = object().parent();
    // Collect looks at this object and below, so the groups above the canvas have to come in
    // through the starting state.
    Collect(object(), parent ? UiGroup::Inherited(*parent) : UiGroup::State{}, true, out);
}

void Canvas::Draw(const DrawContext& context) {
    UpdateLayoutIfChanged();
    std::vector<CanvasGraphic> graphics;
    CollectGraphics(graphics);
    const Canvas& root = *rootCanvas();
    for (const CanvasGraphic& g : graphics) g.graphic->Draw(context.renderer, root, g.alpha);
}

void Canvas::Deserialize(const TemplateProps& p) {
    // Anything but "Camera" selects Overlay, while the properties below keep their current value
    // when absent.
    placement_ =
        p.String("placement") == "Camera" ? CanvasPlacement::Camera : CanvasPlacement::Overlay;
    if (p.Has("camera")) camera_ = p.Get<Camera>("camera");
    cameraDistance_ = p.Float("cameraDistance", cameraDistance_);
    if (p.Has("layer")) layerID_ = SortingLayer::Add(p.String("layer"));
    order_ = p.Int("order", order_);
    ownOrder_ = p.Bool("ownOrder", ownOrder_);
    snapToPixels_ = p.Bool("snapToPixels", snapToPixels_);
    if (float f = p.Float("scaleFactor", scaleFactor_); f > 0) scaleFactor_ = f;
    NoteLayoutChange();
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
    // Does nothing when OnDisable has already removed the pointer.
    std::erase(object().scene().engine().canvases(), this);
    Unregister();
}

void Canvas::OnLateFrame() {
    // Nested canvases are covered by their root's pass.
    if (isRootCanvas()) UpdateLayoutIfChanged();
}

}  // namespace rt
