#include "runtime/ui/PointerRouter.h"

#include <algorithm>

#include "runtime/app/Engine.h"
#include "runtime/app/Screen.h"
#include "runtime/core/Scene.h"
#include "runtime/input/Input.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DrawList.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasScaler.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/LayoutGroup.h"
#include "runtime/ui/MeshEffect.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/UiGroup.h"
#include "runtime/ui/UiRect.h"

namespace rt {
namespace {

Selectable* SelectableAt(SceneObject* o) {
    for (; o; o = o->parent())
        for (Selectable* s : o->GetComponents<Selectable>())
            if (s->isActiveAndEnabled()) return s;
    return nullptr;
}

Selectable* Topmost(const std::vector<UIRaycastHit>& hits) {
    return hits.empty() ? nullptr : SelectableAt(hits.front().object);
}

// What a ray-cast reads: rects, canvases, graphics and what groups, scales, lays out or
// reshapes them, selectables, and the cameras screen-space canvases go through.
bool ReadByInterface(const Component& c) {
    return c.Is<UiRect>() || c.Is<Canvas>() || c.Is<Graphic>() || c.Is<UiGroup>() ||
           c.Is<CanvasScaler>() || c.Is<LayoutGroup>() || c.Is<BaseMeshEffect>() ||
           c.Is<Selectable>() || c.Is<Camera>();
}

// How far a move, turn or scale of an object reaches: a camera places the canvases it shows
// and a layout group puts its children back in place, so those are the layout's; a graphic
// that takes pointer hits, at or below the object, is where the pointer now hits it. Any
// other graphic is only drawn where it now is.
std::uint8_t ReachOfMove(const SceneObject& obj) {
    std::uint8_t reach = 0;
    if (const SceneObject* p = obj.parent(); p && p->GetComponent<LayoutGroup>())
        reach |= Scene::kMoveReachesLayout;
    std::vector<const SceneObject*> open{&obj};
    while (!open.empty() && !(reach & Scene::kMoveReachesLayout)) {
        const SceneObject* o = open.back();
        open.pop_back();
        if (!o->activeInTree()) continue;  // activating it moves the layout revision
        for (const auto& c : o->components()) {
            if (c->Is<Camera>()) reach |= Scene::kMoveReachesLayout;
            if (c->Is<Graphic>() && c->enabled() && c->As<Graphic>()->takesPointerHits())
                reach |= Scene::kMoveReachesHits;
        }
        open.insert(open.end(), o->children().begin(), o->children().end());
    }
    return reach;
}

}  // namespace

PointerRouter::PointerRouter() {
    Scene::SetInterfaceTest(&ReadByInterface);
    Scene::SetMoveTest(&ReachOfMove);
}
PointerRouter::~PointerRouter() = default;

PointerRouter* PointerRouter::current() {
    Engine* e = Engine::Current();
    return e ? e->events() : nullptr;
}

std::vector<UIRaycastHit> PointerRouter::Raycast(Vec2 screen) {
    if (PointerRouter* events = current()) return events->RaycastKept(screen);
    return RaycastNow(screen);
}

const std::vector<UIRaycastHit>& PointerRouter::RaycastKept(Vec2 screen) const {
    Scene* scene = Scene::Current();
    const std::uint64_t revision = scene ? scene->hitRevision() : 0;
    if (kept_.valid && kept_.screen == screen && kept_.revision == revision &&
        kept_.screenWidth == Screen::width() && kept_.screenHeight == Screen::height())
        return kept_.hits;
    kept_.hits = RaycastNow(screen);
    // Taken after: the layout the ray-cast brought up to date is part of what it saw.
    kept_.revision = scene ? scene->hitRevision() : 0;
    kept_.screen = screen;
    kept_.screenWidth = Screen::width();
    kept_.screenHeight = Screen::height();
    kept_.valid = true;
    return kept_.hits;
}

std::vector<UIRaycastHit> PointerRouter::RaycastNow(Vec2 screen) {
    std::vector<UIRaycastHit> hits;
    const std::vector<Drawable*> order = DrawList::Main().Sorted(DrawPass::Overlay);
    std::vector<CanvasGraphic> graphics;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* canvas = dynamic_cast<Canvas*>(*it);
        if (!canvas || !canvas->IsSortingSlot()) continue;
        canvas->UpdateLayoutIfChanged();
        graphics.clear();
        canvas->CollectGraphics(graphics);
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g)
            if (g->takesHits && g->graphic->takesHits() && g->graphic->Raycast(screen))
                hits.push_back({&g->graphic->object(), g->graphic, canvas});
    }
    return hits;
}

std::vector<SceneObject*> PointerRouter::RaycastAll(Vec2 screen) const {
    std::vector<SceneObject*> out;
    for (const UIRaycastHit& h : RaycastKept(screen)) out.push_back(h.object);
    return out;
}

bool PointerRouter::IsPointerOverControl() const {
    return IsPointerOverControl(Input::mousePosition());
}

bool PointerRouter::IsPointerOverControl(Vec2 screen) const {
    return !RaycastKept(screen).empty();
}

void PointerRouter::SetSelected(Selectable* s) {
    Selectable* old = selected_.get();
    if (old == s) return;
    selected_ = s;
    if (old) old->OnDeselect();
    if (s && selected_.get() == s) s->OnSelect();
}

Selectable* PointerRouter::Press(Vec2 screen, const std::vector<UIRaycastHit>& hits) {
    Selectable* target = Topmost(hits);
    SetSelected(target && target->IsInteractable() ? target : nullptr);
    pressed_ = target;
    pressPosition_ = lastPosition_ = screen;
    if (target) target->OnPointerDown({screen, screen, {}});
    return target;
}

Selectable* PointerRouter::Release(Vec2 screen, const std::vector<UIRaycastHit>& hits) {
    Selectable* pressed = pressed_.get();
    pressed_.reset();
    if (!pressed) return nullptr;
    const PointerEventData data{screen, pressPosition_, screen - lastPosition_};
    pressed->OnPointerUp(data);
    if (Topmost(hits) != pressed || !pressed->IsInteractable()) return nullptr;
    pressed->OnPointerClick(data);
    return pressed;
}

void PointerRouter::Hover(Vec2 screen, Selectable* under) {
    Selectable* old = hovered_.get();
    if (old == under) return;
    hovered_ = under;
    const PointerEventData data{screen, pressPosition_, {}};
    if (old) old->OnPointerExit(data);
    if (under) under->OnPointerEnter(data);
}

void PointerRouter::OnFrame(float, float) {
    if (Selectable* s = selected_.get(); s && !s->isActiveAndEnabled()) selected_.reset();
    const Vec2 pos = Input::mousePosition();
    const bool down = Input::GetMouseButtonDown(0), up = Input::GetMouseButtonUp(0);
    // Hover means nothing on a touch screen: while the pointer is up and has not moved since
    // the last frame, nothing is cast and whatever it hovered stays so.
    if (!down && !up && !Input::GetMouseButton(0) && !pressed_ && framePosition_ == pos) return;
    framePosition_ = pos;
    // A copy: the handlers below may ray-cast again.
    const std::vector<UIRaycastHit> hits = RaycastKept(pos);
    Hover(pos, Topmost(hits));
    if (down) {
        // The press was read before anything this frame showed: a control that appeared in
        // it (an ad over the board, say) was not yet there to be pressed.
        Selectable* target = Topmost(hits);
        if (target && target->AppearedThisFrame()) {
            pressed_.reset();
            pressPosition_ = lastPosition_ = pos;
        } else {
            Press(pos, hits);
        }
    }
    if (Selectable* p = pressed_.get(); p && pos != lastPosition_) {
        p->OnDrag({pos, pressPosition_, pos - lastPosition_});
        lastPosition_ = pos;
    }
    if (up) Release(pos, hits);
}

bool PointerRouter::Click(SceneObject& control) {
    auto* rt = control.GetComponent<UiRect>();
    if (!rt || !control.activeInTree()) return false;
    const Vec2 at = rt->ScreenCenter();
    Selectable* wanted = SelectableAt(&control);
    if (!wanted) return false;
    const std::vector<UIRaycastHit> hits = Raycast(at);
    Press(at, hits);
    return Release(at, Raycast(at)) == wanted;
}

SceneObject* PointerRouter::FindControlByPath(std::string_view path) {
    Scene* scene = Scene::Current();
    if (!scene || path.empty()) return nullptr;
    if (SceneObject* o = scene->Find(path)) return o;
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (bool activeOnly : {true, false})
        for (SceneObject* root : scene->roots()) {
            // Every object named like the first part, in hierarchy order, until one fits.
            std::vector<SceneObject*> stack{root};
            while (!stack.empty()) {
                SceneObject* o = stack.back();
                stack.pop_back();
                if (o->name() == first && (!activeOnly || o->activeInTree())) {
                    SceneObject* f = rest.empty() ? o : o->Find(rest);
                    if (f && !f->IsDestroyPending() && (!activeOnly || f->activeInTree()))
                        return f;
                }
                const auto& ch = o->children();
                for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
            }
        }
    return nullptr;
}

}  // namespace rt
