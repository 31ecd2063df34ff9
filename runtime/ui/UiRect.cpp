/*
 * Turns anchors, pivot, size and place into the transform's local position, and maps points
 * between rect, world and screen. Setters other than SetPlace first take in a move made directly
 * on the transform, then change their field, then write the position back. Hierarchy links and the
 * computed rect are cached against two scene counters, so a field that shapes the rect must change
 * through Assign or be followed by NoteLayoutChange.
 */
#include "runtime/ui/UiRect.h"

#include <vector>

#include "runtime/core/Scene.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Template.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/LayoutGroup.h"

namespace rt {
namespace {

Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

}  // namespace

const UiRect::Links& UiRect::links() const {
    const std::uint64_t revision = object().scene().hierarchyRevision();
    if (links_.revision == revision) return links_;
    SceneObject* p = object().parent();
    links_.parentRect = p ? p->GetComponent<UiRect>() : nullptr;
    links_.canvas = object().GetComponentAbove<Canvas>();
    const Canvas* own = GetComponent<Canvas>();
    links_.drivenByCanvas = own && own->isRootCanvas();
    links_.revision = revision;
    return links_;
}

template <class V>
void UiRect::Assign(V& field, V value) {
    if (field == value) return;
    field = value;
    NoteLayoutChange();
}

UiRect* UiRect::parentRect() const {
    return links().parentRect;
}

Canvas* UiRect::canvas() const {
    return links().canvas;
}

Canvas* UiRect::rootCanvas() const {
    Canvas* c = canvas();
    return c ? c->rootCanvas() : nullptr;
}

bool UiRect::IsDrivenByCanvas() const {
    return links().drivenByCanvas;
}

Rect UiRect::rect() const {
    const std::uint64_t revision = object().scene().layoutRevision();
    if (rectRevision_ == revision) return rect_;
    Vec2 size = size_;
    if (!IsDrivenByCanvas())
        if (UiRect* p = parentRect())
            size = size + Mul(anchorTopRight_ - anchorBottomLeft_, p->rect().size());
    rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    rectRevision_ = revision;
    return rect_;
}

Vec2 UiRect::AnchorReference() const {
    UiRect* p = parentRect();
    if (!p) return {};
    const Rect pr = p->rect();
    return pr.position() +
           Mul(pr.size(), anchorBottomLeft_ + Mul(anchorTopRight_ - anchorBottomLeft_, pivot_));
}

// Works out the place without storing it. Until the first adoption the current position counts as
// intended. Later, a position that differs from the last one written is a direct move, measured
// from the reference of that write, since the parent may have changed in between.
Vec2 UiRect::place() const {
    const Vec2 cur = transform().localPosition().xy();
    if (adoptOnFirstRefresh_) return cur - AnchorReference();
    if (hasWritten_ && cur != written_) return cur - writtenReference_;
    return place_;
}

void UiRect::AdoptExternalChange() {
    place_ = place();
    adoptOnFirstRefresh_ = false;
}

void UiRect::Write() {
    if (IsDrivenByCanvas()) return;
    const Vec2 ref = AnchorReference();
    const Vec2 local = ref + place_;
    const Vec3 old = transform().localPosition();
    transform().SetLocalPosition({local.x, local.y, old.z});
    written_ = local;
    writtenReference_ = ref;
    hasWritten_ = true;
}

void UiRect::Refresh() {
    AdoptExternalChange();
    Write();
}

void UiRect::RefreshChain() const {
    std::vector<SceneObject*> chain;
    for (SceneObject* o = &object(); o; o = o->parent()) chain.push_back(o);
    if (Canvas* root = rootCanvas()) root->UpdateRootPlacement();
    // Outermost first, because a rect is placed from its parent's. A layout group runs after its
    // own rect is refreshed and before its children are, so they take in what it set. This
    // object's own group is left out.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        SceneObject* o = *it;
        if (auto* r = o->GetComponent<UiRect>()) r->Refresh();
        if (o != &object() && o->activeInTree())
            if (auto* g = o->GetComponent<LayoutGroup>(); g && g->enabled()) g->SetLayout();
    }
}

void UiRect::SetAnchorBottomLeft(Vec2 v) {
    // While the first adoption is pending, the place depends on the anchors, so it has to be fixed
    // before they change.
    AdoptExternalChange();
    Assign(anchorBottomLeft_, v);
    Write();
}

void UiRect::SetAnchorTopRight(Vec2 v) {
    AdoptExternalChange();
    Assign(anchorTopRight_, v);
    Write();
}

void UiRect::SetAnchors(Vec2 min, Vec2 max) {
    AdoptExternalChange();
    Assign(anchorBottomLeft_, min);
    Assign(anchorTopRight_, max);
    Write();
}

void UiRect::SetPivot(Vec2 v) {
    AdoptExternalChange();
    Assign(pivot_, v);
    Write();
}

void UiRect::SetPlace(Vec2 v) {
    // A given place replaces any direct move, so nothing is adopted first.
    adoptOnFirstRefresh_ = false;
    place_ = v;
    Write();
}

void UiRect::SetSize(Vec2 v) {
    AdoptExternalChange();
    Assign(size_, v);
    Write();
}

Vec2 UiRect::bottomLeftOffset() const {
    return place() - Mul(size_, pivot_);
}

Vec2 UiRect::topRightOffset() const {
    return place() + Mul(size_, Vec2{1, 1} - pivot_);
}

void UiRect::SetBottomLeftOffset(Vec2 v) {
    // Keeps the opposite corner still: with pivot 0.5, size 100 and place 0, moving the offset
    // from -50 to -30 gives delta 20, size 80 and place 10, and the upper right stays at 50.
    const Vec2 delta = v - bottomLeftOffset();
    AdoptExternalChange();
    Assign(size_, size_ - delta);
    place_ = place_ + Mul(delta, Vec2{1, 1} - pivot_);
    Write();
}

void UiRect::SetTopRightOffset(Vec2 v) {
    const Vec2 delta = v - topRightOffset();
    AdoptExternalChange();
    Assign(size_, size_ + delta);
    place_ = place_ + Mul(delta, pivot_);
    Write();
}

void UiRect::SetSizeAlong(Axis axis, float size) {
    UiRect* p = parentRect();
    const Vec2 parentSize = p ? p->rect().size() : Vec2{};
    Vec2 d = size_;
    // The anchors' span is taken off: 300 asked for in a 400-wide parent with anchors 0 and 1
    // stores -100.
    if (axis == Axis::Horizontal)
        d.x = size - parentSize.x * (anchorTopRight_.x - anchorBottomLeft_.x);
    else
        d.y = size - parentSize.y * (anchorTopRight_.y - anchorBottomLeft_.y);
    SetSize(d);
}

Vec3 UiRect::LocalToWorld(Vec2 local) const {
    return transform().LocalToWorld({local.x, local.y, 0});
}

std::array<Vec3, 4> UiRect::WorldCorners() const {
    RefreshChain();
    const Rect r = rect();
    return {LocalToWorld({r.xMin(), r.yMin()}), LocalToWorld({r.xMin(), r.yMax()}),
            LocalToWorld({r.xMax(), r.yMax()}), LocalToWorld({r.xMax(), r.yMin()})};
}

Vec2 UiRect::WorldToScreen(Vec3 world) const {
    Canvas* root = rootCanvas();
    return root ? root->WorldToScreen(world) : world.xy();
}

bool UiRect::ScreenToLocal(Vec2 screen, Vec2& local, bool refresh) const {
    Canvas* root = rootCanvas();
    if (!root) return false;
    if (refresh) RefreshChain();
    const Vec3 s = transform().worldScale();
    if (s.x == 0 || s.y == 0) return false;
    local = transform().WorldToLocal(root->ScreenToWorld(screen)).xy();
    return true;
}

bool UiRect::ContainsScreenPoint(Vec2 screen, bool refresh) const {
    Vec2 local;
    return ScreenToLocal(screen, local, refresh) && rect().Contains(local);
}

Vec2 UiRect::ScreenCenter() const {
    RefreshChain();
    return WorldToScreen(LocalToWorld(rect().center()));
}

void UiRect::Deserialize(const TemplateProps& p) {
    anchorBottomLeft_ = p.GetVec2("anchorBottomLeft", anchorBottomLeft_);
    anchorTopRight_ = p.GetVec2("anchorTopRight", anchorTopRight_);
    pivot_ = p.GetVec2("pivot", pivot_);
    size_ = p.GetVec2("size", size_);
    // Without a stored place, the local position becomes the place as it is, with no anchor
    // reference subtracted, unlike the adoption in place().
    place_ = p.GetVec2("place", transform().localPosition().xy());
    adoptOnFirstRefresh_ = false;
    NoteLayoutChange();
}

void UiRect::OnCreate() {
    transform().Watch();
    NoteLayoutChange();
    Refresh();
}

}  // namespace rt
